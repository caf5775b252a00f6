// PreampShape: the preamp's odd-symmetric saturation curve, read from PreampTable with linear
// interpolation between its points and a hard limit beyond the last one.
//
// A pure function of its argument: no state, safe from any thread, defined for every double.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Lanes.h"
#include "PreampTable.h"

// The stored scale and last entry, widened to double.
inline constexpr double PREAMP_SHAPE_SCALE = 142.14300537109375;
inline constexpr double PREAMP_SHAPE_LIMIT = 0.8333114385604858;
static_assert(PREAMP_SHAPE_SCALE == static_cast<double>(PREAMP_TABLE_SCALE));
static_assert(PREAMP_SHAPE_LIMIT == static_cast<double>(PREAMP_TABLE[PREAMP_TABLE_SIZE - 1]));

// |x| from 199 / 142.14300537109375 (about 1.4) up, infinities included, gives the limit with
// the sign of x. NaN gives a zero magnitude with the sign bit of x.
inline double PreampShape(double x) {
  constexpr int LAST_SEGMENT = PREAMP_TABLE_SIZE - 2;
  const double t = std::fabs(x) * PREAMP_SHAPE_SCALE;
  double m = 0.0;
  if (t >= static_cast<double>(LAST_SEGMENT + 1)) {
    m = PREAMP_SHAPE_LIMIT;
  } else if (t >= 0.0) { // false only for NaN
    const int i = static_cast<int>(t);
    const double f = t - i;
    m = static_cast<double>(PREAMP_TABLE[i]) * (1.0 - f) +
        static_cast<double>(PREAMP_TABLE[i + 1]) * f;
  }
  return std::copysign(m, x);
}

// Each segment's two end points, widened to double (exactly) and stored side by side, so one
// load fetches both.
struct alignas(16) PreampSegment {
  double start;
  double end;
};
inline constexpr std::array<PreampSegment, PREAMP_TABLE_SIZE - 1> PREAMP_SEGMENTS = [] {
  std::array<PreampSegment, PREAMP_TABLE_SIZE - 1> segments{};
  for (int i = 0; i + 1 < PREAMP_TABLE_SIZE; ++i) {
    segments[i] = {static_cast<double>(PREAMP_TABLE[i]), static_cast<double>(PREAMP_TABLE[i + 1])};
  }
  return segments;
}();

namespace preamp_detail {
// The bit pattern and segment offset vectors that go with a lane count.
template <class V> struct ShapeVectors;
template <> struct ShapeVectors<Lanes2> {
  using Bits = long long __attribute__((vector_size(16)));
  using Indices = int __attribute__((vector_size(8)));
  using Offsets = unsigned __attribute__((vector_size(8)));
};
template <> struct ShapeVectors<Lanes4> {
  using Bits = long long __attribute__((vector_size(32)));
  using Indices = int __attribute__((vector_size(16)));
  using Offsets = unsigned __attribute__((vector_size(16)));
};

// Both end points of the segment at each byte offset into PREAMP_SEGMENTS, as {starts, ends}.
// Unsigned offsets need no sign extension on the way into an address.
inline void LoadSegments(const unsigned* offsets, Lanes2& starts, Lanes2& ends) {
  const auto* table = reinterpret_cast<const unsigned char*>(PREAMP_SEGMENTS.data());
  Lanes2 seg0, seg1;
  std::memcpy(&seg0, table + offsets[0], sizeof(seg0));
  std::memcpy(&seg1, table + offsets[1], sizeof(seg1));
  starts = __builtin_shufflevector(seg0, seg1, 0, 2);
  ends = __builtin_shufflevector(seg0, seg1, 1, 3);
}

inline void LoadSegments(const unsigned* offsets, Lanes4& starts, Lanes4& ends) {
  Lanes2 starts01, ends01, starts23, ends23;
  LoadSegments(offsets, starts01, ends01);
  LoadSegments(offsets + 2, starts23, ends23);
  starts = __builtin_shufflevector(starts01, starts23, 0, 1, 2, 3);
  ends = __builtin_shufflevector(ends01, ends23, 0, 1, 2, 3);
}
} // namespace preamp_detail

// PreampShape on two or four lanes at once (V is Lanes2 or Lanes4), without branches: the same
// operations in the same order in each lane, so each lane equals PreampShape of it bit for bit.
template <class V> inline V PreampShapeLanes(V x) {
  constexpr int kLanes = LaneCount<V>();
  using Bits = typename preamp_detail::ShapeVectors<V>::Bits;
  using Indices = typename preamp_detail::ShapeVectors<V>::Indices;
  using Offsets = typename preamp_detail::ShapeVectors<V>::Offsets;
  constexpr long long kMagnitude = 0x7FFFFFFFFFFFFFFFll;
  constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
  constexpr double kLastSegmentEnd = static_cast<double>(PREAMP_TABLE_SIZE - 1);

  const V t = reinterpret_cast<V>(reinterpret_cast<Bits>(x) & kMagnitude) * PREAMP_SHAPE_SCALE;
  // Lanes beyond the table (or NaN) read segment 0 and are replaced below.
  const Bits inTable = t < kLastSegmentEnd;
  const V tIn = reinterpret_cast<V>(reinterpret_cast<Bits>(t) & inTable);
  // Truncation toward zero, as the scalar conversion does; tIn is in [0, 199).
  const Indices i = __builtin_convertvector(tIn, Indices);
  const V f = tIn - __builtin_convertvector(i, V);
  // i is in [0, 198], so its offsets are too.
  const Offsets offsetVector = reinterpret_cast<Offsets>(i) * unsigned{sizeof(PreampSegment)};
  unsigned offsets[kLanes];
  std::memcpy(offsets, &offsetVector, sizeof(offsets));
  V e0, e1;
  preamp_detail::LoadSegments(offsets, e0, e1);
  V m = e0 * (1.0 - f) + e1 * f;
  m = t >= kLastSegmentEnd ? Splat<V>(PREAMP_SHAPE_LIMIT) : m;
  m = t != t ? Splat<V>(0.0) : m;
  return reinterpret_cast<V>((reinterpret_cast<Bits>(m) & kMagnitude) |
                             (reinterpret_cast<Bits>(x) & kSign));
}
