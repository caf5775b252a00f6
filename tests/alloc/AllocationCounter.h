// Counts heap allocations made anywhere in this process, including inside
// plug-in modules it loads with dlopen, while a window is open.
//
// Two independent counters:
// - replaced: this program replaces every form of operator new and
//   malloc, calloc, realloc, aligned_alloc and posix_memalign; a module's
//   calls bind to these definitions too, because the executable comes first
//   in the process's symbol lookup.
// - sanitizer allocator: in the sanitized build, a hook that AddressSanitizer
//   calls for every block its allocator hands out. It also sees allocations
//   that never pass through the replaced functions: the sanitizer's own
//   interceptors (strdup, for one) allocate from its allocator directly.
//   Without AddressSanitizer it stays at zero.
// Counting is process-wide, whatever the thread; nothing in counting
// allocates.
#pragma once

struct AllocationCounts {
  long replaced = 0;
  long sanitizerAllocator = 0;
  long Total() const { return replaced + sanitizerAllocator; }
};

// True when the sanitizer allocator's hook is installed and counting.
bool SanitizerAllocatorCounted();

// Opens counting on construction (from zero) and closes it on Close or
// destruction. Windows do not nest.
class AllocationWindow {
public:
  AllocationWindow();
  ~AllocationWindow();
  AllocationWindow(const AllocationWindow&) = delete;
  AllocationWindow& operator=(const AllocationWindow&) = delete;

  // Stops counting; the counts stay as they were.
  AllocationCounts Close();
  AllocationCounts Counts() const;

  // Under AddressSanitizer, prints the call stack of the first allocation
  // this window counts, so a failing case shows where it allocated.
  void ReportFirstAllocation();
};
