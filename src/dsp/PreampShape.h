// PreampShape: the preamp's odd-symmetric saturation curve, read from PreampTable with linear
// interpolation between its points and a hard limit beyond the last one.
//
// A pure function of its argument: no state, safe from any thread, defined for every double.
#pragma once

#include <cmath>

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
