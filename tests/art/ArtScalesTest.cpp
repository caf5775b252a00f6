// The numbers printed around the knobs: formatting, and that they follow
// the effect's own filters in the direction each selector moves them.
#include "ArtScales.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kMinus = "\xE2\x88\x92";

TEST(ArtScales, FormatsFrequenciesToTwoFigures) {
  const struct {
    double hz;
    const char* text;
  } cases[] = {{38.1, "38"},   {12.4, "12"},   {152.5, "150"}, {999.6, "1.0k"},
               {1065, "1.1k"}, {9576, "9.6k"}, {32044, "32k"}, {20586, "21k"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ArtFormatHz(c.hz), c.text) << c.hz;
  }
}

TEST(ArtScales, FormatsDecibelsWithASign) {
  const struct {
    double db;
    bool halves;
    std::string text;
  } cases[] = {{-5.11, false, kMinus + "5"},
               {-0.2, false, "0"},
               {0.0, true, "0"},
               {5.69, false, "+6"},
               {2.5, true, "+2.5"},
               {-2.5, true, kMinus + "2.5"},
               {3.12, true, "+3"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ArtFormatDb(c.db, c.halves), c.text) << c.db;
  }
}

TEST(ArtScales, GainScalesAreCentredAndNumberEveryFifthStep) {
  for (EArtRole role : {EArtRole::kLowGainL, EArtRole::kHighGainR, EArtRole::kOutL}) {
    const ArtScale scale = ArtScaleFor(role);
    ASSERT_EQ(scale.labels.size(), 21u);
    EXPECT_EQ(scale.unit, "dB");
    EXPECT_EQ(scale.labels[10], "0");
    for (std::size_t step = 0; step < 21; ++step) {
      EXPECT_EQ(scale.labels[step].empty(), step % 5 != 0) << step;
    }
  }
  // The output gain moves exactly half a decibel a step.
  const ArtScale out = ArtScaleFor(EArtRole::kOutR);
  EXPECT_EQ(out.labels[0], kMinus + "5");
  EXPECT_EQ(out.labels[5], kMinus + "2.5");
  EXPECT_EQ(out.labels[20], "+5");
  // The shelves cut less than they lift, and the low shelf lifts more.
  EXPECT_LT(-ArtShelfGainDb(EArtRole::kLowGainL, 0), ArtShelfGainDb(EArtRole::kLowGainL, 20));
  EXPECT_GT(ArtShelfGainDb(EArtRole::kLowGainL, 20), ArtShelfGainDb(EArtRole::kHighGainL, 20));
}

TEST(ArtScales, SelectorFrequenciesMoveTheWayTheCircuitsDo) {
  // "Low Freq", "Highpass" rise with the step; "High Freq" and "Lowpass" fall.
  const struct {
    EArtRole role;
    bool rising;
  } cases[] = {{EArtRole::kLowFreq, true},
               {EArtRole::kHighpass, true},
               {EArtRole::kHighFreq, false},
               {EArtRole::kLowpass, false}};
  for (const auto& c : cases) {
    for (int step = 1; step < 8; ++step) {
      const double before = ArtCharacteristicHz(c.role, step - 1);
      const double now = ArtCharacteristicHz(c.role, step);
      EXPECT_EQ(now > before, c.rising) << static_cast<int>(c.role) << " step " << step;
    }
  }
  // The first step of each cut filter leaves the audible band alone; no
  // other step does.
  for (EArtRole role : {EArtRole::kHighpass, EArtRole::kLowpass}) {
    const ArtScale scale = ArtScaleFor(role);
    ASSERT_EQ(scale.labels.size(), 8u);
    EXPECT_EQ(scale.labels[0], "OFF");
    for (std::size_t step = 1; step < 8; ++step) {
      EXPECT_NE(scale.labels[step], "OFF") << step;
    }
  }
  EXPECT_EQ(ArtScaleFor(EArtRole::kHighFreq).labels[7], "920");
}

} // namespace
