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

} // namespace
