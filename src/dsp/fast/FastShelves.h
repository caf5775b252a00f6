// FastShelves: the chain's four Baxandall shelf stages (BAX.h) in the fast chain's form, as
// four lanes {low A, low B, high A, high B}. A low shelf moves its bass pot (L) and holds its
// treble pot at the neutral value; a high shelf moves its treble pot (H) and holds its bass pot.
// Each shelf's filter runs on its own (the low and high shelves filter different frames of the
// chain's pipeline); their coefficients are computed side by side.
//
// In terms of BAX, per shelf:
//   - the coefficients are the same function of the frequency scale T and the smoothed pots L
//     and H, normalised by a0 once when they change: the filter multiplies where BAX divides,
//     and keeps -a1/a0 .. -a4/a0 and b0/a0 .. b4/a0;
//   - the prototype polynomials are evaluated by Horner's rule in the moving pot v, with the
//     fixed pot's part computed when that pot changes (after start-up, never):
//     P_k = U0k + v (U1k + v U2k), where Unk holds the table rows of v^n, summed over the powers
//     of the fixed pot by Horner's rule;
//   - the bilinear map is regrouped: with e_k = P_k T^k, a0 = (e0 + e4 + e2) + (e1 + e3),
//     a4 = (e0 + e4 + e2) - (e1 + e3), a1 = 2 (2 (e0 - e4) + (e1 - e3)),
//     a3 = 2 (2 (e0 - e4) - (e1 - e3)) and a2 = 2 (3 (e0 + e4) - e2), the common factor 2 taken
//     into the normalisation; the numerator likewise;
//   - the pot smoothing and the filter use fused multiply-adds where the build has them.
// The coefficients are a pure function of (T, L, H) per lane: they are recomputed whenever one
// of those changes by a bit, and the same inputs always give the same bits, however the frames
// fell into blocks.
#pragma once

#include <array>
#include <cstring>

#include "BAX.h"
#include "FastMath.h"
#include "Lanes.h"

class FastShelves {
public:
  // Sets the frequency scales from f (sample rate over each shelf's frequency divisor), clamped
  // and truncated as BAX::Calc does.
  void CalcLow(Lanes2 f) { SetScale(0, f); }
  void CalcHigh(Lanes2 f) { SetScale(1, f); }

  // One step of the low shelves' pot smoothing with their bass pots (the treble pots are
  // neutral), or of the high shelves' with their treble pots (the bass pots are neutral).
  template <class Isa> void StepLowPots(Lanes2 bass) {
    Lanes4 L = mL, H = mH;
    StepPots<Isa>(JoinPair(bass, kNeutral2), JoinPair(kNeutral2, kNeutral2), L, H);
    mL = __builtin_shufflevector(L, mL, 0, 1, 6, 7);
    mH = __builtin_shufflevector(H, mH, 0, 1, 6, 7);
  }
  template <class Isa> void StepHighPots(Lanes2 treble) {
    Lanes4 L = mL, H = mH;
    StepPots<Isa>(JoinPair(kNeutral2, kNeutral2), JoinPair(kNeutral2, treble), L, H);
    mL = __builtin_shufflevector(mL, L, 0, 1, 6, 7);
    mH = __builtin_shufflevector(mH, H, 0, 1, 6, 7);
  }
  // Both at once, for the same result.
  template <class Isa> void StepAllPots(Lanes2 bass, Lanes2 treble) {
    StepPots<Isa>(JoinPair(bass, kNeutral2), JoinPair(kNeutral2, treble), mL, mH);
  }

  // Makes the coefficients current for the frequency scales and pots.
  template <class Isa> void UpdateCoefficients() {
    if (!CoefficientsStale<Isa>()) {
      return;
    }
    const Lanes4 fixed = FixedPots();
    if (!mHaveFixedPart || !Isa::IsZero(BitDifference(fixed, mKeyFixed))) {
      UpdateFixedPart<Isa>(fixed);
    }
    ComputeCoefficients<Isa>();
    mKeyT = mT;
    mKeyL = mL;
    mKeyH = mH;
    mHaveCoefficients = true;
  }

  // True when every shelf's pot smoothing is at rest for these pot positions (a step would
  // change no pot, bit for bit); the coefficients are then made current, and the filters alone
  // may run until a pot position or a frequency scale changes.
  template <class Isa> bool Settle(Lanes2 bass, Lanes2 treble) {
    Lanes4 L = mL, H = mH;
    StepPots<Isa>(JoinPair(bass, kNeutral2), JoinPair(kNeutral2, treble), L, H);
    if (!Isa::IsZero(BitDifference(L, mL) | BitDifference(H, mH))) {
      return false;
    }
    UpdateCoefficients<Isa>();
    return true;
  }

  // The filters' direct-form-II delay states {low A, low B, high A, high B}, newest first,
  // apart from the stages, so a caller may hold them in its own variables through a stretch of
  // frames.
  template <class V> struct DelayStates { V w1, w2, w3, w4; };
  using History = DelayStates<Lanes4>;
  History history{};

  // One frame through the low shelves, whose input is x times gain, and one (a later frame)
  // through the high shelves, whose input is x times scale: {low, high} as four lanes.
  template <class Isa> Lanes4 FilterBoth(History& h, Lanes4 x, Lanes4 scale) const {
    return Filter<Isa>(mNa, mB, h, x, scale);
  }
  // The same for the low or the high shelves alone.
  template <class Isa> Lanes2 FilterLow(History& h, Lanes2 x, Lanes2 gain) const {
    return FilterHalf<Isa>(h, 0, x, gain);
  }
  template <class Isa> Lanes2 FilterHigh(History& h, Lanes2 x, Lanes2 scale) const {
    return FilterHalf<Isa>(h, 1, x, scale);
  }

  // The smoothed pots, {low A, low B, high A, high B}.
  Lanes4 SmoothedL() const { return mL; }
  Lanes4 SmoothedH() const { return mH; }

private:
  static constexpr Lanes2 kNeutral2 = {0.095, 0.095};

  // BAX::FrequencyScaleOf on two lanes: f clamped to [1, 192000] (NaN to 1), then truncated.
  static Lanes2 FrequencyScales(Lanes2 f) {
    constexpr double kMax = BAX::MAX_FREQUENCY_SCALE;
    Lanes2 c = f > 1.0 ? f : Splat<Lanes2>(1.0);
    c = c < kMax ? c : Splat<Lanes2>(kMax);
    using Whole = int __attribute__((vector_size(8)));
    return __builtin_convertvector(__builtin_convertvector(c, Whole), Lanes2);
  }

  void SetScale(int half, Lanes2 f) {
    const Lanes4 t = half == 0 ? JoinPair(FrequencyScales(f), SecondOfPair<Lanes2>(mT))
                               : JoinPair(FirstOfPair<Lanes2>(mT), FrequencyScales(f));
    mT = t;
    // T is a whole number up to 192000: T^2 and T^3 are exact.
    mT2 = mT * mT;
    mT3 = mT2 * mT;
    mT4 = mT3 * mT;
  }

  template <class Isa> static void StepPots(Lanes4 bass, Lanes4 treble, Lanes4& L, Lanes4& H) {
    const Lanes4 pole = Splat<Lanes4>(BAX::POT_POLE);
    L = Isa::MulAdd(pole, L, BAX::POT_WEIGHT * (1.0 - bass));
    H = Isa::MulAdd(pole, H, BAX::POT_WEIGHT * treble);
  }

  // Per lane: a low shelf's moving pot is L and its fixed pot H; a high shelf's the reverse.
  Lanes4 MovingPots() const { return __builtin_shufflevector(mL, mH, 0, 1, 6, 7); }
  Lanes4 FixedPots() const { return __builtin_shufflevector(mH, mL, 0, 1, 6, 7); }

  template <class Isa> bool CoefficientsStale() const {
    return !mHaveCoefficients || !Isa::IsZero(BitDifference(mT, mKeyT) | BitDifference(mL, mKeyL) |
                                              BitDifference(mH, mKeyH));
  }

  // Unk = the sum over m of f^m times the table entry of v^n f^m in column k (the rows are
  // H^i L^j at row 3 i + j; v is L for the low shelves, H for the high ones).
  template <class Isa> void UpdateFixedPart(Lanes4 f) {
    for (int n = 0; n < 3; ++n) {
      for (int k = 0; k < 5; ++k) {
        mUN[n][k] = FixedHorner<Isa>(BAX::N_TABLE, n, k, f);
        mUD[n][k] = FixedHorner<Isa>(BAX::D_TABLE, n, k, f);
      }
    }
    mKeyFixed = f;
    mHaveFixedPart = true;
  }

  template <class Isa>
  static Lanes4 FixedHorner(const BAX::CoeffTable& table, int n, int k, Lanes4 f) {
    auto entries = [&](int m) {
      const double low = table[3 * m + n][k];  // low shelves: v = L (j = n), f = H (i = m)
      const double high = table[3 * n + m][k]; // high shelves: v = H (i = n), f = L (j = m)
      return Lanes4{low, low, high, high};
    };
    return Isa::MulAdd(Isa::MulAdd(entries(2), f, entries(1)), f, entries(0));
  }

  // e_k = P_k T^k, P_k by Horner's rule in the moving pot.
  template <class Isa>
  std::array<Lanes4, 5> ScaledPrototype(const std::array<std::array<Lanes4, 5>, 3>& u,
                                        Lanes4 v) const {
    std::array<Lanes4, 5> p;
    for (int k = 0; k < 5; ++k) {
      p[k] = Isa::MulAdd(Isa::MulAdd(u[2][k], v, u[1][k]), v, u[0][k]);
    }
    return {p[0], p[1] * mT, p[2] * mT2, p[3] * mT3, p[4] * mT4};
  }

  // The bilinear map's five sums, the middle three halved: {a0, a1 / 2, a2 / 2, a3 / 2, a4}.
  template <class Isa> static std::array<Lanes4, 5> HalvedBilinear(const std::array<Lanes4, 5>& e) {
    const Lanes4 two = Splat<Lanes4>(2.0);
    const Lanes4 outer = e[0] + e[4];
    const Lanes4 even = outer + e[2];
    const Lanes4 odd = e[1] + e[3];
    const Lanes4 d = e[0] - e[4];
    return {even + odd, Isa::MulAdd(two, d, e[1] - e[3]),
            Isa::MulAdd(Splat<Lanes4>(3.0), outer, -e[2]), Isa::MulAdd(two, d, e[3] - e[1]),
            even - odd};
  }

  template <class Isa> void ComputeCoefficients() {
    const Lanes4 v = MovingPots();
    const std::array<Lanes4, 5> a = HalvedBilinear<Isa>(ScaledPrototype<Isa>(mUD, v));
    const std::array<Lanes4, 5> b = HalvedBilinear<Isa>(ScaledPrototype<Isa>(mUN, v));
    const Lanes4 r = 1.0 / a[0];
    const Lanes4 twoR = r + r;
    mNa = {-twoR * a[1], -twoR * a[2], -twoR * a[3], -r * a[4]};
    mB = {r * b[0], twoR * b[1], twoR * b[2], twoR * b[3], r * b[4]};
  }

  static Lanes2 HalfOf(const Lanes4& v, int half) {
    Lanes2 h;
    std::memcpy(&h, reinterpret_cast<const char*>(&v) + half * sizeof(Lanes2), sizeof(h));
    return h;
  }
  static void SetHalf(Lanes4& v, int half, Lanes2 h) {
    std::memcpy(reinterpret_cast<char*>(&v) + half * sizeof(Lanes2), &h, sizeof(h));
  }

  // Direct form II with the normalised coefficients, on two or four lanes.
  template <class Isa, class V>
  static V Filter(const std::array<V, 4>& na, const std::array<V, 5>& b, DelayStates<V>& s, V x,
                  V scale) {
    const V early = Isa::MulAdd(na[3], s.w4, Isa::MulAdd(na[2], s.w3, na[1] * s.w2));
    const V w = Isa::MulAdd(na[0], s.w1, Isa::MulAdd(x, scale, early));
    const V tail =
        Isa::MulAdd(b[1], s.w1, Isa::MulAdd(b[2], s.w2, Isa::MulAdd(b[3], s.w3, b[4] * s.w4)));
    const V y = Isa::MulAdd(b[0], w, tail);
    s.w4 = s.w3;
    s.w3 = s.w2;
    s.w2 = s.w1;
    s.w1 = w;
    return y;
  }

  // Filter on one half of the lanes: the same operations, so the same results.
  template <class Isa> Lanes2 FilterHalf(History& h, int half, Lanes2 x, Lanes2 scale) const {
    std::array<Lanes2, 4> na;
    std::array<Lanes2, 5> b;
    for (int k = 0; k < 4; ++k) {
      na[k] = HalfOf(mNa[k], half);
    }
    for (int k = 0; k < 5; ++k) {
      b[k] = HalfOf(mB[k], half);
    }
    DelayStates<Lanes2> s{HalfOf(h.w1, half), HalfOf(h.w2, half), HalfOf(h.w3, half),
                          HalfOf(h.w4, half)};
    const Lanes2 y = Filter<Isa>(na, b, s, x, scale);
    SetHalf(h.w1, half, s.w1);
    SetHalf(h.w2, half, s.w2);
    SetHalf(h.w3, half, s.w3);
    SetHalf(h.w4, half, s.w4);
    return y;
  }

  // {low A, low B, high A, high B}
  Lanes4 mT{};
  Lanes4 mT2{};
  Lanes4 mT3{};
  Lanes4 mT4{};
  Lanes4 mL{};                 // smoothed bass values, already inverted
  Lanes4 mH{};                 // smoothed treble values
  std::array<Lanes4, 4> mNa{}; // -a1/a0 .. -a4/a0
  std::array<Lanes4, 5> mB{};  // b0/a0 .. b4/a0
  // What the coefficients and the fixed pots' parts were computed from.
  bool mHaveCoefficients = false;
  Lanes4 mKeyT{};
  Lanes4 mKeyL{};
  Lanes4 mKeyH{};
  bool mHaveFixedPart = false;
  Lanes4 mKeyFixed{};
  std::array<std::array<Lanes4, 5>, 3> mUN{}, mUD{};
};
