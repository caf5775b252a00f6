#include "CorvelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

double GainDb(Corvel& plug, double freq, double seconds = 3.0) {
  const size_t frames = static_cast<size_t>(seconds * kRate);
  Stereo out = Render(plug, Sine(freq, 0.001, kRate, frames), 512);
  // Measure over the last half second, a whole number of cycles or near it.
  return 20.0 * std::log10(AmplitudeAt(out.l, freq, kRate, static_cast<size_t>(kRate / 2)) / 0.001);
}

struct Mode {
  int bypass, oversampling, leftRight;
};
constexpr Mode kModes[] = {{0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}};

// Every build this processor runs, the plain reference included.
std::vector<ChainBuild> RunnableBuilds() {
  std::vector<ChainBuild> builds;
  for (ChainBuild b :
       {ChainBuild::kReference, ChainBuild::kBaseline, ChainBuild::kAvx2, ChainBuild::kAvx512}) {
    if (IsChainBuildSupported(b)) {
      builds.push_back(b);
    }
  }
  return builds;
}

void SetMode(Corvel& plug, const Mode& m) {
  SetParam(plug, kBypass, m.bypass);
  SetParam(plug, kOversampling, m.oversampling);
  SetParam(plug, kMidSide, m.leftRight);
}

} // namespace

TEST(CorvelChain, DefaultsGiveTheCircuitResponse) {
  struct Case {
    double freq, db;
  } cases[] = {{100.0, 0.14}, {1000.0, 0.38}, {10000.0, 0.05}};
  for (const Case& c : cases) {
    auto plug = MakeCorvel(kRate);
    EXPECT_NEAR(GainDb(*plug, c.freq), c.db, 0.005) << c.freq << " Hz";
  }
}

TEST(CorvelChain, SilenceStaysSilentInEveryMode) {
  for (const Mode& m : kModes) {
    auto plug = MakeCorvel(kRate);
    SetMode(*plug, m);
    Stereo zeros{std::vector<double>(4096), std::vector<double>(4096)};
    Stereo out = Render(*plug, zeros, 512);
    for (size_t i = 0; i < out.l.size(); ++i) {
      ASSERT_EQ(out.l[i], 0.0) << "mode " << m.bypass << m.oversampling << m.leftRight;
      ASSERT_EQ(out.r[i], 0.0);
    }
  }
}

TEST(CorvelChain, BypassCopiesTheInputExactly) {
  auto plug = MakeCorvel(kRate);
  SetParam(*plug, kBypass, 1);
  Stereo in = Noise(0.9, 3000);
  Stereo out = Render(*plug, in, 512);
  EXPECT_EQ(out.l, in.l);
  EXPECT_EQ(out.r, in.r);
}

TEST(CorvelChain, OutputDoesNotDependOnBlockSizeOrAliasing) {
  for (ChainBuild build : RunnableBuilds()) {
    for (const Mode& m : kModes) {
      SCOPED_TRACE(::testing::Message() << ChainBuildName(build) << " mode " << m.bypass
                                        << m.oversampling << m.leftRight);
      Stereo in = Noise(0.5, 2048);
      Stereo reference;
      for (int block : {512, 37, 1}) {
        auto plug = MakeCorvel(kRate, 512, build);
        SetMode(*plug, m);
        Stereo out = Render(*plug, in, block);
        if (reference.l.empty()) {
          reference = out;
        } else {
          ASSERT_EQ(out.l, reference.l) << "block " << block;
          ASSERT_EQ(out.r, reference.r) << "block " << block;
        }
      }
      // In place: the output buffers are the input buffers.
      auto plug = MakeCorvel(kRate, 512, build);
      SetMode(*plug, m);
      Stereo buf = in;
      for (size_t pos = 0; pos < buf.l.size(); pos += 512) {
        double* io[] = {buf.l.data() + pos, buf.r.data() + pos};
        plug->AttachInputBuffers(0, 2, io, 512);
        plug->AttachOutputBuffers(0, 2, io);
        plug->ProcessBuffers(0.0, 512);
      }
      EXPECT_EQ(buf.l, reference.l);
      EXPECT_EQ(buf.r, reference.r);
    }
  }
}

TEST(CorvelChain, MidSideEqualsLeftRightWithEqualSettingsOnceSettled) {
  // During the first glide the two lanes' cut filters see different smoother
  // steps, so compare only after the smoothers have settled.
  const size_t settle = static_cast<size_t>(2.5 * kRate);
  Stereo in = Noise(0.3, settle + 4096, 7);
  in.r = in.l; // identical left and right
  auto lr = MakeCorvel(kRate);
  auto ms = MakeCorvel(kRate);
  SetParam(*ms, kMidSide, 0);
  for (Corvel* p : {lr.get(), ms.get()}) {
    SetParam(*p, kLowGainL, 16);
    SetParam(*p, kLowGainR, 16);
    SetParam(*p, kHighGainL, 4);
    SetParam(*p, kHighGainR, 4);
  }
  Stereo a = Render(*lr, in, 512);
  Stereo b = Render(*ms, in, 512);
  for (size_t i = settle; i < in.l.size(); ++i) {
    ASSERT_NEAR(a.l[i], b.l[i], 1e-9) << i;
    ASSERT_NEAR(b.l[i], b.r[i], 1e-9) << i; // only the residue of the first glide in the side lane
  }
}

// A NaN or infinite input sample is heard as silence in every mode, also
// when the bypass switches and a knob moves around it: the render equals the
// render with zeros there, bit for bit.
TEST(CorvelChain, NonFiniteInputSamplesAreHeardAsSilence) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    size_t frame;
    bool right;
    double value;
  } bad[] = {{700, false, std::nan("")}, {701, true, inf}, {1500, false, -inf}, {3001, true, inf}};
  for (ChainBuild build : RunnableBuilds()) {
    for (const Mode& m : kModes) {
      SCOPED_TRACE(::testing::Message() << ChainBuildName(build) << " mode " << m.bypass
                                        << m.oversampling << m.leftRight);
      Stereo zeros = Noise(0.5, 4096, 9);
      Stereo poisoned = zeros;
      for (const auto& b : bad) {
        (b.right ? zeros.r : zeros.l)[b.frame] = 0.0;
        (b.right ? poisoned.r : poisoned.l)[b.frame] = b.value;
      }
      auto render = [&](const Stereo& in) {
        auto plug = MakeCorvel(kRate, 512, build);
        SetMode(*plug, m);
        Stereo first{{in.l.begin(), in.l.begin() + 2048}, {in.r.begin(), in.r.begin() + 2048}};
        Stereo second{{in.l.begin() + 2048, in.l.end()}, {in.r.begin() + 2048, in.r.end()}};
        Stereo out = Render(*plug, first, 512);
        SetParam(*plug, kBypass, 1 - m.bypass);
        SetParam(*plug, kLowGainL, 17);
        Stereo rest = Render(*plug, second, 300);
        out.l.insert(out.l.end(), rest.l.begin(), rest.l.end());
        out.r.insert(out.r.end(), rest.r.begin(), rest.r.end());
        return out;
      };
      const Stereo a = render(poisoned);
      const Stereo b = render(zeros);
      ASSERT_TRUE(std::all_of(a.l.begin(), a.l.end(), [](double x) { return std::isfinite(x); }));
      ASSERT_TRUE(std::all_of(a.r.begin(), a.r.end(), [](double x) { return std::isfinite(x); }));
      EXPECT_EQ(std::memcmp(a.l.data(), b.l.data(), a.l.size() * sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(a.r.data(), b.r.data(), a.r.size() * sizeof(double)), 0);
    }
  }
}

// An input so large that the filters overflow: the block's output holds no
// NaN or infinity, and the chain starts afresh from the next block, so the
// same signal without it is heard again once the restart has rung out.
TEST(CorvelChain, AChainThatOverflowsRecoversByItself) {
  for (ChainBuild build : RunnableBuilds()) {
    for (const Mode& m : kModes) {
      SCOPED_TRACE(::testing::Message() << ChainBuildName(build) << " mode " << m.bypass
                                        << m.oversampling << m.leftRight);
      const size_t frames = static_cast<size_t>(1.5 * kRate);
      Stereo clean = Noise(0.5, frames, 4);
      Stereo absurd = clean;
      for (size_t i = 1000; i < 1010; ++i) {
        absurd.l[i] = 1e300;
        absurd.r[i] = -1.7e308;
      }
      auto plug = MakeCorvel(kRate, 512, build);
      auto reference = MakeCorvel(kRate, 512, build);
      SetMode(*plug, m);
      SetMode(*reference, m);
      const Stereo out = Render(*plug, absurd, 512);
      const Stereo expected = Render(*reference, clean, 512);
      for (size_t i = 0; i < frames; ++i) {
        ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
      }
      for (size_t i = frames - 4096; i < frames; ++i) {
        ASSERT_NEAR(out.l[i], expected.l[i], 1e-6) << i;
        ASSERT_NEAR(out.r[i], expected.r[i], 1e-6) << i;
      }
    }
  }
}

TEST(CorvelChain, RunsAtTheRatesOfTheCircuitModelOnly) {
  Corvel plug{IPluginInstanceInfo{}};
  const struct {
    double rate;
    bool supported;
  } cases[] = {{8000.0, true},
               {44100.0, true},
               {192000.0, true},
               {7999.99, false},
               {1.0, false},
               {0.0, false},
               {-48000.0, false},
               {192000.5, false},
               {384000.0, false},
               {std::nan(""), false},
               {std::numeric_limits<double>::infinity(), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(plug.IsSampleRateSupported(c.rate), c.supported) << c.rate;
  }
}

TEST(CorvelChain, ZeroFramesTouchesNoBuffer) {
  auto plug = MakeCorvel(kRate);
  double l[4] = {1, 2, 3, 4}, r[4] = {5, 6, 7, 8};
  double* io[] = {l, r};
  plug->ProcessDoubleReplacing(io, io, 0);
  plug->ProcessDoubleReplacing(io, io, -3);
  EXPECT_EQ(l[3], 4.0);
  EXPECT_EQ(r[0], 5.0);
}

TEST(CorvelChain, ResetKeepsEveryState) {
  Stereo in = Noise(0.4, 6000, 3);
  auto plain = MakeCorvel(kRate);
  auto reset = MakeCorvel(kRate);
  Stereo a = Render(*plain, in, 500);
  Stereo first{std::vector<double>(in.l.begin(), in.l.begin() + 3000),
               std::vector<double>(in.r.begin(), in.r.begin() + 3000)};
  Stereo second{std::vector<double>(in.l.begin() + 3000, in.l.end()),
                std::vector<double>(in.r.begin() + 3000, in.r.end())};
  Stereo b1 = Render(*reset, first, 500);
  reset->Reset();
  Stereo b2 = Render(*reset, second, 500);
  EXPECT_TRUE(std::equal(b2.l.begin(), b2.l.end(), a.l.begin() + 3000));
}

TEST(CorvelChain, OversampledSaturationKeepsTheSmallSignalGain) {
  // Quiet signals see the same gain with and without oversampling; loud ones
  // saturate differently because the shaper runs on sixteen sub-samples.
  auto off = MakeCorvel(kRate);
  auto on = MakeCorvel(kRate);
  SetParam(*on, kOversampling, 1);
  EXPECT_NEAR(GainDb(*on, 1000.0, 2.0), GainDb(*off, 1000.0, 2.0), 0.01);

  Stereo loud = Sine(3000.0, 2.0, kRate, 8192);
  Stereo a = Render(*off, loud, 512);
  Stereo b = Render(*on, loud, 512);
  double diff = 0.0;
  for (size_t i = 4096; i < a.l.size(); ++i) {
    diff = std::max(diff, std::fabs(a.l[i] - b.l[i]));
  }
  EXPECT_GT(diff, 1e-3);
}

TEST(CorvelChain, SilenceAfterSignalDecaysWithoutSubnormals) {
  // Through the float road a host uses: decaying filter states must reach
  // neither the double chain nor the host's buffers as subnormal numbers.
  auto plug = MakeCorvel(48000.0, 512);
  Stereo noise = Noise(0.5, 48000, 5);
  std::vector<float> inL(512), inR(512), outL(512), outR(512);
  size_t subnormals = 0;
  size_t nonZeroTail = 0;
  for (int block = 0; block < 40 * 48000 / 512; ++block) {
    for (size_t i = 0; i < 512; ++i) {
      size_t pos = static_cast<size_t>(block) * 512 + i;
      inL[i] = pos < noise.l.size() ? static_cast<float>(noise.l[pos]) : 0.0f;
      inR[i] = pos < noise.r.size() ? static_cast<float>(noise.r[pos]) : 0.0f;
    }
    float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    Core_MutexLock lock(plug->GetMutex());
    plug->AttachInputBuffers(0, 2, ins, 512);
    plug->AttachOutputBuffers(0, 2, outs);
    plug->ProcessBuffers(0.0f, 512);
    for (size_t i = 0; i < 512; ++i) {
      subnormals += std::fpclassify(outL[i]) == FP_SUBNORMAL;
      subnormals += std::fpclassify(outR[i]) == FP_SUBNORMAL;
    }
    nonZeroTail = outL[511] != 0.0f ? static_cast<size_t>(block) : nonZeroTail;
  }
  EXPECT_EQ(subnormals, 0u);
  // The tail rang on for seconds of silence, down through the range where
  // subnormals appear when nothing flushes them.
  EXPECT_GT(nonZeroTail, 6u * 48000 / 512);
}
