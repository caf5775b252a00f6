// The counter itself: every allocating call of this program is seen, once,
// and nothing else is.
#include "AllocationCounter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

namespace {

// Seen from outside, so that no allocation is optimised away.
void* volatile gEscape = nullptr;
template <class T> T* Escape(T* p) {
  gEscape = p;
  return p;
}

struct alignas(64) OverAligned {
  char c;
};

void PosixMemalign() {
  void* p = nullptr;
  if (posix_memalign(&p, 64, 64) == 0) {
    std::free(Escape(p));
  }
}

struct AllocatingCall {
  const char* name;
  void (*run)();
  // False where AddressSanitizer serves the call from its allocator without
  // passing through the replaced functions.
  bool throughReplacedUnderSanitizer;
};

// clang-format off
const AllocatingCall kCalls[] = {
    {"new", [] { delete Escape(new int(1)); }, true},
    {"new[]", [] { delete[] Escape(new int[4]); }, true},
    {"aligned new", [] { delete Escape(new OverAligned); }, true},
    {"nothrow new", [] { delete Escape(new (std::nothrow) int(1)); }, true},
    {"nothrow new[]", [] { delete[] Escape(new (std::nothrow) int[4]); }, true},
    {"aligned nothrow new", [] { delete Escape(new (std::nothrow) OverAligned); }, true},
    {"malloc", [] { std::free(Escape(std::malloc(8))); }, true},
    {"calloc", [] { std::free(Escape(std::calloc(2, 8))); }, true},
    {"realloc", [] { std::free(Escape(std::realloc(nullptr, 8))); }, true},
    {"aligned_alloc", [] { std::free(Escape(std::aligned_alloc(64, 64))); }, true},
    {"posix_memalign", PosixMemalign, true},
    {"strdup", [] { std::free(Escape(strdup("x"))); }, false},
};
// clang-format on

TEST(AllocationCounter, SeesEachAllocatingCallOnce) {
  const bool sanitizer = SanitizerAllocatorCounted();
  for (const AllocatingCall& call : kCalls) {
    AllocationWindow window;
    call.run();
    const AllocationCounts counts = window.Close();
    const long replaced = !sanitizer || call.throughReplacedUnderSanitizer ? 1 : 0;
    EXPECT_EQ(counts.replaced, replaced) << call.name;
    EXPECT_EQ(counts.sanitizerAllocator, sanitizer ? 1 : 0) << call.name;
  }
}

TEST(AllocationCounter, CountsOnlyWhileOpen) {
  AllocationWindow window;
  EXPECT_EQ(window.Close().Total(), 0) << "nothing was allocated";
  gEscape = std::malloc(8);
  std::free(gEscape);
  EXPECT_EQ(window.Counts().Total(), 0) << "counted after Close";
}

} // namespace
