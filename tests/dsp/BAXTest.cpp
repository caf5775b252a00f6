#include "BAX.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "FilterResponse.h"

namespace {

constexpr double FS = 44100.0;
constexpr double NEUTRAL = 0.095;

// A stage at frequency scale f whose pots have been held at bass and treble until settled.
BAX SettledStage(double f, double bass, double treble) {
  BAX stage;
  stage.Calc(f);
  for (int i = 0; i < 10000; ++i) {
    stage.Process(0.0, bass, treble);
  }
  return stage;
}

struct PotGains {
  double bass;
  double treble;
  double dc;      // N0 / D0
  double nyquist; // N4 / D4
};

TEST(BAX, SettledPotsGiveTheCircuitGainsAtDcAndHalfTheSampleRate) {
  const PotGains cases[] = {
      {0.095, 0.095, 0.09426229508196482, 0.0942422476729552},
      {0.04, 0.095, 0.049180327868850134, 0.0942422476729552},
      {0.188, 0.095, 0.1704918032786861, 0.0942422476729552},
      {0.095, 0.04, 0.09426229508196482, 0.04469273743016753},
      {0.095, 0.188, 0.09426229508196482, 0.16007902430737256},
  };
  for (const PotGains& c : cases) {
    SCOPED_TRACE(testing::Message() << "bass " << c.bass << " treble " << c.treble);
    const BAX stage = SettledStage(1.0, c.bass, c.treble);
    EXPECT_NEAR(stage.SmoothedL(), 1.0 - c.bass, 1e-13);
    EXPECT_NEAR(stage.SmoothedH(), c.treble, 1e-13);

    const BAXPrototype p = BAX::Prototype(stage.SmoothedL(), stage.SmoothedH());
    EXPECT_NEAR(p.N[0] / p.D[0], c.dc, 1e-13);
    EXPECT_NEAR(p.N[4] / p.D[4], c.nyquist, 1e-13);

    // The bilinear transform keeps both gains at any frequency scale (below a few hundred the
    // gain at half the rate drowns in rounding: D4 T^4 is then far below D0).
    for (const double t : {3675.0, 44100.0, 192000.0}) {
      BAX digital = stage;
      digital.Calc(t);
      EXPECT_NEAR(std::abs(Response(digital.Coefficients(), 0.0, FS)), c.dc, 1e-9);
      EXPECT_NEAR(std::abs(Response(digital.Coefficients(), FS / 2, FS)), c.nyquist, 1e-9);
    }
  }
}

TEST(BAX, CalcClampsTheFrequencyScaleToWholeNumbersFromOneTo192000) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double f;
    double t;
  } cases[] = {
      {0.5, 1.0},
      {-3.0, 1.0},
      {0.0, 1.0},
      {1.0, 1.0},
      {3675.9, 3675.0},
      {250000.7, 192000.0},
      {192000.0, 192000.0},
      {191999.99, 191999.0},
      {1e300, 192000.0},
      {inf, 192000.0},
      {-1e300, 1.0},
      {-inf, 1.0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const auto& c : cases) {
    BAX stage;
    stage.Calc(c.f);
    EXPECT_EQ(stage.FrequencyScale(), c.t) << "f = " << c.f;
  }
}

TEST(BAX, PotStepReaches63PercentAfter142Calls) {
  BAX stage = SettledStage(3675.0, 0.04, 0.04);
  const double l0 = stage.SmoothedL();
  const double h0 = stage.SmoothedH();
  int bassCalls = 0;
  int trebleCalls = 0;
  for (int n = 1; n <= 300; ++n) {
    stage.Process(0.0, 0.188, 0.188);
    // The bass value enters inverted: L falls from 0.96 toward 0.812.
    if (bassCalls == 0 && (stage.SmoothedL() - l0) / ((1.0 - 0.188) - l0) >= 0.63) {
      bassCalls = n;
    }
    if (trebleCalls == 0 && (stage.SmoothedH() - h0) / (0.188 - h0) >= 0.63) {
      trebleCalls = n;
    }
  }
  EXPECT_EQ(bassCalls, 142);
  EXPECT_EQ(trebleCalls, 142);
}

struct ShelfPoint {
  double f; // frequency scale handed to Calc
  double bass;
  double treble;
  double hz;
  double db; // relative to bass = treble = 0.095 at the same scale
};

TEST(BAX, ShelfResponsesRelativeToNeutralPots) {
  const ShelfPoint cases[] = {
      // High shelf, "High Freq" step 0 and step 7.
      {3675, 0.095, 0.188, 1000, -0.21},
      {3675, 0.095, 0.188, 10000, 2.62},
      {3675, 0.095, 0.188, 20000, 4.55},
      {3675, 0.095, 0.04, 1000, 0.14},
      {3675, 0.095, 0.04, 10000, -1.41},
      {3675, 0.095, 0.04, 20000, -6.17},
      {44100, 0.095, 0.188, 1000, 2.6},
      {44100, 0.095, 0.188, 10000, 4.58},
      // Low shelf, "Low Freq" step 0 (clamped), step 7 and step 3.
      {441000, 0.188, 0.095, 20, 3.96},
      {441000, 0.188, 0.095, 50, 1.53},
      {441000, 0.188, 0.095, 100, 0.07},
      {6300, 0.188, 0.095, 50, 5.14},
      {6300, 0.188, 0.095, 1000, 2.77},
      {6300, 0.188, 0.095, 5000, -0.23},
      {44100, 0.04, 0.095, 20, -5.51},
      {44100, 0.04, 0.095, 100, -3.56},
      {44100, 0.04, 0.095, 1000, -0.09},
  };
  for (const ShelfPoint& c : cases) {
    const BAX stage = SettledStage(c.f, c.bass, c.treble);
    const BAX neutral = SettledStage(c.f, NEUTRAL, NEUTRAL);
    const double db =
        GainDb(stage.Coefficients(), c.hz, FS) - GainDb(neutral.Coefficients(), c.hz, FS);
    EXPECT_NEAR(db, c.db, 0.005) << "T " << stage.FrequencyScale() << " bass " << c.bass
                                 << " treble " << c.treble << " at " << c.hz << " Hz";
  }
}

TEST(BAX, ProcessRealisesItsCoefficients) {
  for (const double hz : {100.0, 10000.0}) {
    BAX stage = SettledStage(3675.0, 0.188, 0.188);
    const double expected = std::abs(Response(stage.Coefficients(), hz, FS));
    const double measured = MeasuredGain(
        [&stage](double x) { return stage.Process(x, 0.188, 0.188); }, hz, FS, 44100, 44100);
    EXPECT_NEAR(measured / expected, 1.0, 1e-6) << hz << " Hz";
  }
}

TEST(BAX, InterleavedStagesDoNotInteract) {
  // One stage alone, then two stages stepped alternately on different signals: the first must
  // not notice the second (no shared state), as when two channels run side by side.
  auto input = [](int n) { return std::sin(0.1 * n); };
  BAX alone;
  BAX first;
  BAX second;
  for (int n = 0; n < 2000; ++n) {
    alone.Calc(3675.0 + n);
    first.Calc(3675.0 + n);
    second.Calc(192000.0);
    const double expected = alone.Process(input(n), 0.1, 0.15);
    second.Process(1.0 - input(n), 0.04, 0.188);
    EXPECT_EQ(first.Process(input(n), 0.1, 0.15), expected);
  }
}

} // namespace
