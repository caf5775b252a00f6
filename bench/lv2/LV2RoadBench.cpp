// What the LV2 road costs around the chain: the host's float buffers converted
// to double and back, the control ports compared, the run split into blocks.
// Stereo at 48 kHz, runs of 256 frames, as the peer comparison's host calls it.
//   road      an effect that does nothing, through the whole LV2 road: the
//             road's own cost per frame
//   lv2       Corvel through its LV2 binding, knobs at rest
//   double    the same effect and settings through the double road (no
//             conversions, no ports), the chain's cost at this run length
// lv2 minus double is what the road adds to Corvel; road shows it alone.
#include "Corvel.h"
#include "CorvelIdentity.h"
#include "EffectFactory.h"
#include "IPluginLV2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kRun = 256;

// The LV2 binding around an effect that processes nothing.
class IdleEffect : public IPluginLV2 {
public:
  explicit IdleEffect(IPluginInstanceInfo info)
      : IPluginLV2(info, kNumCorvelParams, "1-1 2-2", 1, "Idle", "", "Bench", 0x10000, 1, 1, 0,
                   false, false, false, 0) {}
  void ProcessDoubleReplacing(double**, double**, int) override {}
};

// A plug-in instance as a host drives it: every port connected, activated.
class Host {
public:
  explicit Host(IPluginLV2* plug)
      : mPlug(plug), mControls(kNumCorvelParams), mIn(2, std::vector<float>(kRun)),
        mOut(2, std::vector<float>(kRun)) {
    for (int i = 0; i < kNumCorvelParams; ++i) {
      mControls[static_cast<size_t>(i)] = static_cast<float>(mPlug->GetParam(i)->Value());
    }
    mControls[kHighpass] = 3.0f;
    mControls[kLowpass] = 5.0f;
    mControls[kLowGainL] = 14.0f;
    mControls[kHighGainR] = 6.0f;
    const LV2PortLayout ports = mPlug->GetPortLayout();
    for (int i = 0; i < kNumCorvelParams; ++i) {
      mPlug->ConnectPort(static_cast<uint32_t>(ports.ControlPort(i)),
                         &mControls[static_cast<size_t>(i)]);
    }
    for (int ch = 0; ch < 2; ++ch) {
      mPlug->ConnectPort(static_cast<uint32_t>(ports.AudioInPort(ch)), mIn[ch].data());
      mPlug->ConnectPort(static_cast<uint32_t>(ports.AudioOutPort(ch)), mOut[ch].data());
      for (int i = 0; i < kRun; ++i) {
        mIn[ch][static_cast<size_t>(i)] = static_cast<float>(0.25 * std::sin(0.05 * i + ch));
      }
    }
    mPlug->Activate();
  }
  ~Host() { mPlug->Deactivate(); }

  void Run() { mPlug->Run(kRun); }
  const float* Output() const { return mOut[0].data(); }

private:
  std::unique_ptr<IPluginLV2> mPlug;
  std::vector<float> mControls;
  std::vector<std::vector<float>> mIn, mOut;
};

IPluginInstanceInfo Info() {
  IPluginInstanceInfo info;
  info.mSampleRate = kRate;
  info.mNChannels = 2;
  return info;
}

void Report(benchmark::State& state) {
  const double frames = static_cast<double>(state.iterations()) * kRun;
  state.counters["per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}

void RunHost(benchmark::State& state, IPluginLV2* plug) {
  if (!plug || !plug->PrepareForHost()) {
    state.SkipWithError("the plug-in could not be prepared");
    return;
  }
  const auto host = std::make_unique<Host>(plug);
  // Long enough for every smoother to come to rest, bit for bit.
  for (int i = 0; i < static_cast<int>(10 * kRate) / kRun; ++i) {
    host->Run();
  }
  for (auto _ : state) {
    host->Run();
    benchmark::DoNotOptimize(host->Output());
    benchmark::ClobberMemory();
  }
  Report(state);
}

void BM_Road(benchmark::State& state) {
  RunHost(state, new IdleEffect(Info()));
}

void BM_Lv2(benchmark::State& state) {
  RunHost(state, MakeEffect(Info()));
}

void BM_Double(benchmark::State& state) {
  auto plug = std::unique_ptr<IPluginLV2>(MakeEffect(Info()));
  if (!plug || !plug->PrepareForHost()) {
    state.SkipWithError("the plug-in could not be prepared");
    return;
  }
  plug->OnParamReset();
  for (auto [idx, value] :
       {std::pair{kHighpass, 3.0}, {kLowpass, 5.0}, {kLowGainL, 14.0}, {kHighGainR, 6.0}}) {
    plug->SetParameterFromHost(idx, value);
  }
  std::vector<double> inL(kRun), inR(kRun), outL(kRun), outR(kRun);
  for (int i = 0; i < kRun; ++i) {
    inL[static_cast<size_t>(i)] = 0.25 * std::sin(0.05 * i);
    inR[static_cast<size_t>(i)] = 0.25 * std::sin(0.05 * i + 1);
  }
  auto process = [&] {
    double* ins[] = {inL.data(), inR.data()};
    double* outs[] = {outL.data(), outR.data()};
    plug->AttachInputBuffers(0, 2, ins, kRun);
    plug->AttachOutputBuffers(0, 2, outs);
    plug->ProcessBuffers(0.0, kRun);
  };
  for (int i = 0; i < static_cast<int>(10 * kRate) / kRun; ++i) {
    process();
  }
  for (auto _ : state) {
    process();
    benchmark::DoNotOptimize(outL.data());
    benchmark::ClobberMemory();
  }
  Report(state);
}

} // namespace

BENCHMARK(BM_Road)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lv2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Double)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
