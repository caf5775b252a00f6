// FastCutFilters: the cut filters (BAX_LC.h, BAX_HC.h) for both channels at once (lane 0 left,
// lane 1 right), in the fast chain's form.
//
// In terms of BAX_LC and BAX_HC:
//   - every coefficient of the plain Calc is affine in (1, p, q, p q) once the frequency scale
//     w is fixed: its four weights are worked out when w changes (at a new sample rate), and a
//     coefficient is then three multiply-adds in p, q and p q, where the plain Calc multiplies
//     out the polynomials in p and q and in w every time;
//   - the coefficients are normalised by a0 once when they change, so Process multiplies where
//     the plain filter divides (it keeps -a1/a0 .. and b0/a0 ..);
//   - Process sums its terms with fused multiply-adds where the build has them, the newest
//     output's term last.
// The coefficients are a pure function of (w, p, q) per lane.
#pragma once

#include <array>

#include "BAX_HC.h"
#include "BAX_LC.h"
#include "FastMath.h"
#include "Lanes.h"

// k0 + kp p + kq q + kpq p q.
struct AffinePQ {
  double k0 = 0.0, kp = 0.0, kq = 0.0, kpq = 0.0;

  friend AffinePQ operator+(AffinePQ a, AffinePQ b) {
    return {a.k0 + b.k0, a.kp + b.kp, a.kq + b.kq, a.kpq + b.kpq};
  }
  friend AffinePQ operator*(double s, AffinePQ a) {
    return {s * a.k0, s * a.kp, s * a.kq, s * a.kpq};
  }
};

// An AffinePQ's weights in every lane, for evaluation on both channels at once.
struct AffinePQLanes {
  Lanes2 k0{}, kp{}, kq{}, kpq{};

  AffinePQLanes() = default;
  explicit AffinePQLanes(const AffinePQ& a)
      : k0(Splat<Lanes2>(a.k0)), kp(Splat<Lanes2>(a.kp)), kq(Splat<Lanes2>(a.kq)),
        kpq(Splat<Lanes2>(a.kpq)) {}

  template <class Isa> Lanes2 At(Lanes2 p, Lanes2 q, Lanes2 pq) const {
    return Isa::MulAdd(kpq, pq, Isa::MulAdd(kq, q, Isa::MulAdd(kp, p, k0)));
  }
};

// Two AffinePQs side by side: the first in lanes 0-1, the second in lanes 2-3, both evaluated on
// both channels by one set of four-lane operations.
struct AffinePQPair {
  Lanes4 k0{}, kp{}, kq{}, kpq{};

  AffinePQPair() = default;
  AffinePQPair(const AffinePQ& a, const AffinePQ& b)
      : k0(Lanes4{a.k0, a.k0, b.k0, b.k0}), kp(Lanes4{a.kp, a.kp, b.kp, b.kp}),
        kq(Lanes4{a.kq, a.kq, b.kq, b.kq}), kpq(Lanes4{a.kpq, a.kpq, b.kpq, b.kpq}) {}

  template <class Isa> Lanes4 At(Lanes4 p, Lanes4 q, Lanes4 pq) const {
    return Isa::MulAdd(kpq, pq, Isa::MulAdd(kq, q, Isa::MulAdd(kp, p, k0)));
  }
};

// What a cut filter's coefficients were last computed from.
class CutInputs {
public:
  // True (and remembers them) when w, p or q differ from the last inputs, bit for bit.
  template <class Isa> bool Changed(double w, Lanes2 p, Lanes2 q) {
    if (mValid && w == mW && Isa::IsZero(BitDifference(p, mP) | BitDifference(q, mQ))) {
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
  double mW = 0.0;
  Lanes2 mP{};
  Lanes2 mQ{};
};

class FastLowCutPair {
  static void StorePair(Lanes2& first, Lanes2& second, Lanes4 both) {
    first = FirstOfPair<Lanes2>(both);
    second = SecondOfPair<Lanes2>(both);
  }

public:
  // Computes the coefficients for frequency scale w and gang values p and q.
  template <class Isa> void Calc(double w, Lanes2 p, Lanes2 q) {
    if (!mInputs.Changed<Isa>(w, p, q)) {
      return;
    }
    if (w != mFormsW) {
      MakeForms(w);
    }
    const Lanes2 pq = p * q;
    if constexpr (Isa::kWideVectors) {
      // The same evaluations, two coefficients at a time.
      const Lanes4 p4 = JoinPair(p, p), q4 = JoinPair(q, q), pq4 = JoinPair(pq, pq);
      const Lanes4 a0Na1 = mPacked[0].At<Isa>(p4, q4, pq4);
      const Lanes2 r = 1.0 / FirstOfPair<Lanes2>(a0Na1);
      const Lanes4 r4 = JoinPair(r, r);
      mNa[0] = r * SecondOfPair<Lanes2>(a0Na1);
      StorePair(mNa[1], mNa[2], r4 * mPacked[1].At<Isa>(p4, q4, pq4));
      StorePair(mB[0], mB[1], r4 * mPacked[2].At<Isa>(p4, q4, pq4));
      StorePair(mB[2], mB[3], r4 * mPacked[3].At<Isa>(p4, q4, pq4));
    } else {
      const Lanes2 r = 1.0 / mA0.At<Isa>(p, q, pq);
      for (int k = 0; k < 3; ++k) {
        mNa[k] = r * mNegA[k].At<Isa>(p, q, pq);
      }
      for (int k = 0; k < 4; ++k) {
        mB[k] = r * mForwardB[k].At<Isa>(p, q, pq);
      }
    }
  }

  // The past inputs and outputs, newest first. Process takes them apart from the filter, so a
  // caller may hold them in its own variables through a stretch of frames.
  struct History {
    Lanes2 x1, x2, x3, y1, y2, y3;
  };
  History history{};

  template <class Isa> Lanes2 Process(History& h, Lanes2 x) const {
    const Lanes2 early =
        Isa::MulAdd(mNa[2], h.y3,
                    Isa::MulAdd(mNa[1], h.y2,
                                Isa::MulAdd(mB[3], h.x3, Isa::MulAdd(mB[2], h.x2, mB[1] * h.x1))));
    const Lanes2 y = Isa::MulAdd(mNa[0], h.y1, Isa::MulAdd(mB[0], x, early));
    h.x3 = h.x2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y3 = h.y2;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
  }

private:
  // BAX_LC::Calc's coefficients as affine forms in (p, q, p q) at frequency scale w.
  void MakeForms(double w) {
    const double w2 = w * w;
    const double w3 = w2 * w;
    const AffinePQ N2 = {9.30159168995765e-14, 1.19251175512278e-11, 1.19251175512278e-11,
                         1.52886122451638e-09};
    const AffinePQ N3 = {9.30159168995765e-20, 1.19251175512278e-17, 1.19251175512278e-17,
                         1.52886122451638e-15};
    const AffinePQ D1 = {1.22317306769902e-09, -1.52884593559836e-07, 3.05781418131778e-07, 0.0};
    const AffinePQ D2 = {9.77888736680688e-14, 1.19254783648923e-11, 1.25370320278968e-11,
                         1.52890709065889e-09};
    const AffinePQ D3 = {1.86035554454432e-19, 2.38507121095426e-17, 2.38507121095426e-17,
                         3.05778360378751e-15};
    const AffinePQ C = {BAX_LC::C, 0.0, 0.0, 0.0};
    // The denominator's terms are stored negated: the filter adds them.
    const AffinePQ a0 = w * D1 + w2 * D2 + w3 * D3;
    const AffinePQ na1 = -1.0 * (C + w * D1 + -w2 * D2 + -3.0 * w3 * D3);
    const AffinePQ na2 = -1.0 * (C + -w * D1 + -w2 * D2 + 3.0 * w3 * D3);
    const AffinePQ na3 = -1.0 * (-w * D1 + w2 * D2 + -w3 * D3);
    const std::array<AffinePQ, 4> b = {w2 * N2 + w3 * N3, -w2 * N2 + -3.0 * w3 * N3,
                                       -w2 * N2 + 3.0 * w3 * N3, w2 * N2 + -w3 * N3};
    mA0 = AffinePQLanes(a0);
    mNegA = {AffinePQLanes(na1), AffinePQLanes(na2), AffinePQLanes(na3)};
    mForwardB = {AffinePQLanes(b[0]), AffinePQLanes(b[1]), AffinePQLanes(b[2]),
                 AffinePQLanes(b[3])};
    mPacked = {AffinePQPair(a0, na1), AffinePQPair(na2, na3), AffinePQPair(b[0], b[1]),
               AffinePQPair(b[2], b[3])};
    mFormsW = w;
  }

  CutInputs mInputs;
  double mFormsW = -1.0;
  AffinePQLanes mA0;
  std::array<AffinePQLanes, 3> mNegA;
  std::array<AffinePQLanes, 4> mForwardB;
  std::array<AffinePQPair, 4> mPacked; // {a0, -a1}, {-a2, -a3}, {b0, b1}, {b2, b3}
  std::array<Lanes2, 3> mNa{};         // -a1/a0 .. -a3/a0
  std::array<Lanes2, 4> mB{};          // b0/a0 .. b3/a0
  Lanes2 mX1{}, mX2{}, mX3{};          // past inputs and outputs, newest first
  Lanes2 mY1{}, mY2{}, mY3{};
};

// The high cut runs at twice the rate: it takes a frame's two sub-samples {earlier, later}.
class FastHighCutPair {
public:
  template <class Isa> void Calc(double w, Lanes2 p, Lanes2 q) {
    if (!mInputs.Changed<Isa>(w, p, q)) {
      return;
    }
    if (w != mFormsW) {
      MakeForms(w);
    }
    const Lanes2 pq = p * q;
    const Lanes2 r = 1.0 / mA0.At<Isa>(p, q, pq);
    const Lanes2 na1 = r * mNegA1.At<Isa>(p, q, pq);
    const Lanes2 na2 = r * mNegA2.At<Isa>(p, q, pq);
    mNa = {na1, na2};
    mB = {r * BAX_HC::B0, r * BAX_HC::B1, r * BAX_HC::B2};
    // Both sub-samples from the frame before's outputs (see ProcessPair).
    mPairB = {JoinPair(mB[0], mB[0]), JoinPair(mB[1], mB[1]), JoinPair(mB[2], mB[2])};
    mPairK = JoinPair(Lanes2{}, na1);
    mPairC1 = JoinPair(na1, Isa::MulAdd(na1, na1, na2));
    mPairC2 = JoinPair(na2, na1 * na2);
  }

  // The last two inputs and outputs, {older, newer}, apart from the filter as for the low cut.
  struct History {
    Lanes4 x, y;
  };
  History history{};

  // A frame's two sub-samples, one after the other: each
  // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, the newest output's term last.
  template <class Isa> Lanes4 Process(History& h, Lanes4 x) const {
    Lanes2 x2 = FirstOfPair<Lanes2>(h.x), x1 = SecondOfPair<Lanes2>(h.x);
    Lanes2 y2 = FirstOfPair<Lanes2>(h.y), y1 = SecondOfPair<Lanes2>(h.y);
    for (const Lanes2 in : {FirstOfPair<Lanes2>(x), SecondOfPair<Lanes2>(x)}) {
      const Lanes2 early = Isa::MulAdd(mNa[1], y2, Isa::MulAdd(mB[2], x2, mB[1] * x1));
      const Lanes2 y = Isa::MulAdd(mNa[0], y1, Isa::MulAdd(mB[0], in, early));
      x2 = x1;
      x1 = in;
      y2 = y1;
      y1 = y;
    }
    h = {x, JoinPair(y2, y1)};
    return h.y;
  }

  // The same two sub-samples side by side: the later one's recursion is unrolled by one step,
  // so both come from the frame before's outputs (ya, yb):
  //   first  = F1 + c1 yb + c2 ya,
  //   second = (F2 + c1 F1) + (c1 c1 + c2) yb + c1 c2 ya,
  // with F the feed-forward sums and c1 = -a1/a0, c2 = -a2/a0.
  template <class Isa> Lanes4 ProcessPair(History& h, Lanes4 x) const {
    const Lanes4 f = Isa::MulAdd(
        mPairB[0], x,
        Isa::MulAdd(mPairB[1], __builtin_shufflevector(h.x, x, 2, 3, 4, 5), mPairB[2] * h.x));
    const Lanes4 g = Isa::MulAdd(mPairK, __builtin_shufflevector(f, f, 0, 1, 0, 1), f);
    const Lanes4 y =
        Isa::MulAdd(mPairC1, __builtin_shufflevector(h.y, h.y, 2, 3, 2, 3),
                    Isa::MulAdd(mPairC2, __builtin_shufflevector(h.y, h.y, 0, 1, 0, 1), g));
    h = {x, y};
    return y;
  }

private:
  void MakeForms(double w) {
    const double w2 = w * w;
    const AffinePQ D0 = {BAX_HC::D0, 0.0, 0.0, 0.0};
    const AffinePQ D1 = {5.4893801785915e-09, 5.51876453936525e-07, 3.51890235626487e-07, 0.0};
    const AffinePQ D2 = {1.00618368250242e-13, 1.2899790801313e-11, 1.2899790801313e-11,
                         1.65381933350167e-09};
    mA0 = AffinePQLanes(D0 + w * D1 + w2 * D2);
    mNegA1 = AffinePQLanes(-1.0 * (AffinePQ{BAX_HC::TWO_D0, 0.0, 0.0, 0.0} + -2.0 * w2 * D2));
    mNegA2 = AffinePQLanes(-1.0 * (D0 + -w * D1 + w2 * D2));
    mFormsW = w;
  }

  CutInputs mInputs;
  double mFormsW = -1.0;
  AffinePQLanes mA0, mNegA1, mNegA2;
  std::array<Lanes2, 2> mNa{}; // -a1/a0, -a2/a0
  std::array<Lanes2, 3> mB{};  // b0/a0 .. b2/a0
  std::array<Lanes4, 3> mPairB{};
  Lanes4 mPairK{}, mPairC1{}, mPairC2{};
};
