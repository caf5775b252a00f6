/*
 * Draws a source rectangle, given in float coordinates, scaled into a destination rectangle; a
 * negative destination width or height mirrors that axis. Raster_ScaledBlit hands 1:1 copies to
 * Raster_Blit. Otherwise it turns the mapping into 16.16 start and step values, mirrors and clips
 * them, and packs them into a ScaleJob. ScaleRows then reads each pixel with a filter picked from
 * the step sizes.
 */
#include "Raster_Blit.h"

#include "Raster_Clip.h"
#include "Raster_Combine.h"
#include "Raster_Sampling.h"

#include <cmath>
#include <cstdlib>

using namespace raster_detail;

namespace {

constexpr std::int64_t kOne = 65536;
// The value is 111411, since integer division drops the fraction.
constexpr std::int64_t kBilinearLimit = kOne * 17 / 10; // source step 1.7
constexpr std::int64_t kSmallBoxLimit = 3 * kOne;       // shrinking by up to 3

// This op is only reached for a plain copy at weight 128, which is exactly one half. So the weight
// argument is ignored and HalfMix does the blend.
struct OpHalf {
  static void Apply(Raster_PixelValue* p, const Src& s, int /*alpha*/) {
    *p = HalfMix(Pack(s.ch), *p);
  }
};

struct ScaleJob {
  Raster_IBitmap* dest;
  Raster_PixelValue* dbits;
  int dx, dy, w, h;
  SourceView src;
  std::int64_t xstart, xstep, ystart, ystep;
};

enum class Filter { kNearest, kBilinear, kBox };

// The filter is a template argument, so the per-pixel branch is resolved at compile time. A
// destination pixel whose source position falls outside the view is left unwritten, and so is a
// whole row.
template <class Op, Filter kFilter> void ScaleRows(const ScaleJob& j, int alpha, int boxRadius) {
  const SourceView& v = j.src;
  for (int row = 0; row < j.h; ++row) {
    const std::int64_t py = j.ystart + row * j.ystep;
    // Shifting a negative position floors it: -0.5 gives -1, so the row is skipped rather than
    // read from row 0.
    const std::int64_t sy = py >> 16;
    if (sy < v.top || sy >= v.bottom) {
      continue;
    }
    const int fy = static_cast<int>(py & 0xFFFF);
    Raster_PixelValue* out = Raster_Row(j.dest, j.dbits, j.dy + row) + j.dx;
    for (int i = 0; i < j.w; ++i) {
      const std::int64_t px = j.xstart + i * j.xstep;
      const std::int64_t sx = px >> 16;
      if (sx < v.left || sx >= v.right) {
        continue;
      }
      Raster_PixelValue s = 0;
      if constexpr (kFilter == Filter::kNearest) {
        s = v.At(static_cast<int>(sx), static_cast<int>(sy));
      } else if constexpr (kFilter == Filter::kBilinear) {
        s = Bilinear(v, static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(px & 0xFFFF),
                     fy);
      } else {
        s = BoxAverage(v, static_cast<int>(sx), static_cast<int>(sy), boxRadius);
      }
      Op::Apply(out + i, SrcOf(s), alpha);
    }
  }
}

// True within 0.03 of an integer: 9.98 passes, 10.05 does not.
bool NearWhole(float v) {
  return std::fabs(v - std::round(v)) < 0.03f;
}

} // namespace

void Raster_ScaledBlit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, int dstw,
                       int dsth, float srcx, float srcy, float srcw, float srch, float alpha,
                       int mode) {
  alpha = Raster_ClampAlpha(alpha);
  if (!dest || !src || dstw == 0 || dsth == 0 || alpha == 0.0f) {
    return;
  }
  const bool bilinear = (mode & 0xFF00) == RASTER_BLIT_FILTER_BILINEAR;
  // A blit within 0.001 of 1:1 goes to Raster_Blit. With bilinear filtering it does so only when
  // the origin is nearly whole, because a fractional origin would have blended neighbours.
  if (std::fabs(srcw - static_cast<float>(dstw)) < 0.001f &&
      std::fabs(srch - static_cast<float>(dsth)) < 0.001f &&
      (!bilinear || (NearWhole(srcx) && NearWhole(srcy)))) {
    Raster_Blit(dest, src, dstx, dsty, SaturateInt(srcx + 0.5), SaturateInt(srcy + 0.5), dstw, dsth,
                alpha, mode);
    return;
  }
  Raster_PixelValue* dbits = nullptr;
  Raster_PixelValue* sbits = nullptr;
  if (!Drawable(dest, &dbits) || !Drawable(src, &sbits)) {
    return;
  }

  std::int64_t dx = dstx;
  std::int64_t dy = dsty;
  std::int64_t w = dstw;
  std::int64_t h = dsth;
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
  // This is source pixels per destination pixel in 16.16. For example, srcw 100 over w 50 gives
  // 2.0, which is 131072.
  std::int64_t xstep = SaturateInt64(std::floor(static_cast<double>(srcw) / w * kOne));
  std::int64_t ystep = SaturateInt64(std::floor(static_cast<double>(srch) / h * kOne));
  std::int64_t xstart = SaturateInt64(std::floor(static_cast<double>(srcx) * kOne));
  std::int64_t ystart = SaturateInt64(std::floor(static_cast<double>(srcy) * kOne));
  // Keep every position within 64 bits: a step beyond 2^30 (16384 source
  // pixels per destination pixel) leaves the source at once anyway.
  constexpr std::int64_t kStepLimit = std::int64_t{1} << 30;
  constexpr std::int64_t kStartLimit = std::int64_t{1} << 45;
  xstep = std::clamp(xstep, -kStepLimit, kStepLimit);
  ystep = std::clamp(ystep, -kStepLimit, kStepLimit);
  xstart = std::clamp(xstart, -kStartLimit, kStartLimit);
  ystart = std::clamp(ystart, -kStartLimit, kStartLimit);
  if (mirrorX) {
    // Start at the source position of the last destination pixel and walk back. For example, w 4,
    // start 0 and step 1.0 become start 3.0 and step -1.0, which reads 3, 2, 1, 0.
    xstart += (w - 1) * xstep;
    xstep = -xstep;
  }
  if (mirrorY) {
    ystart += (h - 1) * ystep;
    ystep = -ystep;
  }
  // The left clip also skips the source positions of the cut-off pixels. For example, dx -3 with
  // step 2.0 adds 6.0 to the start and takes 3 off the width.
  if (dx < 0) {
    xstart += -dx * xstep;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    ystart += -dy * ystep;
    h += dy;
    dy = 0;
  }
  // A rectangle that starts at or past the right or bottom edge ends with w or h at or below zero,
  // and returns below.
  w = std::min<std::int64_t>(w, dest->getWidth() - dx);
  h = std::min<std::int64_t>(h, dest->getHeight() - dy);
  // A weight can still round to 0: 0.003 gives trunc(0.768), which is 0.
  const int ia = Raster_Weight(alpha);
  if (w <= 0 || h <= 0 || ia <= 0) {
    return;
  }
  // The view is the whole source bitmap, not the srcx..srcw rectangle, so filter taps can reach
  // past the requested rectangle up to the bitmap's edges.
  const ScaleJob job{dest,
                     dbits,
                     static_cast<int>(dx),
                     static_cast<int>(dy),
                     static_cast<int>(w),
                     static_cast<int>(h),
                     SourceView{src, sbits, 0, 0, src->getWidth(), src->getHeight()},
                     xstart,
                     xstep,
                     ystart,
                     ystep};

  const bool plainCopy =
      (mode & RASTER_BLIT_MODE_MASK) == RASTER_BLIT_MODE_COPY && !(mode & RASTER_BLIT_USE_ALPHA);
  if (!bilinear) {
    if (plainCopy && ia == 128) {
      ScaleRows<OpHalf, Filter::kNearest>(job, ia, 0);
      return;
    }
    DispatchBlitOp(mode, ia, [&]<class Op>() { ScaleRows<Op, Filter::kNearest>(job, ia, 0); });
    return;
  }
  const std::int64_t ax = std::llabs(xstep);
  const std::int64_t ay = std::llabs(ystep);
  // Bilinear filtering is used while either axis steps less than 1.7 source pixels. For example,
  // steps of 2.5 and 1.0 still take this path.
  if (ax < kBilinearLimit || ay < kBilinearLimit) {
    DispatchBlitOp(mode, ia, [&]<class Op>() { ScaleRows<Op, Filter::kBilinear>(job, ia, 0); });
    return;
  }
  // Both steps are at least 1.7 here. Steps up to 3.0 use a 3x3 box; beyond that, for example 4.0,
  // a 5x5 box.
  const int radius = std::max(ax, ay) <= kSmallBoxLimit ? 1 : 2;
  DispatchBlitOp(mode, ia, [&]<class Op>() { ScaleRows<Op, Filter::kBox>(job, ia, radius); });
}
