// Clipping helpers shared by the rasterizer's operations. Internal.
//
// Coordinates from callers may be anywhere in the int range, so extents are
// worked out in 64 bits before they are narrowed to the bitmap.
#pragma once

#include "Raster_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace raster_detail {

// A clipped area: destination (x, y) of size w x h.
struct Area {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};

// The part of (x, y, w, h) inside a width x height bitmap.
inline Area ClipToBitmap(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, int width,
                         int height) {
  const std::int64_t l = std::max<std::int64_t>(x, 0);
  const std::int64_t t = std::max<std::int64_t>(y, 0);
  const std::int64_t r = std::min<std::int64_t>(x + w, width);
  const std::int64_t b = std::min<std::int64_t>(y + h, height);
  if (r <= l || b <= t) {
    return {};
  }
  return Area{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
              static_cast<int>(b - t)};
}

// A double narrowed to an int with saturation (NaN gives 0): float
// geometry from callers is never converted out of range.
inline int SaturateInt(double v) {
  if (!(v == v)) {
    return 0;
  }
  if (v >= 2147483647.0) {
    return 2147483647;
  }
  if (v <= -2147483648.0) {
    return -2147483647 - 1;
  }
  return static_cast<int>(v);
}

// A double narrowed to 64 bits within +-2^52.
inline std::int64_t SaturateInt64(double v) {
  constexpr double kLimit = 4503599627370496.0;
  if (!(v == v)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

// a + (b - a) (t - ta) / (tb - ta), truncated toward zero (tb != ta). Exact
// in 64 bits while every value lies within 2^30; beyond that in extended
// precision.
inline std::int64_t Interpolate(std::int64_t a, std::int64_t b, std::int64_t t, std::int64_t ta,
                                std::int64_t tb) {
  constexpr std::int64_t kExact = std::int64_t{1} << 30;
  auto small = [](std::int64_t v) { return v > -kExact && v < kExact; };
  if (small(a) && small(b) && small(t) && small(ta) && small(tb)) {
    return a + (b - a) * (t - ta) / (tb - ta);
  }
  const long double q = static_cast<long double>(b - a) * static_cast<long double>(t - ta) /
                        static_cast<long double>(tb - ta);
  return a + static_cast<std::int64_t>(q);
}

// True when the bitmap can be drawn into: not null, with pixels and a size.
inline bool Drawable(Raster_IBitmap* bm, Raster_PixelValue** bits) {
  if (!bm) {
    return false;
  }
  *bits = bm->getBits();
  return *bits && bm->getWidth() > 0 && bm->getHeight() > 0;
}

} // namespace raster_detail
