// Renders whose every output bit is pinned: any change to the chain's
// arithmetic (a reordered sum, a fused multiply-add, a cached coefficient
// that is not exact) changes a digest here. Speed work must leave them alone.
#include "CorvelHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr double kRate = 48000.0;

std::uint64_t Digest(const Stereo& s) {
  std::uint64_t h = 1469598103934665603ull; // FNV-1a over the raw bytes
  for (const std::vector<double>* ch : {&s.l, &s.r}) {
    for (double v : *ch) {
      unsigned char bytes[sizeof(double)];
      std::memcpy(bytes, &v, sizeof(v));
      for (unsigned char b : bytes) {
        h = (h ^ b) * 1099511628211ull;
      }
    }
  }
  return h;
}

struct Scenario {
  const char* name;
  int oversampling;
  int leftRight;
  bool gliding;
  double seconds;
  std::uint64_t digest;
};

// Knobs set at the start; with gliding, four of them alternate every 0.5 s
// so the smoothers never settle.
Stereo RenderScenario(const Scenario& sc) {
  auto plug = MakeCorvel(kRate, 256);
  SetParam(*plug, kOversampling, sc.oversampling);
  SetParam(*plug, kMidSide, sc.leftRight);
  SetParam(*plug, kLowGainL, 15);
  SetParam(*plug, kHighGainR, 5);
  SetParam(*plug, kHighpass, 4);
  SetParam(*plug, kLowpass, 6);
  SetParam(*plug, kOutR, 12);
  const size_t frames = static_cast<size_t>(sc.seconds * kRate);
  Stereo in = Noise(0.6, frames, 11);
  Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
  const size_t step = static_cast<size_t>(kRate / 2);
  for (size_t pos = 0; pos < frames; pos += step) {
    if (sc.gliding) {
      bool odd = (pos / step) % 2;
      SetParam(*plug, kLowGainL, odd ? 3 : 17);
      SetParam(*plug, kHighGainR, odd ? 16 : 2);
      SetParam(*plug, kLowFreq, odd ? 1 : 6);
      SetParam(*plug, kHighpass, odd ? 2 : 5);
    }
    size_t n = std::min(step, frames - pos);
    Stereo part{std::vector<double>(in.l.begin() + pos, in.l.begin() + pos + n),
                std::vector<double>(in.r.begin() + pos, in.r.begin() + pos + n)};
    Stereo o = Render(*plug, part, 256);
    std::copy(o.l.begin(), o.l.end(), out.l.begin() + pos);
    std::copy(o.r.begin(), o.r.end(), out.r.begin() + pos);
  }
  return out;
}

void PrintTo(const Scenario& sc, std::ostream* os) {
  *os << sc.name;
}

class CorvelGolden : public ::testing::TestWithParam<Scenario> {};

} // namespace

TEST_P(CorvelGolden, OutputBitsAreUnchanged) {
  const Scenario& sc = GetParam();
  // Every build of the chain this processor can run (other processors run
  // the narrower ones) gives the same bits.
  using Build = Corvel::ChainBuild;
  for (Build build : {Build::kBaseline, Build::kAvx2, Build::kAvx512}) {
    if (build > Corvel::WidestSupportedChainBuild()) {
      break;
    }
    Corvel::LimitChainBuild(build);
    EXPECT_EQ(Digest(RenderScenario(sc)), sc.digest)
        << sc.name << ", chain build " << static_cast<int>(build);
  }
  Corvel::LimitChainBuild(Build::kAvx512);
}

INSTANTIATE_TEST_SUITE_P(
    Renders, CorvelGolden,
    ::testing::Values(Scenario{"settled", 0, 1, false, 6.0, 0xb533680dec3641ffull},
                      Scenario{"gliding", 0, 1, true, 4.0, 0x94b83b05ff78d609ull},
                      Scenario{"oversampled", 1, 1, false, 2.0, 0x4b409a3fd76a1003ull},
                      Scenario{"midside", 0, 0, true, 3.0, 0x5a5ac3d59d61f03dull}),
    [](const ::testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });
