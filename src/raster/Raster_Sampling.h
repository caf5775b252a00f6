// Reading source pixels at 16.16 fixed-point positions, shared by the scaled
// and rotated blits. Internal.
#pragma once

#include "Raster_Bitmap.h"
#include "Raster_Combine.h"

#include <cstdint>

namespace raster_detail {

// A readable rectangle of a source bitmap: [left, right) x [top, bottom).
struct SourceView {
  Raster_IBitmap* bm;
  Raster_PixelValue* bits;
  int left, top, right, bottom;

  Raster_PixelValue At(int x, int y) const { return Raster_Row(bm, bits, y)[x]; }
};

// Bilinear read at integer pixel (x, y) (inside the view) with 16-bit
// fractions fx, fy. A neighbour past the view's last column or row is the
// pixel itself, so there only the two available pixels are mixed and nothing
// outside the view is read.
inline Raster_PixelValue Bilinear(const SourceView& v, int x, int y, int fx, int fy) {
  const int x1 = x + 1 < v.right ? x + 1 : x;
  const int y1 = y + 1 < v.bottom ? y + 1 : y;
  const Raster_PixelValue p00 = v.At(x, y);
  const Raster_PixelValue p10 = v.At(x1, y);
  const Raster_PixelValue p01 = v.At(x, y1);
  const Raster_PixelValue p11 = v.At(x1, y1);
  const std::uint32_t w11 = static_cast<std::uint32_t>(fx) * static_cast<std::uint32_t>(fy) >> 16;
  const std::uint32_t w10 = static_cast<std::uint32_t>(fx) - w11;
  const std::uint32_t w01 = static_cast<std::uint32_t>(fy) - w11;
  const std::uint32_t w00 =
      65536u - static_cast<std::uint32_t>(fx) - static_cast<std::uint32_t>(fy) + w11;
  Raster_PixelValue out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint64_t sum =
        std::uint64_t{(p00 >> shift) & 0xFF} * w00 + std::uint64_t{(p10 >> shift) & 0xFF} * w10 +
        std::uint64_t{(p01 >> shift) & 0xFF} * w01 + std::uint64_t{(p11 >> shift) & 0xFF} * w11;
    out |= static_cast<Raster_PixelValue>((sum >> 16) & 0xFF) << shift;
  }
  return out;
}

// Equal-weight average of the (2 radius + 1)^2 square around (x, y), taps
// outside the view left out.
inline Raster_PixelValue BoxAverage(const SourceView& v, int x, int y, int radius) {
  std::uint32_t sum[4] = {0, 0, 0, 0};
  std::uint32_t count = 0;
  for (int ty = y - radius; ty <= y + radius; ++ty) {
    if (ty < v.top || ty >= v.bottom) {
      continue;
    }
    for (int tx = x - radius; tx <= x + radius; ++tx) {
      if (tx < v.left || tx >= v.right) {
        continue;
      }
      const Raster_PixelValue p = v.At(tx, ty);
      for (int c = 0; c < 4; ++c) {
        sum[c] += (p >> (8 * c)) & 0xFF;
      }
      ++count;
    }
  }
  if (count == 0) {
    return 0;
  }
  Raster_PixelValue out = 0;
  for (int c = 0; c < 4; ++c) {
    out |= (sum[c] / count) << (8 * c);
  }
  return out;
}

} // namespace raster_detail
