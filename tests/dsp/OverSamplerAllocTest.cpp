// Proves that OverSampler::Process and SetFactor allocate nothing once constructed: every global
// allocation function of this program counts its calls while a window is open.
#include "OverSampler.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>

#include <gtest/gtest.h>

#include "PreampShape.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
void* volatile g_escape = nullptr;

void* CountedAlloc(std::size_t size, std::size_t alignment) {
  if (g_counting.load()) {
    g_allocations.fetch_add(1);
  }
  if (size == 0) {
    size = 1;
  }
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else {
    p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  return p;
}

// Out of line so the compiler does not pair the free here with the replaced operator new seen at
// a call site and warn about a mismatch that is in fact our own matched pair.
[[gnu::noinline]] void Release(void* p) noexcept {
  std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size, 0)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t al) {
  if (void* p = CountedAlloc(size, static_cast<std::size_t>(al))) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return operator new(size, al);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size, 0);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}

namespace {

class AllocationWindow {
public:
  AllocationWindow() {
    g_allocations.store(0);
    g_counting.store(true);
  }
  ~AllocationWindow() { g_counting.store(false); }
  long Count() const { return g_allocations.load(); }
};

TEST(OverSamplerAllocation, CounterSeesAllocations) {
  AllocationWindow window;
  auto* p = new double[4];
  g_escape = p; // seen from outside, so the pair cannot be optimised away
  delete[] p;
  EXPECT_EQ(window.Count(), 1);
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
    allocations = window.Count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
