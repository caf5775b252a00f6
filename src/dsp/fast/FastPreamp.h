// FastPreamp: the preamp's term x + PreampShape(0.5623413251903491 x) on two or four lanes at
// once, for the fast chain.
//
// In terms of PreampShape (PreampShape.h), per lane:
//   - the table position is |x| * (pad * scale), one product, where the plain form takes
//     |pad * x| * scale; the two differ in the last bit at most, and the curve is continuous, so
//     a position that falls into the neighbouring segment gives the same value to rounding;
//   - positions from the last entry on are clamped to it and read a final segment that rises by
//     nothing, which gives the limit e[199] exactly, as the plain form's branch does;
//   - between entries the value is e[i] + f (e[i + 1] - e[i]) with the rise stored ready (exact:
//     the entries are floats, so their difference in double is exact), one multiply-add where
//     the plain form computes e[i] (1 - f) + e[i + 1] f;
//   - a NaN lane reads the limit (the plain form gives 0); the effect never passes one.
// No branch, no lane depends on another.
#pragma once

#include <array>
#include <cstring>

#include "FastMath.h"
#include "PreampShape.h"
#include "PreampTable.h"

// Segment i of the curve as doubles 2 i (the curve at the segment's first entry) and 2 i + 1
// (the rise to the next entry).
inline constexpr std::array<double, 2 * PREAMP_TABLE_SIZE> FAST_PREAMP_SEGMENTS = [] {
  std::array<double, 2 * PREAMP_TABLE_SIZE> segments{};
  for (int i = 0; i + 1 < PREAMP_TABLE_SIZE; ++i) {
    const double start = static_cast<double>(PREAMP_TABLE[i]);
    segments[2 * i] = start;
    segments[2 * i + 1] = static_cast<double>(PREAMP_TABLE[i + 1]) - start;
  }
  segments[2 * PREAMP_TABLE_SIZE - 2] = static_cast<double>(PREAMP_TABLE[PREAMP_TABLE_SIZE - 1]);
  return segments;
}();

// The padded input's table position per unit of input.
inline constexpr double FAST_PREAMP_POSITION_SCALE = 0.5623413251903491 * PREAMP_SHAPE_SCALE;

namespace fast_preamp_detail {
template <class V> struct Vectors;
template <> struct Vectors<Lanes2> {
  using Bits = long long __attribute__((vector_size(16)));
  using Indices = int __attribute__((vector_size(8)));
};
template <> struct Vectors<Lanes4> {
  using Bits = long long __attribute__((vector_size(32)));
  using Indices = int __attribute__((vector_size(16)));
};
} // namespace fast_preamp_detail

// x + PreampShape(0.5623413251903491 x) in every lane of x.
template <class Isa, class V> inline V FastPreampTerm(V x) {
  using Bits = typename fast_preamp_detail::Vectors<V>::Bits;
  using Indices = typename fast_preamp_detail::Vectors<V>::Indices;
  constexpr long long kMagnitude = 0x7FFFFFFFFFFFFFFFll;
  constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
  constexpr double kLastEntry = static_cast<double>(PREAMP_TABLE_SIZE - 1);

  const V magnitude = reinterpret_cast<V>(reinterpret_cast<Bits>(x) & kMagnitude);
  V t = magnitude * FAST_PREAMP_POSITION_SCALE;
  t = t < kLastEntry ? t : Splat<V>(kLastEntry); // NaN takes the last entry too
  const Indices i = __builtin_convertvector(t, Indices);
  const V f = t - __builtin_convertvector(i, V);

  const Indices twice = i + i;
  const double* table = FAST_PREAMP_SEGMENTS.data();
  const V start = Isa::template Gather<V>(table, twice);
  const V rise = Isa::template Gather<V>(table + 1, twice);
  const V m = Isa::MulAdd(f, rise, start);
  return x + reinterpret_cast<V>(reinterpret_cast<Bits>(m) | (reinterpret_cast<Bits>(x) & kSign));
}

// out[k] = FastPreampTerm(in[k]) for n samples of one channel, as many at once as the build's
// widest vector holds. in and out may be the same.
template <class Isa> inline void FastPreampTerms(const double* in, double* out, int n) {
  using V = typename Isa::Widest;
  constexpr int kLanes = LaneCount<V>();
  int k = 0;
  for (; k + kLanes <= n; k += kLanes) {
    V x;
    std::memcpy(&x, in + k, sizeof(x));
    const V y = FastPreampTerm<Isa>(x);
    std::memcpy(out + k, &y, sizeof(y));
  }
  if (k < n) {
    // The last few in a vector of their own: each lane computes alone.
    V x{};
    std::memcpy(&x, in + k, sizeof(double) * static_cast<unsigned>(n - k));
    const V y = FastPreampTerm<Isa>(x);
    std::memcpy(out + k, &y, sizeof(double) * static_cast<unsigned>(n - k));
  }
}
