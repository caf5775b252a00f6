// PreampShape: the preamp's odd-symmetric saturation curve, read from PreampTable with linear
// interpolation between its points and a hard limit beyond the last one.
//
// A pure function of its argument: no state, safe from any thread, defined for every double.
#pragma once

#include <cmath>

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

// PreampShape on two lanes at once, without branches: the same operations in the same order in
// each lane, so each lane equals PreampShape of it bit for bit.
inline Lanes2 PreampShapeLanes(Lanes2 x) {
  using Bits = long long __attribute__((vector_size(16)));
  constexpr long long kMagnitude = 0x7FFFFFFFFFFFFFFFll;
  constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
  constexpr double kLastSegmentEnd = static_cast<double>(PREAMP_TABLE_SIZE - 1);

  const Lanes2 t = reinterpret_cast<Lanes2>(reinterpret_cast<Bits>(x) & kMagnitude) *
                   PREAMP_SHAPE_SCALE;
  // Lanes beyond the table (or NaN) read entry 0 and are replaced below.
  const Bits inTable = t < kLastSegmentEnd;
  const Lanes2 tIn = reinterpret_cast<Lanes2>(reinterpret_cast<Bits>(t) & inTable);
  const int i0 = static_cast<int>(tIn[0]);
  const int i1 = static_cast<int>(tIn[1]);
  const Lanes2 f = tIn - Lanes2{static_cast<double>(i0), static_cast<double>(i1)};
  const Lanes2 e0{static_cast<double>(PREAMP_TABLE[i0]), static_cast<double>(PREAMP_TABLE[i1])};
  const Lanes2 e1{static_cast<double>(PREAMP_TABLE[i0 + 1]),
                  static_cast<double>(PREAMP_TABLE[i1 + 1])};
  Lanes2 m = e0 * (1.0 - f) + e1 * f;
  m = t >= kLastSegmentEnd ? Splat<Lanes2>(PREAMP_SHAPE_LIMIT) : m;
  m = t != t ? Splat<Lanes2>(0.0) : m;
  return reinterpret_cast<Lanes2>((reinterpret_cast<Bits>(m) & kMagnitude) |
                                  (reinterpret_cast<Bits>(x) & kSign));
}
