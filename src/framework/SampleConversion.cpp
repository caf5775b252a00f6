#include "SampleConversion.h"

#include <cfloat>

namespace {

// A double sample as a float host receives it. Beyond the float range the
// conversion would give an infinity, which no host should be handed: such a
// sample becomes the largest float of its sign instead. (Written as two
// selects, which vectorise as a compare and a blend each.)
inline float ToFloatSample(double x) {
  const double limited = x > FLT_MAX ? FLT_MAX : (x < -FLT_MAX ? -FLT_MAX : x);
  return static_cast<float>(limited);
}

} // namespace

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
    to[i] = ToFloatSample(from[i]);
  }
}

CORVEL_WIDEST_CLONES void AccumulateAsFloat(const double* from, float* to, int n) {
  for (int i = 0; i < n; ++i) {
    to[i] += ToFloatSample(from[i]);
  }
}
