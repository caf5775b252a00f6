// BAX_HC: second-order low-pass (high cut) circuit model with a dual-gang pot, discretised by the
// bilinear transform.
//
// A plain value type with no shared state, over a sample type T: double, or Lanes2 for two
// filters side by side. Calc computes the denominator for frequency scale w and gang values p
// and q; the numerator is fixed. Process runs one sample, direct form I.
// The state runs on from construction; only ClearHistory, for recovery from a non-finite state,
// empties it.
#pragma once

#include "CoefficientInputs.h"
#include "IIRCoefficients.h"
#include "Lanes.h"

template <class T> class BasicBAX_HC {
public:
  // The analog numerator is a constant, so b0..b2 are fixed: N0 times (1 + z^-1)^2.
  static constexpr double B0 = 0.000293227446005978;
  static constexpr double B1 = 0.000586454892011955;
  static constexpr double B2 = 0.000293227446005978;
  static constexpr double D0 = 0.000293230378280438;

  // Straight-line arithmetic without division: runs for every filter in every sample. The
  // coefficients are a pure function of w, p and q, so when all three equal the previous call's
  // bit for bit the stored ones are exact and are kept.
  void Calc(T w, T p, T q) {
    if (!mInputs.Changed(w, p, q)) {
      return;
    }
    const T w2 = w * w;
    const T D1 = 5.4893801785915e-09 + 5.51876453936525e-07 * p + 3.51890235626487e-07 * q;
    const T D2 =
        1.00618368250242e-13 + 1.2899790801313e-11 * (p + q) + 1.65381933350167e-09 * p * q;
    mA0 = D0 + D1 * w + D2 * w2;
    // The constant term is the circuit's own figure for 2 D0; it differs from 2.0 * D0 in the
    // last given digit and stays as given (so does B1 beside 2.0 * B0).
    mA1 = 0.000586460756560875 - 2.0 * D2 * w2;
    mA2 = D0 - D1 * w + D2 * w2;
  }

  T Process(T x) {
    mX = x;
    mY = (B0 * x + B1 * mX1 + B2 * mX2 - mA1 * mY1 - mA2 * mY2) / mA0;
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = mY;
    return mY;
  }

  // Empties the past inputs and outputs, as after construction; the coefficients are kept. For
  // starting again after the state went non-finite.
  void ClearHistory() { mX = mY = mX1 = mX2 = mY1 = mY2 = T{}; }

  IIRCoefficients<3, T> Coefficients() const {
    return {{mA0, mA1, mA2}, {Splat<T>(B0), Splat<T>(B1), Splat<T>(B2)}};
  }

private:
  CoefficientInputs<T> mInputs;
  T mX{}; // latest input and output
  T mY{};
  T mX1{}; // past inputs and outputs, newest first
  T mX2{};
  T mY1{};
  T mY2{};
  T mA0{};
  T mA1{};
  T mA2{};
};

using BAX_HC = BasicBAX_HC<double>;
