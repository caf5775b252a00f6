// CoefficientInputs: what a stage's coefficients were last computed from.
//
// Coefficients are a pure function of their inputs, so when every input
// equals the previous computation's bit for bit, the stored coefficients are
// exact and need not be computed again.
#pragma once

#include "Lanes.h"

template <class T> class CoefficientInputs {
public:
  // True (and remembers them) when w, p and q differ from the last inputs
  // or nothing was computed yet: the caller must compute the coefficients.
  bool Changed(T w, T p, T q) {
    if (mValid && SameBits(w, mW) && SameBits(p, mP) && SameBits(q, mQ)) {
      return false;
    }
    mValid = true;
    mW = w;
    mP = p;
    mQ = q;
    return true;
  }

private:
  bool mValid = false;
  T mW{};
  T mP{};
  T mQ{};
};
