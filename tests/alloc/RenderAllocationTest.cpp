// Once a host has set Corvel up, rendering allocates nothing: through every
// binding and road, for calls of one frame up to the announced block (and
// beyond it where LV2 splits a run), in every mode, while the knobs glide
// and once they are at rest, with the host's parameter changes between calls.
#include "AllocationCounter.h"
#include "HostDrivers.h"

#include <cstddef> // before CorvelParams.h, which uses size_t without it

#include "CorvelParams.h"

#include <cmath>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Cases show by name in messages.
void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << c.name;
}

namespace {

constexpr double kSampleRate = 44100.0;
// Every smoother settles bit for bit within about six seconds of its last
// change, whatever the rate.
constexpr int kRestFrames = static_cast<int>(7.0 * kSampleRate);
constexpr int kCallsAtRest = 4;

struct Mode {
  int oversampling;
  int midSide; // 0: mid/side, 1: left/right
  int bypass;
};
constexpr Mode kModes[] = {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 1}};

// Each knob moves to `first` in even modes and back to `second` in odd ones,
// so every mode starts by gliding.
struct KnobMove {
  int idx;
  double first, second;
};
constexpr KnobMove kKnobMoves[] = {{kLowGainL, 14, 6},  {kLowGainR, 3, 17}, {kHighGainL, 16, 9},
                                   {kHighGainR, 5, 12}, {kOutL, 12, 9},     {kOutR, 7, 11},
                                   {kLowpass, 3, 6},    {kHighpass, 2, 5},  {kLowFreq, 4, 1},
                                   {kHighFreq, 6, 2}};

// One pass through every mode: a mode switch, then a knob move before each
// call while the smoothers glide, calls of the longest length until all is at
// rest, and a few more calls at rest. Returns the calls the plug-in refused.
int RenderThroughModes(HostDriver& driver, const RenderCase& c) {
  int refused = 0;
  auto set = [&](int idx, double value) { refused += driver.SetParam(idx, value) ? 0 : 1; };
  auto render = [&](int frames) { refused += driver.Render(frames) ? 0 : 1; };
  for (size_t m = 0; m < std::size(kModes); ++m) {
    set(kOversampling, kModes[m].oversampling);
    set(kMidSide, kModes[m].midSide);
    set(kBypass, kModes[m].bypass);
    for (const KnobMove& move : kKnobMoves) {
      set(move.idx, m % 2 == 0 ? move.first : move.second);
      render(c.frames);
    }
    for (int done = 0; done < kRestFrames; done += c.LongestCall()) {
      render(c.LongestCall());
    }
    for (int k = 0; k < kCallsAtRest; ++k) {
      render(c.frames);
    }
  }
  return refused;
}

class RenderAllocation : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderAllocation, NothingIsAllocatedAfterSetUp) {
  const RenderCase& c = GetParam();
  const auto driver = MakeHostDriver(c, kSampleRate);
  ASSERT_TRUE(driver->SetupError().empty()) << driver->SetupError();
  // The control: creating the instance allocates, and the counter sees it.
  const AllocationCounts creation = driver->CreationCounts();
  EXPECT_GT(creation.replaced, 0);
  if (SanitizerAllocatorCounted()) {
    EXPECT_GT(creation.sanitizerAllocator, 0);
  }

  AllocationWindow window;
  window.ReportFirstAllocation();
  const int refused = RenderThroughModes(*driver, c);
  const double peak = driver->OutputPeak();
  const AllocationCounts rendering = window.Close();

  EXPECT_EQ(rendering.replaced, 0);
  EXPECT_EQ(rendering.sanitizerAllocator, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(std::isfinite(peak) && peak > 0.0) << "the last call rendered " << peak;
  RecordProperty("creation_replaced", static_cast<int>(creation.replaced));
  RecordProperty("creation_sanitizer_allocator", static_cast<int>(creation.sanitizerAllocator));
}

// The standalone effect takes blocks up to the size it was set to; LV2 splits
// runs longer than its block (the host's maximum, or its own default when the
// host announces none); the AudioUnit takes slices up to its maximum.
constexpr RenderCase kCases[] = {
    {"standalone_double_1", Road::kDoubleBuffers, 2, 1, 512, false},
    {"standalone_double_64", Road::kDoubleBuffers, 2, 64, 512, false},
    {"standalone_double_512", Road::kDoubleBuffers, 2, 512, 512, false},
    {"standalone_float_1", Road::kFloatBuffers, 2, 1, 512, false},
    {"standalone_float_64", Road::kFloatBuffers, 2, 64, 512, false},
    {"standalone_float_512", Road::kFloatBuffers, 2, 512, 512, false},
    {"lv2_stereo_1", Road::kControlPorts, 2, 1, 512, false},
    {"lv2_stereo_64", Road::kControlPorts, 2, 64, 512, false},
    {"lv2_stereo_512", Road::kControlPorts, 2, 512, 512, false},
    {"lv2_mono_64", Road::kControlPorts, 1, 64, 512, false},
    {"lv2_stereo_1000_over_256", Road::kControlPorts, 2, 1000, 256, false},
    {"lv2_mono_5000_over_default", Road::kControlPorts, 1, 5000, 0, false},
    {"au_callback_1", Road::kRenderCallback, 2, 1, 512, false},
    {"au_callback_64", Road::kRenderCallback, 2, 64, 512, false},
    {"au_callback_512", Road::kRenderCallback, 2, 512, 512, false},
    {"au_callback_mono_64", Road::kRenderCallback, 1, 64, 512, false},
    {"au_callback_host_bypass_64", Road::kRenderCallback, 2, 64, 512, true},
    {"au_connection_1", Road::kUnitConnection, 2, 1, 512, false},
    {"au_connection_512", Road::kUnitConnection, 2, 512, 512, false},
};

INSTANTIATE_TEST_SUITE_P(Bindings, RenderAllocation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RenderCase>& param) {
                           return std::string(param.param.name);
                         });

} // namespace
