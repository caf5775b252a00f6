#include "SampleConversion.h"

// One body per instruction set; the loader picks the widest the processor runs.
#if defined(__x86_64__) && !defined(__clang__)
#define CORVEL_WIDEST_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define CORVEL_WIDEST_CLONES
#endif

CORVEL_WIDEST_CLONES void ConvertToDouble(const float* from, double* to, int n) {
  for (int i = 0; i < n; ++i) {
    to[i] = static_cast<double>(from[i]);
  }
}

CORVEL_WIDEST_CLONES void ConvertToFloat(const double* from, float* to, int n) {
  for (int i = 0; i < n; ++i) {
    to[i] = static_cast<float>(from[i]);
  }
}

CORVEL_WIDEST_CLONES void AccumulateAsFloat(const double* from, float* to, int n) {
  for (int i = 0; i < n; ++i) {
    to[i] += static_cast<float>(from[i]);
  }
}
