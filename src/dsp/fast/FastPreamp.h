// FastPreamp: the preamp's term x + PreampShape(0.5623413251903491 x) on two, four or eight
// lanes at once, for the fast chain.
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

struct alignas(16) FastPreampSegment {
  double start; // the curve at the segment's first entry
  double rise;  // to the next entry
};

inline constexpr std::array<FastPreampSegment, PREAMP_TABLE_SIZE> FAST_PREAMP_SEGMENTS = [] {
  std::array<FastPreampSegment, PREAMP_TABLE_SIZE> segments{};
  for (int i = 0; i + 1 < PREAMP_TABLE_SIZE; ++i) {
    const double start = static_cast<double>(PREAMP_TABLE[i]);
    segments[i] = {start, static_cast<double>(PREAMP_TABLE[i + 1]) - start};
  }
  segments[PREAMP_TABLE_SIZE - 1] = {static_cast<double>(PREAMP_TABLE[PREAMP_TABLE_SIZE - 1]), 0.0};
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
template <> struct Vectors<Lanes8> {
  using Bits = long long __attribute__((vector_size(64)));
  using Indices = int __attribute__((vector_size(32)));
};
} // namespace fast_preamp_detail

// x + PreampShape(0.5623413251903491 x) in every lane of x.
template <class Isa, class V> inline V FastPreampTerm(V x) {
  using Bits = typename fast_preamp_detail::Vectors<V>::Bits;
  using Indices = typename fast_preamp_detail::Vectors<V>::Indices;
  constexpr int kLanes = LaneCount<V>();
  constexpr long long kMagnitude = 0x7FFFFFFFFFFFFFFFll;
  constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
  constexpr double kLastEntry = static_cast<double>(PREAMP_TABLE_SIZE - 1);

  const V magnitude = reinterpret_cast<V>(reinterpret_cast<Bits>(x) & kMagnitude);
  V t = magnitude * FAST_PREAMP_POSITION_SCALE;
  t = t < kLastEntry ? t : Splat<V>(kLastEntry); // NaN takes the last entry too
  const Indices i = __builtin_convertvector(t, Indices);
  const V f = t - __builtin_convertvector(i, V);

  int index[kLanes];
  std::memcpy(index, &i, sizeof(index));
  V start, rise;
  for (int k = 0; k < kLanes; ++k) {
    const FastPreampSegment& s = FAST_PREAMP_SEGMENTS[static_cast<unsigned>(index[k])];
    start[k] = s.start;
    rise[k] = s.rise;
  }
  const V m = Isa::MulAdd(f, rise, start);
  return x + reinterpret_cast<V>(reinterpret_cast<Bits>(m) | (reinterpret_cast<Bits>(x) & kSign));
}
