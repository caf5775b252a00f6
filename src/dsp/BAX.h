// BAX: fourth-order model of a Baxandall bass-and-treble tone circuit, discretised by the
// bilinear transform, with its two pots smoothed inside the stage.
//
// A plain value type with no shared state: Calc sets the frequency scale T once per sample,
// Process runs one sample with the pot positions of that sample. Every coefficient is recomputed
// in every Process call from T and the smoothed pots; only the pots and the four delay states
// carry over. Not thread-safe on its own; the owner serialises calls.
#pragma once

#include <array>
#include <cstddef>

#include "IIRCoefficients.h"

// Analog prototype G(s) = N(s) / D(s), both of fourth order in s.
struct BAXPrototype {
  std::array<double, 5> N{}; // N0 .. N4
  std::array<double, 5> D{}; // D0 .. D4
};

class BAX {
public:
  // Rows: the monomials in the smoothed bass value L and treble value H, in the order
  // 1, L, L^2, H, H L, H L^2, H^2, H^2 L, H^2 L^2. Columns: the power of s, 0 to 4.
  using CoeffTable = std::array<std::array<double, 5>, 9>;

  static constexpr CoeffTable D_TABLE = {{
      {1.89165938612305e-06, 5.84773317653659e-09, 3.81609719800236e-12, 6.60286127569399e-16, 0},
      {0, 1.11887001067737e-08, 1.38603283669398e-11, 4.14900946506348e-15, 3.10334479957618e-19},
      {0, -1.36447562277728e-08, -1.66212915750803e-11, -4.74326697987594e-15,
       -3.10334479957618e-19},
      {0, 5.61822837678545e-09, 6.82169587607501e-12, 1.74594889501524e-15, 0},
      {0, 0, 1.95228830988068e-11, 9.39637950771837e-15, 8.20595980657162e-19},
      {0, 0, -2.38083940229351e-11, -1.09677335132321e-14, -8.20595980657162e-19},
      {0, 0, -2.060017071488e-12, -1.74594889501524e-15, 0},
      {0, 0, 0, -7.15839046956248e-15, -8.20595980657162e-19},
      {0, 0, 0, 8.72974447507619e-15, 8.20595980657162e-19},
  }};

  static constexpr CoeffTable N_TABLE = {{
      {1.5815512900373e-06, 9.9677425108649e-10, 2.48184471026959e-13, 0, 0},
      {-1.55054048042873e-06, 5.05476196619765e-10, 1.13415697533877e-12, 1.16646701382671e-16, 0},
      {0, -1.24043238434298e-09, -1.35752299926304e-12, -1.16646701382671e-16, 0},
      {0, 4.69720733141079e-09, 3.24125726288252e-12, 8.19008754388966e-16, 0},
      {0, -4.60510522687332e-09, 1.47087060946334e-12, 3.72011206873759e-15, 3.84934114562814e-19},
      {0, 0, -3.85293803981734e-12, -4.45721994768766e-15, -3.84934114562814e-19},
      {0, 0, -1.72230935485062e-12, -1.58722626819567e-16, 0},
      {0, 0, 1.68853858318688e-12, -6.50762769960225e-16, -7.45996346051965e-20},
      {0, 0, 0, 7.93613134097836e-16, 7.45996346051965e-20},
  }};

  // Pot smoothing: a one-pole low-pass with a time constant of about 142 calls. The input weight
  // is the rounded double difference (0.007000000000000006), not the decimal 0.007.
  static constexpr double POT_POLE = 0.993;
  static constexpr double POT_WEIGHT = 1.0 - POT_POLE;
  static_assert(POT_WEIGHT == 0.007000000000000006);

  // The frequency scale is a whole number in [1, MAX_FREQUENCY_SCALE].
  static constexpr int MAX_FREQUENCY_SCALE = 192000;

  // f truncated toward zero, at least 1 and at most 192000. NaN and anything below 1 give 1; any
  // f from 192000 up, however large, gives 192000.
  static double FrequencyScaleOf(double f) {
    int n = 1;
    if (f >= static_cast<double>(MAX_FREQUENCY_SCALE)) {
      n = MAX_FREQUENCY_SCALE;
    } else if (f >= 1.0) {
      n = static_cast<int>(f);
    }
    return static_cast<double>(n);
  }

  // Sets the frequency scale T from f, the sample rate over the shelf's frequency divisor.
  void Calc(double f) {
    mT = FrequencyScaleOf(f);
    // T is an integer up to 192000, so T^2 and T^3 are exact and T^4 is the correctly rounded
    // fourth power whichever way it is multiplied out.
    mT2 = mT * mT;
    mT3 = mT2 * mT;
    mT4 = mT3 * mT;
  }

  // One sample through the stage. bass enters inverted: the circuit's L is 1 - bass.
  double Process(double x, double bass, double treble) {
    mL = POT_POLE * mL + POT_WEIGHT * (1.0 - bass);
    mH = POT_POLE * mH + POT_WEIGHT * treble;

    const IIRCoefficients<5> c = Coefficients();
    const auto& a = c.a;
    const auto& b = c.b;
    const double w = x - (a[1] * mW1 + a[2] * mW2 + a[3] * mW3 + a[4] * mW4) / a[0];
    const double y = (b[0] * w + b[1] * mW1 + b[2] * mW2 + b[3] * mW3 + b[4] * mW4) / a[0];

    mW4 = mW3;
    mW3 = mW2;
    mW2 = mW1;
    mW1 = w;
    return y;
  }

  // True when the pot smoothing has come to rest for these pot positions: a Process step would
  // leave both smoothed pots unchanged, bit for bit, and so would every later one.
  bool PotsAtRest(double bass, double treble) const {
    return POT_POLE * mL + POT_WEIGHT * (1.0 - bass) == mL &&
           POT_POLE * mH + POT_WEIGHT * treble == mH;
  }

  // Empties the four delay states, as after construction; the frequency scale, the smoothed pots
  // and the coefficients are kept. For starting again after the states went non-finite.
  void ClearHistory() { mW1 = mW2 = mW3 = mW4 = 0.0; }

  // The digital coefficients for the current frequency scale and smoothed pots, exactly as the
  // next Process call would use them if the pots did not move.
  IIRCoefficients<5> Coefficients() const {
    const BAXPrototype p = Prototype(mL, mH);
    return {Bilinear(p.D), Bilinear(p.N)};
  }

  // The analog prototype for smoothed bass value L (already inverted) and treble value H.
  static BAXPrototype Prototype(double L, double H) {
    const double L2 = L * L;
    const double H2 = H * H;
    const std::array<double, 9> m = {1.0, L, L2, H, H * L, H * L2, H2, H2 * L, H2 * L2};
    return {Polynomial(N_TABLE, m), Polynomial(D_TABLE, m)};
  }

  double FrequencyScale() const { return mT; }
  double SmoothedL() const { return mL; }
  double SmoothedH() const { return mH; }

  // s = T (1 - z^-1) / (1 + z^-1), multiplied through by (1 + z^-1)^4, for frequency scale t
  // and its powers.
  static std::array<double, 5> Bilinear(const std::array<double, 5>& P, double t, double t2,
                                        double t3, double t4) {
    return {
        P[0] + P[1] * t + P[2] * t2 + P[3] * t3 + P[4] * t4,
        4.0 * P[0] + 2.0 * P[1] * t - 2.0 * P[3] * t3 - 4.0 * P[4] * t4,
        6.0 * P[0] - 2.0 * P[2] * t2 + 6.0 * P[4] * t4,
        4.0 * P[0] - 2.0 * P[1] * t + 2.0 * P[3] * t3 - 4.0 * P[4] * t4,
        P[0] - P[1] * t + P[2] * t2 - P[3] * t3 + P[4] * t4,
    };
  }

private:
  std::array<double, 5> Bilinear(const std::array<double, 5>& P) const {
    return Bilinear(P, mT, mT2, mT3, mT4);
  }

  // Each column of a table summed over its rows in table order. A zero entry adds nothing, so
  // only the table's own terms enter the sum (which starts from -0.0, the exact identity of
  // addition).
  static std::array<double, 5> Polynomial(const CoeffTable& table, const std::array<double, 9>& m) {
    std::array<double, 5> sums{};
    for (std::size_t col = 0; col < 5; ++col) {
      double sum = -0.0;
      for (std::size_t row = 0; row < 9; ++row) {
        if (table[row][col] != 0.0) {
          sum = sum + table[row][col] * m[row];
        }
      }
      sums[col] = sum;
    }
    return sums;
  }

  double mT = 0.0; // frequency scale, and its powers below
  double mT2 = 0.0;
  double mT3 = 0.0;
  double mT4 = 0.0;
  double mL = 0.0;  // smoothed bass value, already inverted (also the previous sample's value)
  double mH = 0.0;  // smoothed treble value
  double mW1 = 0.0; // direct-form-II delay states, newest first
  double mW2 = 0.0;
  double mW3 = 0.0;
  double mW4 = 0.0;
};
