#include "ParamSmoother.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

TEST(ParamSmoother, FreshSmootherPassesTheTargetThrough) {
  ParamSmoother s;
  EXPECT_EQ(s.Step(0.25), 0.25);
  EXPECT_EQ(s.Step(-3.0), -3.0);
  EXPECT_EQ(s.state, -3.0);
}

TEST(ParamSmoother, OnePoleStepResponse) {
  // 1 Hz corner at 44100 Hz: a step reaches 1 - 1/e after one time constant, fs / (2 pi) steps.
  const double e = std::exp(-2.0 * std::numbers::pi / 44100.0);
  ParamSmoother s{1.0 - e, e, 0.0};
  const int steps = static_cast<int>(std::lround(44100.0 / (2.0 * std::numbers::pi)));
  double y = 0.0;
  for (int n = 0; n < steps; ++n) {
    y = s.Step(1.0);
  }
  EXPECT_NEAR(y, 1.0 - std::exp(-1.0), 1e-4);
  EXPECT_EQ(s.state, y);
}

TEST(ParamSmoother, GlideInRunsMatchesStepAllTheWayToRest) {
  const double e = std::exp(-2.0 * std::numbers::pi / 48000.0);
  ParamSmoother stepped{1.0 - e, e, 0.0};
  ParamSmoother glided = stepped;
  bool cameToRest = false;
  // Runs of 256 steps, each checked first, over ten seconds: the smoother
  // settles bit for bit well before the end.
  for (int run = 0; run < 48000 * 10 / 256; ++run) {
    glided.CheckSettled(0.7);
    cameToRest = cameToRest || glided.settledForRun;
    for (int n = 0; n < 256; ++n) {
      ASSERT_EQ(glided.Glide(0.7), stepped.Step(0.7)) << run << " " << n;
    }
  }
  EXPECT_TRUE(cameToRest);
  EXPECT_TRUE(glided.IsSettled(0.7));
}

} // namespace
