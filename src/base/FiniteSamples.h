// Finite-sample checks for render code. One NaN or infinity in a recursive
// filter's state stays there for good and reaches every later output, so
// render code finds such samples and silences them. Loops over doubles: no
// allocation, no lock, nothing that can fail.
#pragma once

#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whether each of the n samples is a number no further from 0 than limit
// (false for NaN and the infinities). Cheap enough for every block: one
// compare per two samples, no branch.
inline bool AllWithin(const double* samples, int n, double limit) {
  int i = 0;
  bool within = true;
#if defined(__SSE2__)
  const __m128d bound = _mm_set1_pd(limit);
  const __m128d magnitudeBits = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  // "Not less or equal" also holds for NaN.
  __m128d outside = _mm_setzero_pd();
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_and_pd(_mm_loadu_pd(samples + i), magnitudeBits);
    const __m128d b = _mm_and_pd(_mm_loadu_pd(samples + i + 2), magnitudeBits);
    outside = _mm_or_pd(outside, _mm_or_pd(_mm_cmpnle_pd(a, bound), _mm_cmpnle_pd(b, bound)));
  }
  within = _mm_movemask_pd(outside) == 0;
#endif
  for (; i < n; ++i) {
    within &= std::fabs(samples[i]) <= limit;
  }
  return within;
}

inline bool IsFiniteSample(double x) {
  return std::fabs(x) <= DBL_MAX;
}

// Copies n samples, each non-finite one as 0. from and to may be the same.
inline void CopyFinite(const double* from, double* to, int n) {
  for (int i = 0; i < n; ++i) {
    to[i] = IsFiniteSample(from[i]) ? from[i] : 0.0;
  }
}

// Sets every non-finite one of n samples to 0.
inline void SilenceNonFinite(double* samples, int n) {
  CopyFinite(samples, samples, n);
}
