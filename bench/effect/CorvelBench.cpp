// Whole-chain cost: stereo, blocks of 512 frames at 48 kHz, reported as time
// per frame and as a real-time factor (seconds of audio per second of
// processing), in the states a session goes through:
//   rest     knobs untouched for seconds, so every smoother has settled
//   moving   four knobs alternate between two positions, each at its own pace
//            (0.5 to 1.3 s), so their smoothing never settles
//   midside  rest, in mid/side mode
//   os16     rest, preamp oversampled 16 times
//   silence  rest, zeros in, after 10 s of signal and 60 s of zeros (decaying
//            filter states must not slow it down)
// BM_CorvelChainBuild runs "rest", "moving" and "os16" once per build of the
// chain the processor supports, the plain reference chain first, to show what
// each instruction set buys.
#include "Corvel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum Scenario { kAtRest, kKnobsMoving, kMidSideAtRest, kOversampledAtRest, kSilenceAfterSignal };
constexpr const char* kScenarioNames[] = {"rest", "moving", "midside", "os16", "silence"};

class Session {
public:
  explicit Session(ChainBuild build = WidestSupportedChainBuild())
      : mPlug(IPluginInstanceInfo{}, build), mL(kBlock), mR(kBlock), mOutL(kBlock), mOutR(kBlock) {
    mPlug.SetSampleRate(kRate);
    mPlug.SetBlockSize(kBlock);
    mPlug.SetInputChannelConnections(0, 2, true);
    mPlug.SetOutputChannelConnections(0, 2, true);
    mPlug.OnParamReset();
    Set(kHighpass, 3);
    Set(kLowpass, 5);
    Set(kLowGainL, 14);
    Set(kHighGainR, 6);
    Signal();
  }

  void Set(int idx, double v) { mPlug.SetParameterFromHost(idx, v); }

  // Each knob flips between its two steps every `seconds` of audio.
  void MoveKnobs(int block) {
    struct Knob {
      int idx;
      double low, high, seconds;
    };
    constexpr Knob kKnobs[] = {{kLowGainL, 4, 16, 0.5},
                               {kHighGainR, 3, 17, 0.7},
                               {kLowFreq, 1, 6, 1.1},
                               {kHighpass, 2, 5, 1.3}};
    for (const Knob& k : kKnobs) {
      const int period = static_cast<int>(k.seconds * kRate) / kBlock;
      if (block % period == 0) {
        Set(k.idx, (block / period) % 2 ? k.high : k.low);
      }
    }
  }

  void Signal() {
    unsigned x = 1;
    for (int i = 0; i < kBlock; ++i) {
      x = x * 1664525u + 1013904223u;
      mL[static_cast<size_t>(i)] = 0.25 * std::sin(0.05 * i) + (x >> 9) * 1e-8;
      mR[static_cast<size_t>(i)] = 0.25 * std::cos(0.031 * i);
    }
  }
  void Silence() {
    std::fill(mL.begin(), mL.end(), 0.0);
    std::fill(mR.begin(), mR.end(), 0.0);
  }

  void Process() {
    double* ins[] = {mL.data(), mR.data()};
    double* outs[] = {mOutL.data(), mOutR.data()};
    mPlug.AttachInputBuffers(0, 2, ins, kBlock);
    mPlug.AttachOutputBuffers(0, 2, outs);
    mPlug.ProcessBuffers(0.0, kBlock);
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * kRate) / kBlock; ++i) {
      Process();
    }
  }
  const double* Output() const { return mOutL.data(); }

private:
  Corvel mPlug;
  std::vector<double> mL, mR, mOutL, mOutR;
};

void RunScenario(benchmark::State& state, Scenario scenario, ChainBuild build) {
  // On the heap, where hosts keep their plug-ins (an effect object on this
  // function's stack would sit at a fixed, accidental distance from the
  // chain's own stack frame).
  const auto owned = std::make_unique<Session>(build);
  Session& session = *owned;
  if (scenario == kOversampledAtRest) {
    session.Set(kOversampling, 1);
  }
  if (scenario == kMidSideAtRest) {
    session.Set(kMidSide, 0);
  }
  // Long enough for every smoother to come to rest, bit for bit.
  session.Run(10.0);
  if (scenario == kSilenceAfterSignal) {
    session.Silence();
    session.Run(60.0);
  }

  int block = 0;
  for (auto _ : state) {
    if (scenario == kKnobsMoving) {
      session.MoveKnobs(block++);
    }
    session.Process();
    benchmark::DoNotOptimize(session.Output());
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  // Shown as time per frame (e.g. "35ns").
  state.counters["per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}

void BM_Corvel(benchmark::State& state) {
  const auto scenario = static_cast<Scenario>(state.range(0));
  state.SetLabel(kScenarioNames[scenario]);
  RunScenario(state, scenario, WidestSupportedChainBuild());
}

void BM_CorvelChainBuild(benchmark::State& state) {
  const auto scenario = static_cast<Scenario>(state.range(0));
  const auto build = static_cast<ChainBuild>(state.range(1));
  if (!IsChainBuildSupported(build)) {
    state.SkipWithError("this processor lacks the instruction set of this build");
    return;
  }
  state.SetLabel(std::string(kScenarioNames[scenario]) + " " + ChainBuildName(build));
  RunScenario(state, scenario, build);
}

} // namespace

BENCHMARK(BM_CorvelChainBuild)
    ->ArgsProduct({{kAtRest, kKnobsMoving, kOversampledAtRest},
                   {static_cast<int>(ChainBuild::kReference),
                    static_cast<int>(ChainBuild::kBaseline), static_cast<int>(ChainBuild::kAvx2),
                    static_cast<int>(ChainBuild::kAvx512)}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Corvel)->DenseRange(kAtRest, kSilenceAfterSignal)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
