// ScopedFlushDenormals: while alive, the processor treats subnormal inputs as
// zero and flushes subnormal results to zero, then the previous mode returns.
//
// Filter states decaying in silence pass through the subnormal range, where
// arithmetic is many times slower on common processors. Only values below
// the smallest normal double (about 2.2e-308) are affected, far below any
// audible level. Use it around render code only, so the rest of the process
// keeps its floating-point mode.
#pragma once

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

class ScopedFlushDenormals {
public:
#if defined(__x86_64__) || defined(__SSE2__)
  ScopedFlushDenormals() : mSaved(_mm_getcsr()) {
    _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
  }
  ~ScopedFlushDenormals() {
    _mm_setcsr(mSaved);
  }

private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned mSaved;
#elif defined(__aarch64__)
  ScopedFlushDenormals() {
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(mSaved));
    const unsigned long flush = mSaved | (1ul << 24); // FZ
    __asm__ __volatile__("msr fpcr, %0" : : "r"(flush));
  }
  ~ScopedFlushDenormals() {
    __asm__ __volatile__("msr fpcr, %0" : : "r"(mSaved));
  }

private:
  unsigned long mSaved;
#endif

public:
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};
