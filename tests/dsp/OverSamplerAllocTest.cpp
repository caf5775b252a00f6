// Proves that OverSampler::Process and SetFactor allocate nothing once constructed, with the
// allocation counter the rendering tests use.
#include "OverSampler.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PreampShape.h"

namespace {

void* volatile g_escape = nullptr;

TEST(OverSamplerAllocation, CounterSeesAllocations) {
  // Also proves the counter's replacements are linked into this program.
  AllocationWindow window;
  auto* p = new double[4];
  g_escape = p; // seen from outside, so the pair cannot be optimised away
  delete[] p;
  EXPECT_EQ(window.Close().replaced, 1);
}

TEST(OverSamplerAllocation, ProcessAndFactorChangesAllocateNothing) {
  OverSampler<double> preamp(kNoOverSampling, true, 1);
  OverSampler<double> dry(kNoOverSampling, true, 1);
  const std::function<double(double)> shape = PreampShape;
  double gain = 1.5;
  auto scaled = [&gain](double x) { return PreampShape(gain * x); };

  long allocations = 0;
  double sink = 0.0;
  {
    AllocationWindow window;
    const EFactor factors[] = {kOverSampling16x, kOverSampling2x, kOverSampling4x,
                               kOverSampling8x,  kNoOverSampling, kOverSampling16x};
    for (const EFactor factor : factors) {
      preamp.SetFactor(factor);
      dry.SetFactor(factor);
      for (int n = 0; n < 256; ++n) {
        const double x = 0.001 * (n % 97) - 0.04;
        sink += preamp.Process(x, PreampShape);
        sink += preamp.Process(x, scaled);
        sink += preamp.Process(x, shape);
        sink += dry.Process(x, [](double v) { return v; });
      }
    }
    allocations = window.Close().Total();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
