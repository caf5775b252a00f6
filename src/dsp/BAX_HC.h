// BAX_HC: second-order low-pass (high cut) circuit model with a dual-gang pot, discretised by the
// bilinear transform.
//
// A plain value type with no shared state. Calc computes the denominator for frequency scale w
// and gang values p and q; the numerator is fixed. Process runs one sample, direct form I.
// The state runs on from construction; only ClearHistory, for recovery from a non-finite state,
// empties it.
#pragma once

#include "IIRCoefficients.h"

class BAX_HC {
public:
  // The analog numerator is a constant, so b0..b2 are fixed: N0 times (1 + z^-1)^2.
  static constexpr double B0 = 0.000293227446005978;
  static constexpr double B1 = 0.000586454892011955;
  static constexpr double B2 = 0.000293227446005978;
  static constexpr double D0 = 0.000293230378280438;
  // The circuit's own figure for 2 D0; it differs from 2.0 * D0 in the last given digit and
  // stays as given (so does B1 beside 2.0 * B0).
  static constexpr double TWO_D0 = 0.000586460756560875;

  // Straight-line arithmetic without division: runs for every filter in every sample.
  void Calc(double w, double p, double q) {
    const double w2 = w * w;
    const double D1 = 5.4893801785915e-09 + 5.51876453936525e-07 * p + 3.51890235626487e-07 * q;
    const double D2 =
        1.00618368250242e-13 + 1.2899790801313e-11 * (p + q) + 1.65381933350167e-09 * p * q;
    mA0 = D0 + D1 * w + D2 * w2;
    mA1 = TWO_D0 - 2.0 * D2 * w2;
    mA2 = D0 - D1 * w + D2 * w2;
  }

  double Process(double x) {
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
  void ClearHistory() { mX = mY = mX1 = mX2 = mY1 = mY2 = 0.0; }

  IIRCoefficients<3> Coefficients() const { return {{mA0, mA1, mA2}, {B0, B1, B2}}; }

private:
  double mX = 0.0; // latest input and output
  double mY = 0.0;
  double mX1 = 0.0; // past inputs and outputs, newest first
  double mX2 = 0.0;
  double mY1 = 0.0;
  double mY2 = 0.0;
  double mA0 = 0.0;
  double mA1 = 0.0;
  double mA2 = 0.0;
};
