// Settling the effect before a render.
//
// Parameters set on a fresh instance glide from zero to their values (each
// control has a 1 Hz one-pole smoother, and the shelves smooth their pots
// again), so a render that starts at once fades in over about a second and
// its channels differ meanwhile. The programs first render silence until the
// glide is over, so a file has its settings from its first frame. Silence
// leaves the filters silent, so the state after settling is the same however
// long the silence lasted, in every program and for every block size.
#pragma once

// Every glide comes to rest, bit for bit, within this much silence at any
// rate from 8 kHz up (the slowest, at 8 kHz, takes about 4.8 s: the
// smoothers stop moving once a step would change their value by less than
// half its last bit). `corvel` stops as soon as the effect reports rest; a
// host sees nothing of the glide through the unit's doors (silence comes out
// as silence whatever the controls do, and a parameter reads back its value,
// not the glide), so `corvel-auhost` renders this much silence.
inline constexpr double SETTLE_SECONDS_LIMIT = 8.0;
