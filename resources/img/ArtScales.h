// ArtScales: what the scale around each knob says, worked out from the
// effect's own mapping tables and filter stages rather than typed in, so the
// panel cannot drift from the sound.
//
// Gains are the shelf's full lift or cut (its gain at the far end of the
// band) relative to the centre step, rounded to whole decibels; output gains
// are exact. Frequencies are where a shelf at full lift reaches half its
// lift, or where a cut filter is 3 dB down, at a 48 kHz sample rate (the
// shelves and filters scale with the rate only at their extremes), rounded
// to two figures. A cut filter that moves nothing between 20 Hz and 20 kHz
// by 0.1 dB reads "OFF".
#pragma once

#include "ArtLayout.h"

#include <string>
#include <vector>

struct ArtScale {
  std::vector<std::string> labels; // one per step; empty where the step has no number
  std::vector<bool> major;         // long tick
  std::string unit;                // "dB" or "Hz"
};

ArtScale ArtScaleFor(EArtRole role);

// The numbers behind the labels, for tests and for choosing the rounding.
double ArtShelfGainDb(EArtRole role, int step);
double ArtCharacteristicHz(EArtRole role, int step);

// 38.1 -> "38", 152.5 -> "150", 1065 -> "1.1k", 9576 -> "9.6k", 32044 -> "32k".
std::string ArtFormatHz(double hz);
// -5.11 -> "−5" (with a true minus sign), 0 -> "0", 2.5 -> "+2.5".
std::string ArtFormatDb(double db, bool halves);
