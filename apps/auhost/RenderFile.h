// `corvel-auhost render`: an audio file (or, without one, a built-in sweep)
// through the bundle's unit, as a host renders it: 32-bit float buffers
// handed to the unit through a render callback, one render call per block.
// The output is 32-bit float, in the container OUT's extension names,
// written under a temporary name and renamed over OUT only when complete.
//
// Before the first frame the unit settles on silence (Settling.h): the
// controls glide inside the unit, where a host cannot watch them, so it
// renders the silence the slowest glide needs to come to rest.
#pragma once

#include "ParamAssignment.h"

#include <string>
#include <vector>

struct RenderOptions {
  std::string bundle;
  std::string input; // empty: the built-in sweep
  std::string output;
  std::vector<ParamAssignment> sets; // applied in order before initialisation
  int blockSize = 512;
  bool settle = true; // false: the cold start a host's first render has
};

struct RenderOutcome {
  std::vector<std::string> warnings; // to print whether or not the render succeeded
  std::string summary;               // one line for stdout after a render
  bool usageError = false;           // the failure lies in the command line
};

// The built-in input: two seconds of stereo at 48 kHz, a logarithmic sweep
// from 20 Hz to 20 kHz on the left and from 20 kHz down to 20 Hz on the
// right, at a quarter of full scale.
constexpr int kSweepRate = 48000;
constexpr int kSweepFrames = 2 * kSweepRate;

// False with a one-line message naming what failed; OUT is then as it was.
bool RenderFile(const RenderOptions& options, RenderOutcome& outcome, std::string& error);
