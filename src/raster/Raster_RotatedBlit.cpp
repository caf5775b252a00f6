/*
 * Draws a scaled, rotated, optionally mirrored source rectangle into a destination rectangle by
 * inverse mapping, stepping through source coordinates in 16.16 fixed point. Raster_RotatedBlit
 * limits the source view and turns negative destination sizes into mirroring. It then derives
 * per-column and per-row source steps from the angle and scales, and the start position from the
 * rotation centre. It clips the destination to its bitmap by moving the start and packs the result
 * into a RotateJob. RotateRows then visits every destination pixel, skips those mapping outside
 * the view, samples nearest or bilinear, and combines the sample with the op DispatchBlitOp
 * selects.
 */
#include "Raster_Blit.h"

#include "Raster_Clip.h"
#include "Raster_Combine.h"
#include "Raster_Sampling.h"

#include <cmath>

using namespace raster_detail;

namespace {

// One source pixel in 16.16 fixed point.
constexpr double kOne = 65536.0;
// A step beyond 2^30 (16384 source pixels per destination pixel) leaves the
// source at once; with positions within 2^45 every sum stays in 64 bits.
constexpr double kStepLimit = 1073741824.0;
// 2^45 source pixels.
constexpr double kStartLimit = 35184372088832.0;

std::int64_t Fixed(double v, double limit) {
  // floor makes a later shift by 16 give the pixel index for negative positions too: -0.25 becomes
  // -16384, which shifts to -1 and is skipped. Clamping first keeps the conversion in range.
  return SaturateInt64(std::clamp(std::floor(v * kOne), -limit, limit));
}

struct RotateJob {
  Raster_IBitmap* dest;
  Raster_PixelValue* dbits;
  int dx, dy, w, h;
  SourceView src;
  std::int64_t s0, t0;     // source position of the first pixel, relative to the view
  std::int64_t dsdx, dtdx; // per destination column
  std::int64_t dsdy, dtdy; // per destination row
};

template <class Op, bool kBilinear> void RotateRows(const RotateJob& j, int alpha) {
  const SourceView& v = j.src;
  // The view's extent; x and y below are measured from its top-left corner.
  const std::int64_t bw = v.right - v.left;
  const std::int64_t bh = v.bottom - v.top;
  for (int row = 0; row < j.h; ++row) {
    // Each row starts from the start position moved by whole row steps, so errors do not build up
    // from row to row.
    std::int64_t ps = j.s0 + row * j.dsdy;
    std::int64_t pt = j.t0 + row * j.dtdy;
    Raster_PixelValue* out = Raster_Row(j.dest, j.dbits, j.dy + row) + j.dx;
    for (int i = 0; i < j.w; ++i, ps += j.dsdx, pt += j.dtdx) {
      const std::int64_t x = ps >> 16;
      const std::int64_t y = pt >> 16;
      if (x < 0 || y < 0 || x >= bw || y >= bh) {
        continue;
      }
      const int sx = static_cast<int>(x) + v.left;
      const int sy = static_cast<int>(y) + v.top;
      Raster_PixelValue s = 0;
      if constexpr (kBilinear) {
        // The low 16 bits are the fractional source position handed to Bilinear.
        s = Bilinear(v, sx, sy, static_cast<int>(ps & 0xFFFF), static_cast<int>(pt & 0xFFFF));
      } else {
        s = v.At(sx, sy);
      }
      Op::Apply(out + i, SrcOf(s), alpha);
    }
  }
}

} // namespace

void Raster_RotatedBlit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, int dstw,
                        int dsth, float srcx, float srcy, float srcw, float srch, float angle,
                        bool clipToSourceRect, float alpha, int mode, float rotxcent,
                        float rotycent) {
  alpha = Raster_ClampAlpha(alpha);
  const int ia = Raster_Weight(alpha);
  Raster_PixelValue* dbits = nullptr;
  Raster_PixelValue* sbits = nullptr;
  if (!dest || !src || dstw == 0 || dsth == 0 || ia <= 0 || !Drawable(dest, &dbits) ||
      !Drawable(src, &sbits)) {
    return;
  }
  SourceView view{src, sbits, 0, 0, src->getWidth(), src->getHeight()};
  if (clipToSourceRect) {
    // floor(v + 0.5) rounds the source rectangle to whole pixels, and SaturateInt keeps huge
    // floats in int range.
    view.left = std::max(view.left, SaturateInt(std::floor(srcx + 0.5)));
    view.top = std::max(view.top, SaturateInt(std::floor(srcy + 0.5)));
    // The sum is done in double so srcx + srcw is not rounded to float first.
    view.right = std::min(view.right, SaturateInt(std::floor(double{srcx} + srcw + 0.5)));
    view.bottom = std::min(view.bottom, SaturateInt(std::floor(double{srcy} + srch + 0.5)));
    if (view.right <= view.left || view.bottom <= view.top) {
      return;
    }
  }

  std::int64_t dx = dstx;
  std::int64_t dy = dsty;
  std::int64_t w = dstw;
  std::int64_t h = dsth;
  // A negative size means mirroring: dstx 100 with dstw -50 becomes dx 50 and w 50, flipped.
  const bool mirrorX = w < 0;
  const bool mirrorY = h < 0;
  if (mirrorX) {
    dx += w;
    w = -w;
  }
  if (mirrorY) {
    dy += h;
    h = -h;
  }
  const double c = std::cos(static_cast<double>(angle));
  const double s = std::sin(static_cast<double>(angle));
  // Source pixels per destination pixel on each axis.
  const double xscale = static_cast<double>(srcw) / static_cast<double>(w);
  const double yscale = static_cast<double>(srch) / static_cast<double>(h);
  // One destination column moves the source by (xscale·cos, −yscale·sin), and one row moves it by
  // (xscale·sin, yscale·cos).
  double dsdx = xscale * c;
  double dtdx = -yscale * s;
  double dsdy = xscale * s;
  double dtdy = yscale * c;
  const double wd = static_cast<double>(w);
  const double hd = static_cast<double>(h);
  // Picks the start so the destination centre maps to the source rectangle's centre offset by
  // (rotxcent, rotycent). At angle 0 with srcw equal to w, sx is srcx + rotxcent.
  double sx = srcx - ((wd * dsdx + hd * dsdy - srcw) / 2.0 - rotxcent);
  double sy = srcy - ((wd * dtdx + hd * dtdy - srch) / 2.0 - rotycent);
  // Starts at the last column's source position and walks back, so w 50 begins where column 49
  // was.
  if (mirrorX) {
    sx += (wd - 1.0) * dsdx;
    sy += (wd - 1.0) * dtdx;
    dsdx = -dsdx;
    dtdx = -dtdx;
  }
  if (mirrorY) {
    sx += (hd - 1.0) * dsdy;
    sy += (hd - 1.0) * dtdy;
    dsdy = -dsdy;
    dtdy = -dtdy;
  }
  // Clipping the left edge: dx -10 advances the start by 10 columns and drops them from w.
  if (dx < 0) {
    sx -= static_cast<double>(dx) * dsdx;
    sy -= static_cast<double>(dx) * dtdx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sx -= static_cast<double>(dy) * dsdy;
    sy -= static_cast<double>(dy) * dtdy;
    h += dy;
    dy = 0;
  }
  // Clips the right and bottom edges to the destination bitmap.
  w = std::min<std::int64_t>(w, dest->getWidth() - dx);
  h = std::min<std::int64_t>(h, dest->getHeight() - dy);
  if (w <= 0 || h <= 0) {
    return;
  }
  // Start positions are made relative to the view, matching RotateRows' test against 0 to bw and 0
  // to bh.
  const RotateJob job{dest,
                      dbits,
                      static_cast<int>(dx),
                      static_cast<int>(dy),
                      static_cast<int>(w),
                      static_cast<int>(h),
                      view,
                      Fixed(sx - view.left, kStartLimit),
                      Fixed(sy - view.top, kStartLimit),
                      Fixed(dsdx, kStepLimit),
                      Fixed(dtdx, kStepLimit),
                      Fixed(dsdy, kStepLimit),
                      Fixed(dtdy, kStepLimit)};
  // The filter bits of mode select bilinear sampling; any other value samples the nearest pixel.
  if ((mode & 0xFF00) == RASTER_BLIT_FILTER_BILINEAR) {
    DispatchBlitOp(mode, ia, [&]<class Op>() { RotateRows<Op, true>(job, ia); });
  } else {
    DispatchBlitOp(mode, ia, [&]<class Op>() { RotateRows<Op, false>(job, ia); });
  }
}
