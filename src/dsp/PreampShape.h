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

// PreampShape on two lanes at once, without branches: the same operations in the same order in
// each lane, so each lane equals PreampShape of it bit for bit.
inline Lanes2 PreampShapeLanes(Lanes2 x) {
  using Bits = long long __attribute__((vector_size(16)));
  using Indices = int __attribute__((vector_size(8)));
  constexpr long long kMagnitude = 0x7FFFFFFFFFFFFFFFll;
  constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
  constexpr double kLastSegmentEnd = static_cast<double>(PREAMP_TABLE_SIZE - 1);

  const Lanes2 t = reinterpret_cast<Lanes2>(reinterpret_cast<Bits>(x) & kMagnitude) *
                   PREAMP_SHAPE_SCALE;
  // Lanes beyond the table (or NaN) read segment 0 and are replaced below.
  const Bits inTable = t < kLastSegmentEnd;
  const Lanes2 tIn = reinterpret_cast<Lanes2>(reinterpret_cast<Bits>(t) & inTable);
  // Truncation toward zero, as the scalar conversion does; tIn is in [0, 199).
  const Indices i = __builtin_convertvector(tIn, Indices);
  const Lanes2 f = tIn - __builtin_convertvector(i, Lanes2);
  Lanes2 seg0, seg1;
  std::memcpy(&seg0, &PREAMP_SEGMENTS[static_cast<std::size_t>(i[0])], sizeof(seg0));
  std::memcpy(&seg1, &PREAMP_SEGMENTS[static_cast<std::size_t>(i[1])], sizeof(seg1));
  const Lanes2 e0 = __builtin_shufflevector(seg0, seg1, 0, 2);
  const Lanes2 e1 = __builtin_shufflevector(seg0, seg1, 1, 3);
  Lanes2 m = e0 * (1.0 - f) + e1 * f;
  m = t >= kLastSegmentEnd ? Splat<Lanes2>(PREAMP_SHAPE_LIMIT) : m;
  m = t != t ? Splat<Lanes2>(0.0) : m;
  return reinterpret_cast<Lanes2>((reinterpret_cast<Bits>(m) & kMagnitude) |
                                  (reinterpret_cast<Bits>(x) & kSign));
}
