// BAX: fourth-order model of a Baxandall bass-and-treble tone circuit, discretised by the
// bilinear transform, with its two pots smoothed inside the stage.
//
// A plain value type with no shared state, over a sample type T: double, or Lanes2 for two stages
// side by side. Calc sets the frequency scale once per sample, Process runs one sample with the
// pot positions of that sample. The coefficients are a pure function of the frequency scale and
// the smoothed pots: they are recomputed whenever one of those differs, bit for bit, from what
// the stored coefficients were computed from. Only the pots and the four delay states carry
// over. Not thread-safe on its own; the owner serialises calls.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "IIRCoefficients.h"
#include "Lanes.h"

// Analog prototype G(s) = N(s) / D(s), both of fourth order in s.
template <class T = double> struct BasicBAXPrototype {
  std::array<T, 5> N{}; // N0 .. N4
  std::array<T, 5> D{}; // D0 .. D4
};
using BAXPrototype = BasicBAXPrototype<double>;

template <class T> class BasicBAX {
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
  // f from 192000 up, however large, gives 192000. No division.
  static double FrequencyScaleOf(double f) {
    int n = 1;
    if (f >= static_cast<double>(MAX_FREQUENCY_SCALE)) {
      n = MAX_FREQUENCY_SCALE;
    } else if (f >= 1.0) {
      n = static_cast<int>(f);
    }
    return static_cast<double>(n);
  }

  // Sets the frequency scale T of each lane from f (sample rate over the shelf's frequency
  // divisor). Powers of T are recomputed only when T changes.
  void Calc(T f) {
    T t = f;
    for (int i = 0; i < LaneCount<T>(); ++i) {
      Lane(t, i) = FrequencyScaleOf(Lane(f, i));
    }
    if (SameBits(t, mT)) {
      return;
    }
    mT = t;
    // T is an integer up to 192000, so T^2 and T^3 are exact and T^4 is the correctly rounded
    // fourth power whichever way it is multiplied out.
    mT2 = mT * mT;
    mT3 = mT2 * mT;
    mT4 = mT3 * mT;
    mHaveCoefficients = false;
  }

  // One sample through the stage. bass enters inverted: the circuit's L is 1 - bass.
  T Process(T x, T bass, T treble) {
    StepPots(bass, treble);
    UpdateCoefficients();
    return Filter(x);
  }

  // Process in two steps, for a caller that works out a sample's coefficients ahead of running
  // the filter on it: Prepare(bass, treble) then Filter(x) gives what Process(x, bass, treble)
  // gives. The next Prepare must come after that Filter (it replaces the coefficients).
  void Prepare(T bass, T treble) {
    StepPots(bass, treble);
    UpdateCoefficients();
  }

  // Prepare on two stages at once: each ends up as its own Prepare would leave it, but when
  // both need new coefficients they are computed side by side in one value of twice the width,
  // where each lane performs what Coefficients() performs in it. Pays where the processor does
  // four-lane arithmetic in one instruction.
  static void PreparePair(BasicBAX& a, T bassA, T trebleA, BasicBAX& b, T bassB, T trebleB) {
    a.StepPots(bassA, trebleA);
    b.StepPots(bassB, trebleB);
    if (a.CoefficientsStale() && b.CoefficientsStale()) {
      using W = PairOf<T>;
      const W t = JoinPair(a.mT, b.mT);
      const W t2 = JoinPair(a.mT2, b.mT2);
      const W t3 = JoinPair(a.mT3, b.mT3);
      const W t4 = JoinPair(a.mT4, b.mT4);
      const BasicBAXPrototype<W> p =
          BasicBAX<W>::PrototypeOf(JoinPair(a.mL, b.mL), JoinPair(a.mH, b.mH));
      const std::array<W, 5> den = BasicBAX<W>::Bilinear(p.D, t, t2, t3, t4);
      const std::array<W, 5> num = BasicBAX<W>::Bilinear(p.N, t, t2, t3, t4);
      for (std::size_t k = 0; k < 5; ++k) {
        a.mCoefficients.a[k] = FirstOfPair<T>(den[k]);
        a.mCoefficients.b[k] = FirstOfPair<T>(num[k]);
        b.mCoefficients.a[k] = SecondOfPair<T>(den[k]);
        b.mCoefficients.b[k] = SecondOfPair<T>(num[k]);
      }
      a.MarkCoefficientsCurrent();
      b.MarkCoefficientsCurrent();
    } else {
      a.UpdateCoefficients();
      b.UpdateCoefficients();
    }
  }

  // Direct form II with the current coefficients.
  T Filter(T x) {
    const auto& a = mCoefficients.a;
    const auto& b = mCoefficients.b;
    const T w = x - (a[1] * mW1 + a[2] * mW2 + a[3] * mW3 + a[4] * mW4) / a[0];
    const T y = (b[0] * w + b[1] * mW1 + b[2] * mW2 + b[3] * mW3 + b[4] * mW4) / a[0];

    mW4 = mW3;
    mW3 = mW2;
    mW2 = mW1;
    mW1 = w;
    return y;
  }

  // True when the pot smoothing has come to rest for these pot positions: a Process step would
  // leave both smoothed pots unchanged, bit for bit, and so would every later one. The
  // coefficients are then brought up to date, and ProcessSettled may stand in for Process.
  bool Settle(T bass, T treble) {
    const T L = POT_POLE * mL + POT_WEIGHT * (1.0 - bass);
    const T H = POT_POLE * mH + POT_WEIGHT * treble;
    if (!SameBits(L, mL) || !SameBits(H, mH)) {
      return false;
    }
    UpdateCoefficients();
    return true;
  }

  // Empties the four delay states, as after construction; the frequency scale, the smoothed pots
  // and the coefficients are kept. For starting again after the states went non-finite.
  void ClearHistory() { mW1 = mW2 = mW3 = mW4 = T{}; }

  // Process for pots at rest (after Settle said so, with the same T and pot positions): only
  // the filter runs, with the coefficients Process would recompute to the same bits.
  T ProcessSettled(T x) { return Filter(x); }

  // The digital coefficients for the current frequency scale and smoothed pots, exactly as the
  // next Process call would use them if the pots did not move.
  IIRCoefficients<5, T> Coefficients() const {
    const BasicBAXPrototype<T> p = PrototypeOf(mL, mH);
    return {Bilinear(p.D, mT, mT2, mT3, mT4), Bilinear(p.N, mT, mT2, mT3, mT4)};
  }

  // s = T (1 - z^-1) / (1 + z^-1), multiplied through by (1 + z^-1)^4, for frequency scale T
  // and its powers.
  static std::array<T, 5> Bilinear(const std::array<T, 5>& P, T t, T t2, T t3, T t4) {
    return {
        P[0] + P[1] * t + P[2] * t2 + P[3] * t3 + P[4] * t4,
        4.0 * P[0] + 2.0 * P[1] * t - 2.0 * P[3] * t3 - 4.0 * P[4] * t4,
        6.0 * P[0] - 2.0 * P[2] * t2 + 6.0 * P[4] * t4,
        4.0 * P[0] - 2.0 * P[1] * t + 2.0 * P[3] * t3 - 4.0 * P[4] * t4,
        P[0] - P[1] * t + P[2] * t2 - P[3] * t3 + P[4] * t4,
    };
  }

  // The analog prototype for smoothed bass value L (already inverted) and treble value H.
  static BasicBAXPrototype<T> PrototypeOf(T L, T H) {
    const T L2 = L * L;
    const T H2 = H * H;
    const std::array<T, 9> m = {Splat<T>(1.0), L, L2, H, H * L, H * L2, H2, H2 * L, H2 * L2};
    return {Polynomial<N_TABLE>(m), Polynomial<D_TABLE>(m)};
  }
  static BAXPrototype Prototype(double L, double H) { return BasicBAX<double>::PrototypeOf(L, H); }

  T FrequencyScale() const { return mT; }
  T SmoothedL() const { return mL; }
  T SmoothedH() const { return mH; }

private:
  void StepPots(T bass, T treble) {
    mL = POT_POLE * mL + POT_WEIGHT * (1.0 - bass);
    mH = POT_POLE * mH + POT_WEIGHT * treble;
  }

  bool CoefficientsStale() const {
    return !mHaveCoefficients || !SameBits(mL, mCoefficientsL) || !SameBits(mH, mCoefficientsH);
  }
  // The stored coefficients now belong to the current frequency scale and smoothed pots.
  void MarkCoefficientsCurrent() {
    mCoefficientsL = mL;
    mCoefficientsH = mH;
    mHaveCoefficients = true;
  }
  void UpdateCoefficients() {
    if (CoefficientsStale()) {
      mCoefficients = Coefficients();
      MarkCoefficientsCurrent();
    }
  }

  // Each column of a table summed over its rows in table order. Rows whose entry is zero are
  // left out at compile time: adding a zero term would not change the sum, only cost time.
  template <const CoeffTable& TABLE> static std::array<T, 5> Polynomial(const std::array<T, 9>& m) {
    return [&]<std::size_t... COL>(std::index_sequence<COL...>) {
      return std::array<T, 5>{Column<TABLE, COL>(m)...};
    }
    (std::make_index_sequence<5>{});
  }

  template <const CoeffTable& TABLE, std::size_t COL> static T Column(const std::array<T, 9>& m) {
    // -0.0 is the exact identity of addition, so the sum starts with its first real term.
    T sum = Splat<T>(-0.0);
    auto addTerm = [&]<std::size_t ROW>() {
      if constexpr (TABLE[ROW][COL] != 0.0) {
        sum = sum + TABLE[ROW][COL] * m[ROW];
      }
    };
    [&]<std::size_t... ROW>(std::index_sequence<ROW...>) {
      (addTerm.template operator()<ROW>(), ...);
    }
    (std::make_index_sequence<9>{});
    return sum;
  }

  T mT{}; // frequency scale, and its powers below
  T mT2{};
  T mT3{};
  T mT4{};
  T mL{};  // smoothed bass value, already inverted (also the previous sample's value)
  T mH{};  // smoothed treble value
  T mW1{}; // direct-form-II delay states, newest first
  T mW2{};
  T mW3{};
  T mW4{};
  // The coefficients in use and the pots they were computed from (T is tracked by Calc).
  bool mHaveCoefficients = false;
  T mCoefficientsL{};
  T mCoefficientsH{};
  IIRCoefficients<5, T> mCoefficients{};
};

using BAX = BasicBAX<double>;
