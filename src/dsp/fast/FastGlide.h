// FastGlide: ParamSmoother steps through a run of frames, held in the chain loop's own variables
// (which the processor can keep in registers, as it cannot the smoothers' fields in the effect
// object while the loop stores outputs).
//
// FastGlide steps exactly as ParamSmoother::Step does: a * target is the same product whether
// taken once per run or once per step. The shelves' frequency smoothers step so, because their
// states are cut to whole-number frequency scales, where the last bit can move a scale by one.
//
// FastFusedGlide steps several smoothers at once, one per lane, with a fused multiply-add where
// the build has one (state = b state + a target, rounded once); where it has none the step is
// ParamSmoother::Step's to the bit. Either way a smoother at rest steps to its own state.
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

template <class V> struct FastFusedGlide {
  V aTarget;
  V b;
  V state;

  template <class Isa> V Step() {
    state = Isa::MulAdd(b, state, aTarget);
    return state;
  }
  template <class Isa> V Next() const { return Isa::MulAdd(b, state, aTarget); }
};
