// The validator's input: a deterministic test signal, and an AudioUnit of the
// host's own that generates it, so that a unit under test can be connected
// to another unit. The source unit is registered in this process under
// ('augn', 'CvSg' or 'CvSp', the maker's code): the first hands out a fast render
// proc, the second does not, so both ways of pulling from a connection are
// exercised.
#pragma once

#include "CorvelMac/AUPlatform.h"

#include <cstdint>

// Sample `frame` of `channel`: a tone whose pitch and phase differ per
// channel plus a little noise, peaks below 0.5. The same for any block cut.
float TestSignalSample(std::uint64_t frame, UInt32 channel);

// Fills planes with the test signal for the frames starting at `frame`.
void FillTestSignal(std::uint64_t frame, UInt32 frames, float* const* planes, UInt32 channels);

// The registered source components (registered on first use).
AudioComponent SignalSourceComponent(bool offersFastProc);
