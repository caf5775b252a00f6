/*
 * Tests PreampShape, a lookup into PREAMP_TABLE in which entry i sits at input i /
 * PREAMP_SHAPE_SCALE, with linear interpolation between entries. Other checks cover odd symmetry
 * and the sign kept for zero and NaN. At and beyond 199 / PREAMP_SHAPE_SCALE, and at infinity, the
 * magnitude holds at a fixed limit. The two- and four-lane PreampShapeLanes forms must equal the
 * scalar in every lane bit for bit.
 */
#include "PreampShape.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Reads a stored float entry widened to double.
double Entry(int i) {
  return static_cast<double>(PREAMP_TABLE[static_cast<std::size_t>(i)]);
}

TEST(PreampShape, ZeroKeepsItsSign) {
  EXPECT_EQ(PreampShape(0.0), 0.0);
  EXPECT_FALSE(std::signbit(PreampShape(0.0)));
  EXPECT_EQ(PreampShape(-0.0), 0.0);
  EXPECT_TRUE(std::signbit(PreampShape(-0.0)));
}

TEST(PreampShape, IsOddSymmetric) {
  for (int i = 0; i < 1200; ++i) {
    // 1.013^1200 is about 5.4 million, so the inputs run from 1e-6 to about 5.4, past the table's
    // limit.
    const double x = 1e-6 * std::pow(1.013, i);
    EXPECT_EQ(PreampShape(-x), -PreampShape(x)) << x;
  }
}

TEST(PreampShape, ReadsEntriesAtTheirPositionsAndInterpolatesBetween) {
  const struct {
    int index;
    float entry; // as stored
  } entries[] = {{1, 0.0041542416f}, {2, 0.008397014f},  {57, 0.23907246f},
                 {100, 0.4192325f},  {101, 0.42343283f}, {198, 0.82913643f}};
  for (const auto& e : entries) {
    // An input of index / scale lands on that entry to within 1e-15, and the stored entry is
    // checked separately.
    EXPECT_NEAR(PreampShape(e.index / PREAMP_SHAPE_SCALE), static_cast<double>(e.entry), 1e-15)
        << "entry " << e.index;
    EXPECT_EQ(Entry(e.index), static_cast<double>(e.entry)) << "entry " << e.index;
  }
  EXPECT_NEAR(PreampShape(1.0 / PREAMP_SHAPE_SCALE), 0.0041542416, 1e-9);
  for (const int i : {0, 1, 2, 99, 100, 150, 198}) {
    // Halfway between two entries the result is their mean, as linear interpolation gives.
    EXPECT_NEAR(PreampShape((i + 0.5) / PREAMP_SHAPE_SCALE), (Entry(i) + Entry(i + 1)) / 2, 1e-15)
        << "between entries " << i << " and " << i + 1;
  }
}

TEST(PreampShape, LimitsBeyondTheLastEntry) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(PreampShape(2.0), 0.8333114385604858);
  EXPECT_EQ(PreampShape(-1.0e9), -0.8333114385604858);
  EXPECT_EQ(PreampShape(199.0 / PREAMP_SHAPE_SCALE), 0.8333114385604858);
  EXPECT_EQ(PreampShape(1e300), 0.8333114385604858);
  EXPECT_EQ(PreampShape(inf), 0.8333114385604858);
  EXPECT_EQ(PreampShape(-inf), -0.8333114385604858);
  // Just below the limit the last segment still interpolates toward it.
  const double below = std::nextafter(199.0 / PREAMP_SHAPE_SCALE, 0.0);
  EXPECT_LE(PreampShape(below), 0.8333114385604858);
  // The result is above entry 198 there, so that input still interpolates rather than clamping.
  EXPECT_GT(PreampShape(below), Entry(198));
}

TEST(PreampShape, NanGivesZeroMagnitudeWithItsSign) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN input gives zero with the NaN's sign, so −NaN gives −0.0.
  EXPECT_EQ(PreampShape(nan), 0.0);
  EXPECT_FALSE(std::signbit(PreampShape(nan)));
  EXPECT_EQ(PreampShape(-nan), 0.0);
  EXPECT_TRUE(std::signbit(PreampShape(-nan)));
}

} // namespace

TEST(PreampShape, TwoAndFourLaneFormsEqualTheScalarInEachLane) {
  const double limit = 199.0 / 142.14300537109375;
  // Special inputs are signed zeros, the limit and the value just below it, infinities, signed
  // NaNs, a subnormal, and more. 200000 random values in [−2, 2) follow, from (u − 0.5) · 4 with u
  // in [0, 1).
  std::vector<double> inputs = {0.0,
                                -0.0,
                                limit,
                                std::nextafter(limit, 0.0),
                                -limit,
                                2.0,
                                -1e9,
                                1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::nan(""),
                                -std::nan(""),
                                1e-310,
                                1.0 / 142.14300537109375};
  unsigned long long s = 3;
  for (int i = 0; i < 200000; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    inputs.push_back((static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5) * 4.0);
  }
  auto expectLanesEqualScalar = [&](auto x, size_t first) {
    const auto y = PreampShapeLanes(x);
    for (int lane = 0; lane < LaneCount<decltype(x)>(); ++lane) {
      const double expected = PreampShape(inputs[first + lane]);
      const double got = y[lane];
      // Comparing bytes makes signed zeros and NaNs match exactly; == would fail for NaN and would
      // accept 0.0 for −0.0.
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof(got)), 0) << inputs[first + lane];
    }
  };
  // Pairs start at index 0 and step by 2, and four-lane groups start at index 1 and step by 4, so
  // group boundaries differ.
  for (size_t i = 0; i + 1 < inputs.size(); i += 2) {
    expectLanesEqualScalar(MakeLanes(inputs[i], inputs[i + 1]), i);
  }
  // Shifted by one, so every special input also meets a different neighbour.
  for (size_t i = 1; i + 3 < inputs.size(); i += 4) {
    expectLanesEqualScalar(Lanes4{inputs[i], inputs[i + 1], inputs[i + 2], inputs[i + 3]}, i);
  }
}
