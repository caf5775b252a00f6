// The replaced allocation functions and the sanitizer allocator's hook.
//
// The C functions forward to the next definition in the lookup order, found
// with dlsym(RTLD_NEXT): AddressSanitizer's in the sanitized build (so it
// still checks every block), the C library's otherwise.
//
// Under AddressSanitizer the dynamic loader calls malloc while the sanitizer
// is still setting itself up, before its shadow memory exists. Everything
// reached from the replaced functions is therefore built without sanitizer
// instrumentation, and touches its globals only through the atomic builtins
// (the std::atomic members are functions of their own, instrumented).
#include "AllocationCounter.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#define COUNTER_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined")))

#if defined(__SANITIZE_ADDRESS__)
#define COUNTER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COUNTER_ASAN 1
#endif
#endif

#ifdef COUNTER_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace {

// Read and written through the atomic builtins only.
bool gCounting = false;
bool gReportFirst = false;
long gReplaced = 0;
long gSanitizerAllocator = 0;

COUNTER_UNINSTRUMENTED void Note(long* counter) {
  if (!__atomic_load_n(&gCounting, __ATOMIC_SEQ_CST)) {
    return;
  }
  __atomic_fetch_add(counter, 1, __ATOMIC_SEQ_CST);
#ifdef COUNTER_ASAN
  if (__atomic_exchange_n(&gReportFirst, false, __ATOMIC_SEQ_CST)) {
    __sanitizer_print_stack_trace();
  }
#endif
}

// ---- The next allocator in the lookup order ----

struct NextAllocator {
  void* (*mallocFn)(std::size_t);
  void* (*callocFn)(std::size_t, std::size_t);
  void* (*reallocFn)(void*, std::size_t);
  void (*freeFn)(void*);
  void* (*alignedAllocFn)(std::size_t, std::size_t);
  int (*posixMemalignFn)(void**, std::size_t, std::size_t);
};
NextAllocator gNext{};
bool gResolved = false;
bool gResolving = false;

template <class Fn> COUNTER_UNINSTRUMENTED void Lookup(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
  if (!fn) {
    std::abort(); // no allocator to forward to: nothing sound is left to do
  }
}

// False while the lookup itself is under way: dlsym may allocate, and is
// then served from the bootstrap arena. Start-up is single-threaded.
COUNTER_UNINSTRUMENTED bool Resolved() {
  if (__atomic_load_n(&gResolved, __ATOMIC_ACQUIRE)) {
    return true;
  }
  if (gResolving) {
    return false;
  }
  gResolving = true;
  Lookup(gNext.mallocFn, "malloc");
  Lookup(gNext.callocFn, "calloc");
  Lookup(gNext.reallocFn, "realloc");
  Lookup(gNext.freeFn, "free");
  Lookup(gNext.alignedAllocFn, "aligned_alloc");
  Lookup(gNext.posixMemalignFn, "posix_memalign");
  gResolving = false;
  __atomic_store_n(&gResolved, true, __ATOMIC_RELEASE);
  return true;
}

// Never reused or freed; its blocks start zeroed, which calloc relies on.
alignas(64) char gArena[16384];
std::size_t gArenaUsed = 0;

COUNTER_UNINSTRUMENTED void* ArenaAllocate(std::size_t size, std::size_t alignment) {
  if (alignment < alignof(std::max_align_t)) {
    alignment = alignof(std::max_align_t);
  }
  const std::size_t start = (gArenaUsed + alignment - 1) / alignment * alignment;
  if (start > sizeof gArena || size > sizeof gArena - start) {
    return nullptr;
  }
  gArenaUsed = start + size;
  return gArena + start;
}

COUNTER_UNINSTRUMENTED bool InArena(const void* p) {
  const char* c = static_cast<const char*>(p);
  return c >= gArena && c < gArena + sizeof gArena;
}

#ifdef COUNTER_ASAN
COUNTER_UNINSTRUMENTED void OnSanitizerMalloc(const volatile void*, std::size_t) {
  Note(&gSanitizerAllocator);
}
COUNTER_UNINSTRUMENTED void OnSanitizerFree(const volatile void*) {}
// Both hooks are required for the sanitizer to take either.
const bool gHookInstalled =
    __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree) != 0;
#else
const bool gHookInstalled = false;
#endif

COUNTER_UNINSTRUMENTED std::size_t RoundUp(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

} // namespace

// ---- The C functions ----

extern "C" {

COUNTER_UNINSTRUMENTED void* malloc(std::size_t size) noexcept {
  Note(&gReplaced);
  return Resolved() ? gNext.mallocFn(size) : ArenaAllocate(size, 0);
}

COUNTER_UNINSTRUMENTED void* calloc(std::size_t n, std::size_t size) noexcept {
  Note(&gReplaced);
  if (Resolved()) {
    return gNext.callocFn(n, size);
  }
  std::size_t bytes = 0;
  return __builtin_mul_overflow(n, size, &bytes) ? nullptr : ArenaAllocate(bytes, 0);
}

COUNTER_UNINSTRUMENTED void* realloc(void* p, std::size_t size) noexcept {
  if (!InArena(p)) {
    Note(&gReplaced);
    return Resolved() ? gNext.reallocFn(p, size) : ArenaAllocate(size, 0);
  }
  // An arena block moves to the heap; its size is not kept, so copy what
  // can be there.
  void* moved = malloc(size);
  if (moved) {
    const std::size_t available =
        static_cast<std::size_t>(gArena + sizeof gArena - static_cast<char*>(p));
    __builtin_memcpy(moved, p, size < available ? size : available);
  }
  return moved;
}

COUNTER_UNINSTRUMENTED void free(void* p) noexcept {
  if (p && !InArena(p) && Resolved()) {
    gNext.freeFn(p);
  }
}

COUNTER_UNINSTRUMENTED void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Note(&gReplaced);
  return Resolved() ? gNext.alignedAllocFn(alignment, size) : ArenaAllocate(size, alignment);
}

COUNTER_UNINSTRUMENTED int posix_memalign(void** out, std::size_t alignment,
                                          std::size_t size) noexcept {
  Note(&gReplaced);
  if (Resolved()) {
    return gNext.posixMemalignFn(out, alignment, size);
  }
  *out = ArenaAllocate(size, alignment);
  return *out ? 0 : 12; // ENOMEM
}

} // extern "C"

// ---- operator new and delete: through the C functions above ----

namespace {

COUNTER_UNINSTRUMENTED void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept {
  if (size == 0) {
    size = 1;
  }
  if (alignment <= alignof(std::max_align_t)) {
    return malloc(size);
  }
  return aligned_alloc(alignment, RoundUp(size, alignment));
}

COUNTER_UNINSTRUMENTED void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = AllocateOrNull(size, alignment)) {
    return p;
  }
  throw std::bad_alloc();
}

// Out of line so that the compiler does not pair this free with an operator
// new it sees at a call site and warn of a mismatch that is our own pair.
[[gnu::noinline]] COUNTER_UNINSTRUMENTED void Release(void* p) noexcept {
  free(p);
}

} // namespace

void* operator new(std::size_t size) {
  return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return AllocateOrThrow(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size, static_cast<std::size_t>(al));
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}

// ---- Windows ----

bool SanitizerAllocatorCounted() {
  return gHookInstalled;
}

AllocationWindow::AllocationWindow() {
  __atomic_store_n(&gReplaced, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&gSanitizerAllocator, 0, __ATOMIC_SEQ_CST);
  __atomic_store_n(&gCounting, true, __ATOMIC_SEQ_CST);
}

AllocationWindow::~AllocationWindow() {
  Close();
}

AllocationCounts AllocationWindow::Close() {
  __atomic_store_n(&gCounting, false, __ATOMIC_SEQ_CST);
  __atomic_store_n(&gReportFirst, false, __ATOMIC_SEQ_CST);
  return Counts();
}

AllocationCounts AllocationWindow::Counts() const {
  return {__atomic_load_n(&gReplaced, __ATOMIC_SEQ_CST),
          __atomic_load_n(&gSanitizerAllocator, __ATOMIC_SEQ_CST)};
}

void AllocationWindow::ReportFirstAllocation() {
  __atomic_store_n(&gReportFirst, true, __ATOMIC_SEQ_CST);
}
