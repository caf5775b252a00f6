// Stages over Lanes2 compute in each lane exactly what a scalar stage
// computes alone; the stereo chain relies on it.
#include "Lanes.h"
#include "BAX.h"
#include "BAX_HC.h"
#include "BAX_LC.h"
#include "OverSampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Deterministic values in [lo, hi).
class Ramp {
public:
  // The 64-bit multiply-add wraps modulo 2^64. The top 53 bits divided by 2^53 give a value in [0,
  // 1), which is then scaled into [lo, hi).
  double Next(double lo, double hi) {
    mState = mState * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<double>(mState >> 11) / 9007199254740992.0;
  }

private:
  // The fixed seed makes each new Ramp repeat the same sequence, so failures reproduce.
  unsigned long long mState = 7;
};

} // namespace

TEST(Lanes, SplatAndSameBitsKeepSignedZeros) {
  const Lanes2 z = Splat<Lanes2>(-0.0);
  EXPECT_TRUE(std::signbit(z[0]));
  EXPECT_TRUE(std::signbit(z[1]));
  // SameBits compares representations: 0.0 and −0.0 compare equal with ==, yet differ here.
  EXPECT_FALSE(SameBits(0.0, -0.0));
  EXPECT_TRUE(SameBits(MakeLanes(1.0, -0.0), MakeLanes(1.0, -0.0)));
  const Lanes4 four = Splat<Lanes4>(2.5);
  EXPECT_EQ(four[3], 2.5);
}

// Each two-lane stage is fed the inputs of two scalar stages at once, and every lane must equal
// its scalar twin bit for bit over 3000 samples.
TEST(Lanes, EveryStageMatchesItsScalarTwinInEachLane) {
  BasicBAX<Lanes2> baxPair;
  BAX baxA, baxB;
  BasicBAX_LC<Lanes2> lcPair;
  BAX_LC lcA, lcB;
  BasicBAX_HC<Lanes2> hcPair;
  BAX_HC hcA, hcB;
  OverSampler<Lanes2> osPair(kOverSampling16x, true, 1);
  OverSampler<double> osA(kOverSampling16x, true, 1), osB(kOverSampling16x, true, 1);
  Ramp r;
  for (int i = 0; i < 3000; ++i) {
    // Coefficient inputs that move every few samples, so both the cached
    // and the recomputed coefficients are exercised.
    const double fA = i % 7 ? 44100.0 / 3.3 : r.Next(1000.0, 250000.0);
    const double fB = r.Next(1000.0, 250000.0);
    const double bassA = i % 5 ? 0.095 : r.Next(0.04, 0.188), bassB = r.Next(0.04, 0.188);
    const double trebleA = r.Next(0.04, 0.188), trebleB = i % 3 ? 0.095 : r.Next(0.04, 0.188);
    // q equals p on odd samples, so both equal and unequal gang settings are covered.
    const double p = r.Next(0.0, 250.0), q = i % 2 ? p : r.Next(0.0, 250.0);
    const double xA = r.Next(-1.0, 1.0), xB = r.Next(-1.0, 1.0);

    baxPair.Calc(MakeLanes(fA, fB));
    baxA.Calc(fA);
    baxB.Calc(fB);
    const Lanes2 bax =
        baxPair.Process(MakeLanes(xA, xB), MakeLanes(bassA, bassB), MakeLanes(trebleA, trebleB));
    ASSERT_TRUE(SameBits(bax[0], baxA.Process(xA, bassA, trebleA))) << i;
    ASSERT_TRUE(SameBits(bax[1], baxB.Process(xB, bassB, trebleB))) << i;

    // Lane B receives the gangs swapped, matching lcB.Calc(q, p).
    lcPair.Calc(Splat<Lanes2>(1764.0), MakeLanes(p, q), MakeLanes(q, p));
    lcA.Calc(1764.0, p, q);
    lcB.Calc(1764.0, q, p);
    const Lanes2 lc = lcPair.Process(MakeLanes(xA, xB));
    ASSERT_TRUE(SameBits(lc[0], lcA.Process(xA))) << i;
    ASSERT_TRUE(SameBits(lc[1], lcB.Process(xB))) << i;

    // The same random gangs are scaled by 1/400 for the high cut, again swapped in lane B.
    hcPair.Calc(Splat<Lanes2>(1764.0), MakeLanes(p / 400, q / 400), MakeLanes(q / 400, p / 400));
    hcA.Calc(1764.0, p / 400, q / 400);
    hcB.Calc(1764.0, q / 400, p / 400);
    const Lanes2 hc = hcPair.Process(MakeLanes(xA, xB));
    ASSERT_TRUE(SameBits(hc[0], hcA.Process(xA))) << i;
    ASSERT_TRUE(SameBits(hc[1], hcB.Process(xB))) << i;

    // Squaring is applied to each sub-sample, and the lambda is written once per lane type.
    const Lanes2 os = osPair.Process(MakeLanes(xA, xB), [](Lanes2 v) { return v * v; });
    ASSERT_TRUE(SameBits(os[0], osA.Process(xA, [](double v) { return v * v; }))) << i;
    ASSERT_TRUE(SameBits(os[1], osB.Process(xB, [](double v) { return v * v; }))) << i;
  }
}

TEST(Lanes, ShelvesPreparedSideBySideMatchThemPreparedAlone) {
  BasicBAX<Lanes2> pairedA, pairedB, aloneA, aloneB;
  Ramp r;
  for (int i = 0; i < 3000; ++i) {
    // Sometimes only one stage's inputs move, so both the side-by-side and
    // the one-at-a-time computations are exercised.
    const Lanes2 fA = MakeLanes(i % 11 ? 480.0 : r.Next(2.0, 2000.0), 16.0);
    const Lanes2 fB = MakeLanes(r.Next(2.0, 2000.0), i % 4 ? 16.0 : r.Next(2.0, 2000.0));
    const Lanes2 bassA = MakeLanes(r.Next(0.04, 0.188), 0.095);
    const Lanes2 trebleB = MakeLanes(0.095, i % 3 ? 0.095 : r.Next(0.04, 0.188));
    const Lanes2 neutral = Splat<Lanes2>(0.095);
    const Lanes2 xA = MakeLanes(r.Next(-1.0, 1.0), r.Next(-1.0, 1.0));
    const Lanes2 xB = MakeLanes(r.Next(-1.0, 1.0), r.Next(-1.0, 1.0));
    for (BasicBAX<Lanes2>* stage : {&pairedA, &aloneA}) {
      stage->Calc(fA);
    }
    for (BasicBAX<Lanes2>* stage : {&pairedB, &aloneB}) {
      stage->Calc(fB);
    }
    // Argument order is stage, bass, treble, twice. This matches the pot values the alone stages
    // receive through Process below.
    BasicBAX<Lanes2>::PreparePair(pairedA, bassA, neutral, pairedB, neutral, trebleB);
    // Filter takes only the sample, so the pot values it uses can come only from PreparePair.
    ASSERT_TRUE(SameBits(pairedA.Filter(xA), aloneA.Process(xA, bassA, neutral))) << i;
    ASSERT_TRUE(SameBits(pairedB.Filter(xB), aloneB.Process(xB, neutral, trebleB))) << i;
  }
}
