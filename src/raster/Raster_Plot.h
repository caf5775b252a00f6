// Plotting points and spans for the drawing primitives. Internal.
#pragma once

#include "Raster_Bitmap.h"
#include "Raster_Clip.h"
#include "Raster_Combine.h"

#include <algorithm>
#include <cstdint>

namespace raster_detail {

// A bitmap with the rectangle [left, right) x [top, bottom) that drawing may
// touch (the bitmap, or less for the pieces of an arc).
struct Canvas {
  Raster_IBitmap* bm = nullptr;
  Raster_PixelValue* bits = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;

  Raster_PixelValue* Row(int y) const { return Raster_Row(bm, bits, y); }
  bool Inside(std::int64_t x, std::int64_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

inline bool MakeCanvas(Raster_IBitmap* bm, Canvas* cv) {
  Raster_PixelValue* bits = nullptr;
  if (!Drawable(bm, &bits)) {
    return false;
  }
  *cv = Canvas{bm, bits, 0, 0, bm->getWidth(), bm->getHeight()};
  return true;
}

// One pixel at a weight; nothing outside the canvas or at weight 0.
template <class Op>
inline void Plot(const Canvas& cv, const Src& s, std::int64_t x, std::int64_t y, int weight) {
  if (weight > 0 && cv.Inside(x, y)) {
    Op::Apply(cv.Row(static_cast<int>(y)) + x, s, weight);
  }
}

// Pixels x1..x2 (inclusive, x1 <= x2) of row y.
template <class Op>
inline void HSpan(const Canvas& cv, const Src& s, std::int64_t x1, std::int64_t x2, std::int64_t y,
                  int weight) {
  if (weight <= 0 || y < cv.top || y >= cv.bottom) {
    return;
  }
  const std::int64_t l = std::max<std::int64_t>(x1, cv.left);
  const std::int64_t r = std::min<std::int64_t>(x2, cv.right - 1);
  Raster_PixelValue* row = cv.Row(static_cast<int>(y));
  for (std::int64_t x = l; x <= r; ++x) {
    Op::Apply(row + x, s, weight);
  }
}

// Pixels y1..y2 (inclusive, y1 <= y2) of column x.
template <class Op>
inline void VSpan(const Canvas& cv, const Src& s, std::int64_t x, std::int64_t y1, std::int64_t y2,
                  int weight) {
  if (weight <= 0 || x < cv.left || x >= cv.right) {
    return;
  }
  const std::int64_t t = std::max<std::int64_t>(y1, cv.top);
  const std::int64_t b = std::min<std::int64_t>(y2, cv.bottom - 1);
  for (std::int64_t y = t; y <= b; ++y) {
    Op::Apply(cv.Row(static_cast<int>(y)) + x, s, weight);
  }
}

// Calls f.template operator()<Solid, Weighted>(): Solid draws at the call's
// weight (for copy: a plain store at 256, the half mix at 128 and, with
// quarterMixes, the quarter mixes at 64 and 192); Weighted takes any weight,
// for antialiased pixels. False when the operation draws nothing.
template <class F> bool DispatchPrimitive(int op, int ia, bool quarterMixes, F&& f) {
  switch (op) {
  case RASTER_BLIT_MODE_COPY:
    if (ia >= 256) {
      f.template operator()<OpClobber, OpCopy>();
    } else if (ia == 128) {
      f.template operator()<OpHalfMix, OpCopy>();
    } else if (quarterMixes && ia == 64) {
      f.template operator()<OpQuarterMix, OpCopy>();
    } else if (quarterMixes && ia == 192) {
      f.template operator()<OpThreeQuarterMix, OpCopy>();
    } else {
      f.template operator()<OpCopy, OpCopy>();
    }
    return true;
  case RASTER_BLIT_MODE_ADD:
    f.template operator()<OpAdd, OpAdd>();
    return true;
  case RASTER_BLIT_MODE_DODGE:
    f.template operator()<OpDodge, OpDodge>();
    return true;
  case RASTER_BLIT_MODE_MUL:
    f.template operator()<OpMul, OpMul>();
    return true;
  case RASTER_BLIT_MODE_OVERLAY:
    f.template operator()<OpOverlay, OpOverlay>();
    return true;
  case RASTER_BLIT_MODE_HSVADJ:
    f.template operator()<OpHSVAdjust, OpHSVAdjust>();
    return true;
  default:
    return false;
  }
}

} // namespace raster_detail
