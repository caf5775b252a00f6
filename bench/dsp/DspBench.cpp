// Per-sample cost of the DSP stages. Every figure is reported as time per sample ("ns/sample"
// counter, shown with an SI prefix), over blocks of varying input.
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "BAX.h"
#include "BAX_HC.h"
#include "BAX_LC.h"
#include "OverSampler.h"
#include "PreampShape.h"

namespace {

// Samples per block. It sizes every input vector and is the per-iteration sample count in
// ReportPerSample, so changing it changes both together.
constexpr int BLOCK = 512;

// Noise in [-1, 1), the same every run.
std::vector<double> Noise(int n, double scale) {
  std::vector<double> v(static_cast<std::size_t>(n));
  // A fixed seed, so every run and every benchmark gets the same noise sequence.
  unsigned state = 2463534242u;
  for (double& x : v) {
    // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the overflow is well
    // defined.
    state = state * 1664525u + 1013904223u;
    // state >> 8 keeps 24 bits, in [0, 2^24). Dividing by 2^23 gives [0, 2), and subtracting 1
    // gives [-1, 1) before scaling. For example, a top value of 2^23 maps to 0.
    x = scale * (static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0);
  }
  return v;
}

// A frequency argument that moves like a smoothed control value, so Calc sees changing input.
std::vector<double> Glide(int n, double from, double to) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // (to - from) is a double, so the product is not integer-divided. The ramp starts at from and
    // stops one step short of to: for 3675 to 4410 over 512 samples the step is about 1.436.
    v[static_cast<std::size_t>(i)] = from + (to - from) * i / n;
  }
  return v;
}

void ReportPerSample(benchmark::State& state) {
  // Makes the items/s figure count samples rather than blocks.
  state.SetItemsProcessed(state.iterations() * BLOCK);
  // kIsIterationInvariantRate multiplies BLOCK by the iteration count and divides by elapsed time,
  // giving samples per second. kInvert turns that into seconds per sample.
  state.counters["ns/sample"] = benchmark::Counter(
      BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BAX(benchmark::State& state) {
  const std::vector<double> x = Noise(BLOCK, 0.5);
  const std::vector<double> f = Glide(BLOCK, 3675.0, 4410.0);
  BAX stage;
  for (auto _ : state) {
    for (int i = 0; i < BLOCK; ++i) {
      // Calc runs before every Process, so each measured sample includes recomputing the stage
      // from a changed frequency.
      stage.Calc(f[static_cast<std::size_t>(i)]);
      benchmark::DoNotOptimize(stage.Process(x[static_cast<std::size_t>(i)], 0.095, 0.148));
    }
  }
  ReportPerSample(state);
}
BENCHMARK(BM_BAX);

void BM_BAX_LC(benchmark::State& state) {
  const std::vector<double> x = Noise(BLOCK, 0.5);
  const std::vector<double> p = Glide(BLOCK, 7.5, 10.0);
  BAX_LC filter;
  for (auto _ : state) {
    for (int i = 0; i < BLOCK; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // Both Calc arguments follow the glide and change on every sample.
      filter.Calc(1764.0, p[k], p[k] + 1e-3);
      benchmark::DoNotOptimize(filter.Process(x[k]));
    }
  }
  ReportPerSample(state);
}
BENCHMARK(BM_BAX_LC);

void BM_BAX_HC(benchmark::State& state) {
  const std::vector<double> x = Noise(BLOCK, 0.5);
  const std::vector<double> p = Glide(BLOCK, 0.48, 0.53);
  BAX_HC filter;
  for (auto _ : state) {
    for (int i = 0; i < BLOCK; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      filter.Calc(1764.0, p[k], p[k] + 1e-4);
      benchmark::DoNotOptimize(filter.Process(x[k]));
    }
  }
  ReportPerSample(state);
}
BENCHMARK(BM_BAX_HC);

void BM_PreampShape(benchmark::State& state) {
  // A scale of 2.0 feeds inputs in [-2, 2), beyond unit range.
  const std::vector<double> x = Noise(BLOCK, 2.0);
  for (auto _ : state) {
    for (const double v : x) {
      benchmark::DoNotOptimize(PreampShape(v));
    }
  }
  ReportPerSample(state);
}
BENCHMARK(BM_PreampShape);

// Argument: the oversampling factor (0 = ratio 1, 1 = ratio 2, 4 = ratio 16).
template <typename F> void RunOverSampler(benchmark::State& state, F&& function) {
  const std::vector<double> x = Noise(BLOCK, 1.5);
  // The argument becomes the factor: Arg 0, 1 and 4 select ratios 1, 2 and 16.
  OverSampler<double> os(static_cast<EFactor>(state.range(0)), true, 1);
  for (auto _ : state) {
    for (const double v : x) {
      benchmark::DoNotOptimize(os.Process(v, function));
    }
  }
  // The label is taken from the oversampler itself, so it shows the ratio actually used.
  state.SetLabel("ratio " + std::to_string(os.Ratio()));
  ReportPerSample(state);
}

void BM_OverSampler_Identity(benchmark::State& state) {
  // The identity function isolates the oversampler's own up- and down-sampling cost.
  RunOverSampler(state, [](double v) { return v; });
}
BENCHMARK(BM_OverSampler_Identity)->Arg(0)->Arg(1)->Arg(4);

void BM_OverSampler_PreampShape(benchmark::State& state) {
  RunOverSampler(state, [](double v) { return PreampShape(v); });
}
BENCHMARK(BM_OverSampler_PreampShape)->Arg(0)->Arg(1)->Arg(4);

// The type-erased form, for comparison: one indirect call per sub-sample.
void BM_OverSampler_PreampShapeStdFunction(benchmark::State& state) {
  // Passed as an lvalue, F deduces to a reference to this std::function, so every sub-sample goes
  // through its indirect call.
  const std::function<double(double)> shape = PreampShape;
  RunOverSampler(state, shape);
}
// Ratio 1 is left out for this form.
BENCHMARK(BM_OverSampler_PreampShapeStdFunction)->Arg(1)->Arg(4);

} // namespace

BENCHMARK_MAIN();
