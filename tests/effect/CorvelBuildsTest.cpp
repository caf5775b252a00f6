// Every fast build of the chain this processor runs, held to the plain reference chain: over each
// render, the RMS of the difference stays within 1e-9 of the output's RMS and no sample is
// further off than 1e-7 of the output's peak. Renders cover settled controls, knobs moving at
// random in every mode, the 16x oversampled preamp and mid/side, at 44.1, 48 and 96 kHz, with
// a level that sweeps the preamp's curve up to its limit.
//
// Each case prints its largest relative differences.
#include "CorvelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Scenario {
  const char* name;
  int oversampling;
  int leftRight;
  bool gliding; // knobs move at random; otherwise they are set once and settled on silence
  double seconds;
};

constexpr Scenario kScenarios[] = {{"settled", 0, 1, false, 0.5},
                                   {"oversampled", 1, 1, false, 0.3},
                                   {"midside", 0, 0, false, 0.5},
                                   {"gliding", 0, 1, true, 1.0},
                                   {"gliding-midside", 0, 0, true, 1.0},
                                   {"gliding-oversampled", 1, 1, true, 0.5},
                                   {"gliding-oversampled-midside", 1, 0, true, 0.5}};
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

// A deterministic stream of numbers, the same for the reference and every build.
class Lcg {
public:
  explicit Lcg(std::uint32_t seed) : mX(seed) {}
  std::uint32_t Next() {
    mX = mX * 1664525u + 1013904223u;
    return mX >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  double Uniform() { return static_cast<double>(Next()) / 16777216.0; }

private:
  std::uint32_t mX;
};

// Noise whose level rises from quiet to beyond the preamp's limit.
Stereo Signal(size_t frames) {
  Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
  Lcg r(7);
  for (size_t i = 0; i < frames; ++i) {
    const double level = 0.02 + 2.6 * static_cast<double>(i) / static_cast<double>(frames);
    s.l[i] = level * (2.0 * r.Uniform() - 1.0);
    s.r[i] = level * (2.0 * r.Uniform() - 1.0);
  }
  return s;
}

void SetKnobs(Corvel& plug) {
  const std::pair<int, int> knobs[] = {
      {kLowGainL, 15}, {kLowGainR, 4}, {kHighGainL, 18}, {kHighGainR, 5}, {kOutL, 13},
      {kOutR, 8},      {kLowpass, 6},  {kHighpass, 4},   {kLowFreq, 2},   {kHighFreq, 5}};
  for (auto [idx, value] : knobs) {
    SetParam(plug, idx, value);
  }
}

// Silence until every control is at rest, in blocks, on both instances alike.
void Settle(Corvel& a, Corvel& b) {
  Stereo silence{std::vector<double>(512), std::vector<double>(512)};
  for (int block = 0; block < 8 * 96000 / 512; ++block) {
    if (a.ControlsAtRest() && b.ControlsAtRest()) {
      return;
    }
    Render(a, silence, 512);
    Render(b, silence, 512);
  }
  FAIL() << "the controls did not come to rest";
}

// The signal through both instances in blocks of varied size; when gliding, a knob is turned
// to a random step at many block starts, so some controls are always on their way.
void RenderBoth(Corvel& a, Corvel& b, const Stereo& in, bool gliding, Stereo& outA, Stereo& outB) {
  outA = {std::vector<double>(in.l.size()), std::vector<double>(in.l.size())};
  outB = outA;
  Lcg r(11);
  constexpr int kKnobs[] = {kLowGainL, kLowGainR, kHighGainL, kHighGainR, kOutL,
                            kOutR,     kLowpass,  kHighpass,  kLowFreq,   kHighFreq};
  for (size_t pos = 0; pos < in.l.size();) {
    const size_t n = std::min<size_t>(1 + static_cast<size_t>(r.Below(700)), in.l.size() - pos);
    if (gliding && r.Below(3) == 0) {
      const int idx = kKnobs[r.Below(10)];
      const int steps =
          idx == kLowpass || idx == kHighpass || idx == kLowFreq || idx == kHighFreq ? 8 : 21;
      const int value = r.Below(steps);
      SetParam(a, idx, value);
      SetParam(b, idx, value);
    }
    const Stereo part{{in.l.begin() + pos, in.l.begin() + pos + n},
                      {in.r.begin() + pos, in.r.begin() + pos + n}};
    const Stereo pa = Render(a, part, static_cast<int>(n));
    const Stereo pb = Render(b, part, static_cast<int>(n));
    std::copy(pa.l.begin(), pa.l.end(), outA.l.begin() + pos);
    std::copy(pa.r.begin(), pa.r.end(), outA.r.begin() + pos);
    std::copy(pb.l.begin(), pb.l.end(), outB.l.begin() + pos);
    std::copy(pb.r.begin(), pb.r.end(), outB.r.begin() + pos);
    pos += n;
  }
}

struct Difference {
  double rms = 0.0;  // RMS of the difference over RMS of the reference
  double peak = 0.0; // largest difference over the reference's peak
};

Difference Compare(const Stereo& reference, const Stereo& fast) {
  double sumRef = 0.0, sumDiff = 0.0, peakRef = 0.0, peakDiff = 0.0;
  for (const auto& [ref, out] :
       {std::pair{&reference.l, &fast.l}, std::pair{&reference.r, &fast.r}}) {
    for (size_t i = 0; i < ref->size(); ++i) {
      const double d = (*out)[i] - (*ref)[i];
      sumRef += (*ref)[i] * (*ref)[i];
      sumDiff += d * d;
      peakRef = std::max(peakRef, std::fabs((*ref)[i]));
      peakDiff = std::max(peakDiff, std::fabs(d));
    }
  }
  return {std::sqrt(sumDiff / sumRef), peakDiff / peakRef};
}

struct Case {
  Scenario scenario;
  double rate;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.scenario.name << " at " << c.rate;
}

class CorvelBuilds : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(CorvelBuilds, StayWithinTheBoundOfTheReferenceChain) {
  const Scenario& sc = GetParam().scenario;
  const double rate = GetParam().rate;
  const Stereo in = Signal(static_cast<size_t>(sc.seconds * rate));
  for (ChainBuild build : {ChainBuild::kBaseline, ChainBuild::kAvx2, ChainBuild::kAvx512}) {
    if (!IsChainBuildSupported(build)) {
      continue;
    }
    auto reference = MakeCorvel(rate, 1024, ChainBuild::kReference);
    auto fast = MakeCorvel(rate, 1024, build);
    ASSERT_EQ(fast->GetChainBuild(), build);
    for (Corvel* plug : {reference.get(), fast.get()}) {
      ::SetParam(*plug, kOversampling, sc.oversampling);
      ::SetParam(*plug, kMidSide, sc.leftRight);
      SetKnobs(*plug);
    }
    if (!sc.gliding) {
      Settle(*reference, *fast);
    }
    Stereo expected, actual;
    RenderBoth(*reference, *fast, in, sc.gliding, expected, actual);
    const Difference d = Compare(expected, actual);
    std::printf("[ difference ] %-28s %6.0f Hz %-8s rms %.2e  peak %.2e\n", sc.name, rate,
                ChainBuildName(build), d.rms, d.peak);
    EXPECT_LE(d.rms, 1e-9) << ChainBuildName(build);
    EXPECT_LE(d.peak, 1e-7) << ChainBuildName(build);
  }
}

INSTANTIATE_TEST_SUITE_P(Renders, CorvelBuilds, ::testing::ValuesIn([] {
                           std::vector<Case> cases;
                           for (const Scenario& sc : kScenarios) {
                             for (double rate : kRates) {
                               cases.push_back({sc, rate});
                             }
                           }
                           return cases;
                         }()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           std::string name = p.param.scenario.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name + "_" + std::to_string(static_cast<int>(p.param.rate));
                         });
