// Finite-sample checks for render code. One NaN or infinity in a recursive
// filter's state stays there for good and reaches every later output, so
// render code finds such samples and silences them. Plain loops over doubles:
// no allocation, no lock, nothing that can fail.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstring>

// Whether all n samples are finite. Cheap enough for every block: x * 0 is
// a zero for every finite x and NaN for the rest, and NaN bits survive an OR
// of zeros, so two samples cost a multiply and an OR with no branch.
inline bool AllFinite(const double* samples, int n) {
  using Pair = double __attribute__((vector_size(16)));
  using PairBits = long long __attribute__((vector_size(16)));
  PairBits bits{};
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    Pair a, b;
    std::memcpy(&a, samples + i, sizeof a);
    std::memcpy(&b, samples + i + 2, sizeof b);
    a *= 0.0;
    b *= 0.0;
    PairBits aBits, bBits;
    std::memcpy(&aBits, &a, sizeof a);
    std::memcpy(&bBits, &b, sizeof b);
    bits |= aBits | bBits;
  }
  long long all = bits[0] | bits[1];
  for (; i < n; ++i) {
    const double zero = samples[i] * 0.0;
    long long zeroBits;
    std::memcpy(&zeroBits, &zero, sizeof zero);
    all |= zeroBits;
  }
  constexpr long long kExponentBits = 0x7FF0000000000000ll;
  return (all & kExponentBits) == 0;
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
