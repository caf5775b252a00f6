// `corvel-auhost render`: an audio file (or, without one, a built-in sweep)
// through the bundle's unit, as a host renders it: 32-bit float buffers
// handed to the unit through a render callback, one render call per block.
// The output is 32-bit float, in the container OUT's extension names.
#pragma once

#include "ParamRef.h"

#include <string>
#include <vector>

struct RenderOptions {
  std::string bundle;
  std::string input; // empty: the built-in sweep
  std::string output;
  std::vector<ParamSet> sets; // applied in order before initialisation
  int blockSize = 512;
};

// The built-in input: two seconds of stereo at 48 kHz, a logarithmic sweep
// from 20 Hz to 20 kHz on the left and from 20 kHz down to 20 Hz on the
// right, at a quarter of full scale.
constexpr int kSweepRate = 48000;
constexpr int kSweepFrames = 2 * kSweepRate;

// False with a one-line message naming what failed.
bool RenderFile(const RenderOptions& options, std::string& error);
