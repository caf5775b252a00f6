// The LV2 plug-ins driven through their descriptors, as hosts drive them:
// output independent of the host's block size and features, in-place
// buffers, re-activation, and hostile calls.
#include "CorvelIdentity.h"
#include "LV2TestHost.h"

#include <gtest/gtest.h>
#include <lv2/log/log.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>

namespace {

constexpr double kRate = 48000.0;
constexpr size_t kFrames = 12288;
// The controls change here: a multiple of every block size tried, so every
// host applies the change at the same frame.
constexpr size_t kChangeAt = 8192;

using Controls = std::array<float, LV2TestInstance::kNumControls>;
// Everything away from its default: oversampling on and mid/side, then the
// other way round.
constexpr Controls kBefore = {15, 6, 4, 13, 12, 8, 2, 3, 4, 5, 0, 1, 0};
constexpr Controls kAfter = {3, 17, 16, 9, 7, 14, 5, 1, 6, 2, 0, 0, 1};

struct Variant {
  const char* name;
  const char* uri;
  int nChannels;
};
void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.uri;
}

const Variant kVariants[] = {{"Stereo", CORVEL_LV2_URI_STEREO, 2},
                             {"Mono", CORVEL_LV2_URI_MONO, 1}};

Channels Signal(int nChannels, size_t frames) {
  Channels s(static_cast<size_t>(nChannels), std::vector<float>(frames));
  uint32_t x = 1;
  for (size_t c = 0; c < s.size(); ++c) {
    for (size_t i = 0; i < frames; ++i) {
      x = x * 1664525u + 1013904223u;
      const double noise = static_cast<double>(x >> 8) / 8388608.0 - 1.0;
      const double tone = std::sin(6.283185307179586 * (220.0 + 110.0 * static_cast<double>(c)) *
                                   static_cast<double>(i) / kRate);
      s[c][i] = static_cast<float>(0.4 * tone + 0.1 * noise);
    }
  }
  return s;
}

Channels Silence(int nChannels, size_t frames) {
  return Channels(static_cast<size_t>(nChannels), std::vector<float>(frames, 0.0f));
}

// The index of the first sample whose bits differ, or -1.
long FirstDifference(const Channels& a, const Channels& b) {
  for (size_t c = 0; c < a.size(); ++c) {
    for (size_t i = 0; i < a[c].size(); ++i) {
      if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0) {
        return static_cast<long>(i);
      }
    }
  }
  return -1;
}

class LV2Plugin : public ::testing::TestWithParam<Variant> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LV2Module::Get().Error().empty()) << LV2Module::Get().Error();
    mDescriptor = LV2Module::Get().Find(GetParam().uri);
    ASSERT_NE(mDescriptor, nullptr) << GetParam().uri;
    mIn = Signal(GetParam().nChannels, kFrames);
  }

  // kBefore up to kChangeAt, kAfter from there, blockSize frames per run.
  Channels Render(size_t blockSize, const LV2_Feature* const* features) {
    LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, features);
    Channels out = Silence(GetParam().nChannels, kFrames);
    if (!plug.Ok()) {
      ADD_FAILURE() << "instantiation failed";
      return out;
    }
    plug.SetControls(kBefore);
    plug.Activate();
    plug.Run(mIn, out, 0, kChangeAt, blockSize);
    plug.SetControls(kAfter);
    plug.Run(mIn, out, kChangeAt, kFrames, blockSize);
    return out;
  }

  const LV2_Descriptor* mDescriptor = nullptr;
  Channels mIn;
};

TEST_P(LV2Plugin, OutputDoesNotDependOnBlockSizeOrFeatures) {
  // lv2apply's way: one frame per run, no features.
  const Channels reference = Render(1, HostFeatures::None());
  ASSERT_GT(FirstDifference(reference, mIn), -1) << "the settings must change the sound";
  ASSERT_GT(FirstDifference(reference, Silence(GetParam().nChannels, kFrames)), -1);

  struct Case {
    size_t blockSize;
    int statedMaximum; // 0: no features
  };
  const Case cases[] = {
      {64, 64},     {512, 512},
      {4096, 4096}, {kFrames, 0}, // one run, split by the plug-in into its default block
      {5000, 0},                  // runs longer than that block, not dividing it
      {512, 64},                  // a host running more than the maximum it stated
      {1, 100000},                // a stated maximum beyond the plug-in's largest block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "block " << c.blockSize << ", stated maximum " << c.statedMaximum);
    HostFeatures features(c.statedMaximum);
    const Channels out =
        Render(c.blockSize, c.statedMaximum ? features.List() : HostFeatures::None());
    EXPECT_EQ(FirstDifference(out, reference), -1);
  }
}

TEST_P(LV2Plugin, BypassPassesTheInputThroughUnchanged) {
  LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, HostFeatures::None());
  ASSERT_TRUE(plug.Ok());
  plug.SetControls(kBefore);
  plug.Control(kBypass) = 1.0f;
  plug.Activate();
  Channels out = Silence(GetParam().nChannels, kFrames);
  plug.Run(mIn, out, 0, kFrames, 256);
  EXPECT_EQ(FirstDifference(out, mIn), -1);
}

TEST_P(LV2Plugin, ProcessesInPlace) {
  const Channels separate = Render(256, HostFeatures::None());
  LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, HostFeatures::None());
  ASSERT_TRUE(plug.Ok());
  Channels buffer = mIn;
  plug.SetControls(kBefore);
  plug.Activate();
  plug.Run(buffer, buffer, 0, kChangeAt, 256);
  plug.SetControls(kAfter);
  plug.Run(buffer, buffer, kChangeAt, kFrames, 256);
  EXPECT_EQ(FirstDifference(buffer, separate), -1);
}

// A host re-activating an instance expects it to forget what it heard.
TEST_P(LV2Plugin, ReactivationStartsAfresh) {
  LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, HostFeatures::None());
  ASSERT_TRUE(plug.Ok());
  plug.SetControls(kBefore);
  plug.Activate();
  Channels first = Silence(GetParam().nChannels, kChangeAt);
  plug.Run(mIn, first, 0, kChangeAt, 512);
  plug.Deactivate();
  plug.Activate();
  Channels second = Silence(GetParam().nChannels, kChangeAt);
  plug.Run(mIn, second, 0, kChangeAt, 512);
  EXPECT_EQ(FirstDifference(second, first), -1);
}

// Output gains are set to their limits, then changed between runs.
TEST_P(LV2Plugin, ControlChangesApplyClampedAndNaNIsIgnored) {
  auto render = [&](float leftOut, float rightOut) {
    LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, HostFeatures::None());
    Channels out = Silence(GetParam().nChannels, 4096);
    plug.Control(kOutL) = 20.0f;
    plug.Control(kOutR) = 0.0f;
    plug.Activate();
    plug.Run(mIn, out, 0, 2048, 256);
    plug.Control(kOutL) = leftOut;
    plug.Control(kOutR) = rightOut;
    plug.Run(mIn, out, 2048, 4096, 256);
    return out;
  };
  const Channels limits = render(20.0f, 0.0f);
  EXPECT_GE(FirstDifference(render(10.0f, 10.0f), limits), 2048) << "a change must be heard";
  EXPECT_EQ(FirstDifference(render(99.0f, -5.0f), limits), -1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(FirstDifference(render(nan, nan), limits), -1);
}

// A host that offers a log: what the plug-in wrote there, as error or other.
class LoggingHost {
public:
  LoggingHost() {
    mMap = {this, &LoggingHost::Map};
    mLog = {this, &LoggingHost::Printf, &LoggingHost::VPrintf};
    mMapFeature = {LV2_URID__map, &mMap};
    mLogFeature = {LV2_LOG__log, &mLog};
    mList = {&mMapFeature, &mLogFeature, nullptr};
  }
  LoggingHost(const LoggingHost&) = delete;
  LoggingHost& operator=(const LoggingHost&) = delete;

  const LV2_Feature* const* List() const { return mList.data(); }
  std::string errors;
  std::string others;

private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = static_cast<LoggingHost*>(handle)->mUris;
    const auto it = std::find(uris.begin(), uris.end(), uri);
    if (it != uris.end()) {
      return static_cast<LV2_URID>(it - uris.begin() + 1);
    }
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
  }
  static int VPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args) {
    auto* self = static_cast<LoggingHost*>(handle);
    char text[512];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    (type == Map(self, LV2_LOG__Error) ? self->errors : self->others) += text;
    return n;
  }
  static int Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = VPrintf(handle, type, format, args);
    va_end(args);
    return n;
  }

  std::vector<std::string> mUris;
  LV2_URID_Map mMap{};
  LV2_Log_Log mLog{};
  LV2_Feature mMapFeature{}, mLogFeature{};
  std::array<const LV2_Feature*, 3> mList{};
};

// A host at a rate the circuit model does not run at gets no instance, and
// its log says why.
TEST_P(LV2Plugin, InstantiatesAtTheSupportedRatesOnly) {
  for (double rate : {0.0, -48000.0, std::nan(""), std::numeric_limits<double>::infinity(), 1.0,
                      1000.0, 7999.0, 192001.0, 384000.0}) {
    LV2TestInstance plug(mDescriptor, GetParam().nChannels, rate, HostFeatures::None());
    EXPECT_FALSE(plug.Ok()) << "rate " << rate;
  }
  for (double rate : {8000.0, 192000.0}) {
    LV2TestInstance plug(mDescriptor, GetParam().nChannels, rate, HostFeatures::None());
    EXPECT_TRUE(plug.Ok()) << "rate " << rate;
  }

  LoggingHost refused;
  EXPECT_FALSE(LV2TestInstance(mDescriptor, GetParam().nChannels, 384000.0, refused.List()).Ok());
  EXPECT_EQ(refused.errors,
            "Corvel: 384000 Hz is not a sample rate Corvel runs at (8000 Hz to 192000 Hz)\n");
  EXPECT_EQ(refused.others, "");
  LoggingHost accepted;
  EXPECT_TRUE(LV2TestInstance(mDescriptor, GetParam().nChannels, 44100.0, accepted.List()).Ok());
  EXPECT_EQ(accepted.errors + accepted.others, "");
}

// A NaN or infinite input sample is heard as silence, with the bypass and
// the controls changing around it: the output equals that of zeros there.
TEST_P(LV2Plugin, NonFiniteInputSamplesAreHeardAsSilence) {
  Channels poisoned = mIn, zeros = mIn;
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    size_t frame;
    float value;
  } bad[] = {{100, std::numeric_limits<float>::quiet_NaN()}, {5000, inf}, {9000, -inf}};
  for (const auto& b : bad) {
    poisoned[0][b.frame] = b.value;
    zeros[0][b.frame] = 0.0f;
  }
  auto render = [&](const Channels& in) {
    LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, HostFeatures::None());
    Channels out = Silence(GetParam().nChannels, kFrames);
    plug.SetControls(kBefore);
    plug.Control(kBypass) = 1.0f;
    plug.Activate();
    plug.Run(in, out, 0, 4096, 256);
    plug.Control(kBypass) = 0.0f;
    plug.Run(in, out, 4096, kChangeAt, 256);
    plug.SetControls(kAfter);
    plug.Run(in, out, kChangeAt, kFrames, 256);
    return out;
  };
  const Channels a = render(poisoned);
  for (const auto& channel : a) {
    ASSERT_TRUE(
        std::all_of(channel.begin(), channel.end(), [](float x) { return std::isfinite(x); }));
  }
  EXPECT_EQ(FirstDifference(a, render(zeros)), -1);
}

TEST_P(LV2Plugin, HostileCallsAreSurvived) {

  // A null feature list, which hosts must not pass.
  LV2TestInstance plug(mDescriptor, GetParam().nChannels, kRate, nullptr);
  ASSERT_TRUE(plug.Ok());
  for (uint32_t port : {17u, 99u, UINT32_MAX}) {
    mDescriptor->connect_port(plug.Handle(), port, nullptr);
  }
  EXPECT_EQ(mDescriptor->extension_data("urn:nothing"), nullptr);

  // Before activation: silence.
  Channels out(static_cast<size_t>(GetParam().nChannels), std::vector<float>(512, 1.0f));
  plug.Run(mIn, out, 0, 512, 512);
  EXPECT_EQ(FirstDifference(out, Silence(GetParam().nChannels, 512)), -1);

  // A run of no frames, and an unconnected output, are survived.
  plug.Activate();
  mDescriptor->run(plug.Handle(), 0);
  mDescriptor->connect_port(plug.Handle(), plug.OutPort(0), nullptr);
  mDescriptor->run(plug.Handle(), 512);
}

TEST_P(LV2Plugin, UnconnectedInputsReadSilence) {
  const int n = GetParam().nChannels;
  const Channels zeros = Silence(n, 512);
  Channels fromSilence = Silence(n, 512);
  Channels fromNothing(static_cast<size_t>(n), std::vector<float>(512, 1.0f));
  {
    LV2TestInstance plug(mDescriptor, n, kRate, HostFeatures::None());
    plug.SetControls(kBefore);
    plug.Activate();
    plug.Run(zeros, fromSilence, 0, 512, 512);
  }
  LV2TestInstance plug(mDescriptor, n, kRate, HostFeatures::None());
  plug.SetControls(kBefore);
  plug.Activate();
  for (int ch = 0; ch < n; ++ch) {
    mDescriptor->connect_port(plug.Handle(), plug.InPort(ch), nullptr);
    mDescriptor->connect_port(plug.Handle(), plug.OutPort(ch),
                              fromNothing[static_cast<size_t>(ch)].data());
  }
  mDescriptor->run(plug.Handle(), 512);
  EXPECT_EQ(FirstDifference(fromNothing, fromSilence), -1);
}

INSTANTIATE_TEST_SUITE_P(Both, LV2Plugin, ::testing::ValuesIn(kVariants),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LV2Module, ListsTheStereoAndTheMonoPlugin) {
  ASSERT_TRUE(LV2Module::Get().Error().empty()) << LV2Module::Get().Error();
  EXPECT_NE(LV2Module::Get().Find(CORVEL_LV2_URI_STEREO), nullptr);
  EXPECT_NE(LV2Module::Get().Find(CORVEL_LV2_URI_MONO), nullptr);
}

} // namespace
