// ParamSmoother: one-pole low-pass that glides a control value toward its target.
//
// A plain record: the owner sets the weights (a + b = 1 for unity gain) and steps it once or more
// per sample. A fresh smoother passes its target straight through.
#pragma once

#include "Lanes.h"

struct ParamSmoother {
  double a = 1.0;     // input weight
  double b = 0.0;     // feedback weight
  double state = 0.0; // latest output

  // Moves one step toward target and returns the new state.
  double Step(double target) {
    state = a * target + b * state;
    return state;
  }

  // True when a step toward target would return the state unchanged, bit for bit. Then every
  // further step does too, for as long as the weights and the target stay as they are.
  bool IsSettled(double target) const { return SameBits(a * target + b * state, state); }
};
