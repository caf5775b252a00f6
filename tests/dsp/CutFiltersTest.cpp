#include <cmath>
#include <complex>

#include <gtest/gtest.h>

#include "BAX_HC.h"
#include "BAX_LC.h"
#include "FilterResponse.h"

namespace {

constexpr double FS = 44100.0;
constexpr double W = FS / 25.0;      // the frequency scale both filters are given
constexpr double HC_RATE = 2.0 * FS; // the low-pass runs inside a two-times oversampler

BAX_HC HighCut(double p, double q, double w = W) {
  BAX_HC filter;
  filter.Calc(w, p, q);
  return filter;
}

BAX_LC LowCut(double p, double q, double w = W) {
  BAX_LC filter;
  filter.Calc(w, p, q);
  return filter;
}

TEST(BAX_HC, DcGainIsFixedAndHalfItsRateIsADoubleZero) {
  const struct {
    double p, q, w;
  } cases[] = {{0.01, 0.01, W},      {0.53, 0.53, W},      {0.13, 0.23, W},
               {0.53, 0.48, 1920.0}, {0.35, 0.35, 3528.0}, {0.0, 0.0, W}};
  for (const auto& c : cases) {
    const IIRCoefficients<3> k = HighCut(c.p, c.q, c.w).Coefficients();
    EXPECT_NEAR(std::abs(Response(k, 0.0, HC_RATE)), 0.9999900000999992, 1e-12)
        << c.p << " " << c.q << " " << c.w;
    EXPECT_LT(std::abs(Response(k, HC_RATE / 2, HC_RATE)), 1e-12);
  }
}

TEST(BAX_HC, ResponseAtLowpassSteps) {
  const IIRCoefficients<3> step7 = HighCut(0.53, 0.53).Coefficients();
  EXPECT_NEAR(GainDb(step7, 10000.0, HC_RATE), -1.02, 0.005);
  EXPECT_NEAR(GainDb(step7, 20000.0, HC_RATE), -11.49, 0.005);
  EXPECT_NEAR(GainDb(step7, 12600.0, HC_RATE), -3.0, 0.1);

  // Step 0 is flat to about a hundredth of a dB across the audio band (0.0111 dB at 20 kHz).
  const IIRCoefficients<3> step0 = HighCut(0.01, 0.01).Coefficients();
  for (int i = 1; i <= 2000; ++i) {
    const double hz = 10.0 * i;
    EXPECT_LT(std::abs(GainDb(step0, hz, HC_RATE)), 0.0112) << hz << " Hz";
  }
}

TEST(BAX_LC, ResponseAtHighpassSteps) {
  const IIRCoefficients<4> step7 = LowCut(7.5, 7.5).Coefficients();
  EXPECT_NEAR(GainDb(step7, 20.0, FS), -26.34, 0.005);
  EXPECT_NEAR(GainDb(step7, 100.0, FS), -0.6, 0.005);

  const IIRCoefficients<4> step0 = LowCut(250.0, 250.0).Coefficients();
  for (int i = 1; i <= 1000; ++i) {
    const double hz = 10.0 * i;
    EXPECT_LT(std::abs(GainDb(step0, hz, FS)), 0.2) << hz << " Hz";
  }
}

TEST(BAX_LC, DoubleZeroAtDcAndHalfGainAtHalfTheRate) {
  for (const double p : {7.5, 10.0, 12.5, 16.25, 20.0, 25.0, 50.0, 250.0}) {
    const IIRCoefficients<4> k = LowCut(p, p).Coefficients();
    // N3 / D3, the same for every selector value with equal gangs.
    EXPECT_NEAR(Response(k, FS / 2, FS).real(), 0.49999000015, 1e-9) << p;
    EXPECT_LT(std::abs(Response(k, 0.0, FS)), 1e-9) << p;
    // Far below the corner the gain falls 12 dB per octave: a double zero.
    const double octave = GainDb(k, 0.02, FS) - GainDb(k, 0.01, FS);
    EXPECT_NEAR(octave, 12.04, 0.01) << p;
  }
}

TEST(CutFilters, ProcessRealisesTheCoefficients) {
  BAX_HC hc = HighCut(0.53, 0.53);
  const double hcExpected = std::abs(Response(hc.Coefficients(), 10000.0, HC_RATE));
  const double hcMeasured =
      MeasuredGain([&hc](double x) { return hc.Process(x); }, 10000.0, HC_RATE, 8820, 88200);
  EXPECT_NEAR(hcMeasured / hcExpected, 1.0, 1e-6);

  BAX_LC lc = LowCut(7.5, 7.5);
  const double lcExpected = std::abs(Response(lc.Coefficients(), 100.0, FS));
  const double lcMeasured =
      MeasuredGain([&lc](double x) { return lc.Process(x); }, 100.0, FS, 44100, 44100);
  EXPECT_NEAR(lcMeasured / lcExpected, 1.0, 1e-6);
}

} // namespace
