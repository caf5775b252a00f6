// Whole-chain cost: stereo, blocks of 512 frames at 48 kHz, reported as
// nanoseconds per frame and as a real-time factor (seconds of audio per
// second of processing).
#include "Corvel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum class Knobs { Resting, Moving };

void BM_CorvelChain(benchmark::State& state) {
  const bool oversampling = state.range(0) != 0;
  const bool midSide = state.range(1) != 0;
  const Knobs knobs = state.range(2) != 0 ? Knobs::Moving : Knobs::Resting;

  Corvel plug{IPluginInstanceInfo{}};
  plug.SetSampleRate(kRate);
  plug.SetBlockSize(kBlock);
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  plug.OnParamReset();
  auto set = [&plug](int idx, double v) {
    plug.GetParam(idx)->Set(v);
    plug.OnParamChange(idx);
  };
  set(kOversampling, oversampling ? 1 : 0);
  set(kMidSide, midSide ? 0 : 1);
  set(kHighpass, 3);
  set(kLowpass, 5);
  set(kLowGainL, 14);
  set(kHighGainR, 6);

  std::vector<double> l(kBlock), r(kBlock);
  unsigned x = 1;
  for (int i = 0; i < kBlock; ++i) {
    x = x * 1664525u + 1013904223u;
    l[static_cast<size_t>(i)] = 0.25 * std::sin(0.05 * i) + (x >> 9) * 1e-8;
    r[static_cast<size_t>(i)] = 0.25 * std::cos(0.031 * i);
  }
  std::vector<double> ol(kBlock), orr(kBlock);
  double* ins[] = {l.data(), r.data()};
  double* outs[] = {ol.data(), orr.data()};
  auto process = [&] {
    plug.AttachInputBuffers(0, 2, ins, kBlock);
    plug.AttachOutputBuffers(0, 2, outs);
    plug.ProcessBuffers(0.0, kBlock);
  };
  // Let the smoothers settle before measuring a resting state (5 s).
  for (int i = 0; i < static_cast<int>(5 * kRate) / kBlock; ++i) {
    process();
  }

  int block = 0;
  for (auto _ : state) {
    if (knobs == Knobs::Moving && (++block % 40) == 0) {
      set(kLowGainL, (block / 40) % 2 ? 4 : 16);
      set(kHighpass, (block / 40) % 2 ? 2 : 5);
    }
    process();
    benchmark::DoNotOptimize(ol.data());
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  // Shown as time per frame (e.g. "215ns").
  state.counters["per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}

} // namespace

// Arguments: oversampling, mid/side, moving knobs.
BENCHMARK(BM_CorvelChain)
    ->ArgNames({"os16", "ms", "moving"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
