// BAX_LC: third-order high-pass (low cut) circuit model with a dual-gang pot, discretised by the
// bilinear transform.
//
// A plain value type with no shared state. Calc computes all coefficients for frequency scale w
// and gang values p and q; Process runs one sample, direct form I. The state runs on from
// construction; only ClearHistory, for recovery from a non-finite state, empties it.
//
// The analog numerator is N2 s^2 + N3 s^3, a double zero at DC. The constant C stands in a1 and
// a2 only; a0 and a3 have no constant term. That is this stage's defined response (it keeps the
// gain at half the running rate at N3 / D3), not a missing C / 3.
#pragma once

#include "IIRCoefficients.h"

class BAX_LC {
public:
  static constexpr double C = 4.58672127197666e-05;

  // Straight-line arithmetic without division: runs for every filter in every sample.
  void Calc(double w, double p, double q) {
    const double w2 = w * w;
    const double w3 = w2 * w;
    const double N2 =
        9.30159168995765e-14 + 1.19251175512278e-11 * (p + q) + 1.52886122451638e-09 * p * q;
    const double N3 =
        9.30159168995765e-20 + 1.19251175512278e-17 * (p + q) + 1.52886122451638e-15 * p * q;
    mB0 = N2 * w2 + N3 * w3;
    mB1 = -N2 * w2 - 3.0 * N3 * w3;
    mB2 = -N2 * w2 + 3.0 * N3 * w3;
    mB3 = N2 * w2 - N3 * w3;

    // The p term of D1 is negative: the two gangs act in opposite senses there.
    const double D1 = 1.22317306769902e-09 - 1.52884593559836e-07 * p + 3.05781418131778e-07 * q;
    const double D2 = 9.77888736680688e-14 + 1.19254783648923e-11 * p + 1.25370320278968e-11 * q +
                      1.52890709065889e-09 * p * q;
    const double D3 =
        1.86035554454432e-19 + 2.38507121095426e-17 * (p + q) + 3.05778360378751e-15 * p * q;
    mA0 = D1 * w + D2 * w2 + D3 * w3;
    mA1 = C + D1 * w - D2 * w2 - 3.0 * D3 * w3;
    mA2 = C - D1 * w - D2 * w2 + 3.0 * D3 * w3;
    mA3 = -D1 * w + D2 * w2 - D3 * w3;
  }

  double Process(double x) {
    mX = x;
    mY = (mB0 * x + mB1 * mX1 + mB2 * mX2 + mB3 * mX3 - mA1 * mY1 - mA2 * mY2 - mA3 * mY3) / mA0;
    mX3 = mX2;
    mX2 = mX1;
    mX1 = x;
    mY3 = mY2;
    mY2 = mY1;
    mY1 = mY;
    return mY;
  }

  // Empties the past inputs and outputs, as after construction; the coefficients are kept. For
  // starting again after the state went non-finite.
  void ClearHistory() { mX = mY = mX1 = mX2 = mX3 = mY1 = mY2 = mY3 = 0.0; }

  IIRCoefficients<4> Coefficients() const { return {{mA0, mA1, mA2, mA3}, {mB0, mB1, mB2, mB3}}; }

private:
  double mX = 0.0; // latest input and output
  double mY = 0.0;
  double mX1 = 0.0; // past inputs and outputs, newest first
  double mX2 = 0.0;
  double mX3 = 0.0;
  double mY1 = 0.0;
  double mY2 = 0.0;
  double mY3 = 0.0;
  double mA0 = 0.0;
  double mA1 = 0.0;
  double mA2 = 0.0;
  double mA3 = 0.0;
  double mB0 = 0.0;
  double mB1 = 0.0;
  double mB2 = 0.0;
  double mB3 = 0.0;
};
