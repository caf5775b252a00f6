/*
 * Checks the two cut filters through their coefficients. BAX_HC runs as a low-pass at twice the
 * sample rate, and BAX_LC as a high-pass at the base rate. Response and GainDb evaluate those
 * coefficients for fixed gains at DC or half the rate, the zeros at the other end, and dB values
 * at selector steps. MeasuredGain then feeds Process a sine and confirms that the running filter
 * delivers the gain its coefficients predict. Each filter comes from a single Calc call in HighCut
 * or LowCut, so no earlier state affects it.
 */
#include <cmath>
#include <complex>
#include <functional>

#include <gtest/gtest.h>

#include "BAX_HC.h"
#include "BAX_LC.h"
#include "FilterResponse.h"

namespace {

constexpr double FS = 44100.0;
// 44100 / 25 gives 1764.
constexpr double W = FS / 25.0;      // the frequency scale both filters are given
constexpr double HC_RATE = 2.0 * FS; // the low-pass runs inside a two-times oversampler

// p and q are the two gang values; w defaults to the shared scale W.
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
    // At half the rate the response magnitude must be under 1e-12 for every case, including the p
    // = q = 0 case.
    EXPECT_LT(std::abs(Response(k, HC_RATE / 2, HC_RATE)), 1e-12);
  }
}

TEST(CutFilters, ResponseAtSelectorSteps) {
  // Each filter at its own rate: the low-pass inside its two-times oversampler.
  const auto highCut = [](double gang) {
    const IIRCoefficients<3> k = HighCut(gang, gang).Coefficients();
    return [k](double hz) { return GainDb(k, hz, HC_RATE); };
  };
  const auto lowCut = [](double gang) {
    const IIRCoefficients<4> k = LowCut(gang, gang).Coefficients();
    return [k](double hz) { return GainDb(k, hz, FS); };
  };
  const struct {
    const char* step;
    // The std::function lets closures over three- and four-term coefficients share one table.
    std::function<double(double)> gainDb;
    double hz, expectedDb, tolerance;
  } points[] = {
      {"low-pass step 7", highCut(0.53), 10000.0, -1.02, 0.005},
      {"low-pass step 7", highCut(0.53), 20000.0, -11.49, 0.005},
      {"low-pass step 7", highCut(0.53), 12600.0, -3.0, 0.1},
      {"high-pass step 7", lowCut(7.5), 20.0, -26.34, 0.005},
      {"high-pass step 7", lowCut(7.5), 100.0, -0.6, 0.005},
  };
  for (const auto& p : points) {
    EXPECT_NEAR(p.gainDb(p.hz), p.expectedDb, p.tolerance) << p.step << " at " << p.hz << " Hz";
  }

  // Step 0 of each is close to flat across the band it passes (the low-pass
  // 0.0111 dB at 20 kHz).
  const struct {
    const char* step;
    std::function<double(double)> gainDb;
    double upToHz, maxDeviationDb;
  } flat[] = {
      {"low-pass step 0", highCut(0.01), 20000.0, 0.0112},
      {"high-pass step 0", lowCut(250.0), 10000.0, 0.2},
  };
  for (const auto& f : flat) {
    // The passband is sampled every 10 Hz from 10 Hz up to the limit, and every point must stay
    // within the bound in either direction.
    for (double hz = 10.0; hz <= f.upToHz; hz += 10.0) {
      EXPECT_LT(std::abs(f.gainDb(hz)), f.maxDeviationDb) << f.step << " at " << hz << " Hz";
    }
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
