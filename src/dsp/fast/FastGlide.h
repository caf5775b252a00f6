// FastGlide: a ParamSmoother's steps through a run of frames, held in the chain loop's own
// variables (which the processor can keep in registers, as the smoother's fields in the effect
// object it cannot while the loop stores outputs).
//
// A step gives exactly ParamSmoother::Step's bits: a * target is the same product whether taken
// once per run or once per step (and a smoother at rest steps to its own state).
#pragma once

#include "ParamSmoother.h"

struct FastGlide {
  double aTarget; // a * target
  double b;
  double state;

  static FastGlide For(const ParamSmoother& s, double target) {
    return {s.a * target, s.b, s.state};
  }

  double Step() {
    state = aTarget + b * state;
    return state;
  }
};
