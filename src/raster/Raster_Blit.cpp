/*
 * Implements the blits, fills, clears and pixel access over Raster_IBitmap rows. Raster_Blit clips
 * the source rectangle against both bitmaps in 64-bit arithmetic and packs the result into a
 * BlitJob. It copies a source that overlaps its destination into a temporary snapshot, then picks
 * a channel copy, an exact row move or half mix, or a weighted per-pixel operator chosen by
 * DispatchBlitOp. Fills clip with ClipToBitmap and go through FillWeighted. Every row is fetched
 * through Raster_Row, so flipped bitmaps are handled in one place.
 */
#include "Raster_Blit.h"

#include "Raster_Clip.h"
#include "Raster_Combine.h"

#include <cstring>

using namespace raster_detail;

namespace {

// A blit already clipped: both origins and the w x h size lie inside their bitmaps, so the row
// helpers do no checks.
struct BlitJob {
  Raster_IBitmap* dest;
  Raster_PixelValue* dbits;
  int dx, dy;
  Raster_IBitmap* src;
  Raster_PixelValue* sbits;
  int sx, sy;
  int w, h;
};

Raster_PixelValue* DestRow(const BlitJob& j, int row) {
  return Raster_Row(j.dest, j.dbits, j.dy + row) + j.dx;
}
const Raster_PixelValue* SrcRow(const BlitJob& j, int row) {
  return Raster_Row(j.src, j.sbits, j.sy + row) + j.sx;
}

// Applies operator Op to each destination pixel with its source pixel and the integer weight.
template <class Op> void CombineRows(const BlitJob& j, int alpha) {
  for (int row = 0; row < j.h; ++row) {
    Raster_PixelValue* d = DestRow(j, row);
    const Raster_PixelValue* s = SrcRow(j, row);
    for (int i = 0; i < j.w; ++i) {
      Op::Apply(d + i, SrcOf(s[i]), alpha);
    }
  }
}

// memmove keeps a row correct even when its source and destination share memory.
void MoveRows(const BlitJob& j) {
  for (int row = 0; row < j.h; ++row) {
    std::memmove(DestRow(j, row), SrcRow(j, row),
                 static_cast<std::size_t>(j.w) * sizeof(Raster_PixelValue));
  }
}

void HalfRows(const BlitJob& j) {
  for (int row = 0; row < j.h; ++row) {
    Raster_PixelValue* d = DestRow(j, row);
    const Raster_PixelValue* s = SrcRow(j, row);
    for (int i = 0; i < j.w; ++i) {
      d[i] = HalfMix(s[i], d[i]);
    }
  }
}

// The low two mode bits pick the source byte and the next two the destination byte, in B, G, R, A
// order; e.g. mode 0xF0 | 2 << 2 | 3 copies alpha (shift 24) into red (shift 16) and keeps the
// other three bytes.
void ChannelCopyRows(const BlitJob& j, int mode) {
  const int srcShift = (mode & 3) * 8;
  const int dstShift = ((mode >> 2) & 3) * 8;
  const Raster_PixelValue keep = ~(Raster_PixelValue{0xFF} << dstShift);
  for (int row = 0; row < j.h; ++row) {
    Raster_PixelValue* d = DestRow(j, row);
    const Raster_PixelValue* s = SrcRow(j, row);
    for (int i = 0; i < j.w; ++i) {
      const Raster_PixelValue byte = (s[i] >> srcShift) & 0xFF;
      d[i] = (d[i] & keep) | (byte << dstShift);
    }
  }
}

// Half-open rectangle intersection on both axes, tested only when both sides are the same bitmap.
bool Overlaps(const BlitJob& j) {
  return j.dest == j.src && j.dx < j.sx + j.w && j.sx < j.dx + j.w && j.dy < j.sy + j.h &&
         j.sy < j.dy + j.h;
}

} // namespace

void Raster_Blit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, const RECT* srcRect,
                 float alpha, int mode) {
  // A weight that clamps to 0 draws nothing.
  alpha = Raster_ClampAlpha(alpha);
  if (!dest || !src || alpha == 0.0f) {
    return;
  }
  const int srcW = src->getWidth();
  const int srcH = src->getHeight();
  // Held in 64 bits so that shifting and subtracting extreme int coordinates cannot overflow.
  std::int64_t sl = srcRect ? srcRect->left : 0;
  std::int64_t st = srcRect ? srcRect->top : 0;
  std::int64_t sr = srcRect ? srcRect->right : srcW;
  std::int64_t sb = srcRect ? srcRect->bottom : srcH;
  std::int64_t dx = dstx;
  std::int64_t dy = dsty;
  // A negative source origin pushes the destination by the same amount; e.g. left -3 with dstx 5
  // reads from column 0 and writes from column 8.
  if (sl < 0) {
    dx -= sl;
    sl = 0;
  }
  if (st < 0) {
    dy -= st;
    st = 0;
  }
  sr = std::min<std::int64_t>(sr, srcW);
  sb = std::min<std::int64_t>(sb, srcH);
  std::int64_t w = sr - sl;
  std::int64_t h = sb - st;
  // A negative destination origin trims the same number of columns off the start of the source.
  if (dx < 0) {
    sl -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    st -= dy;
    h += dy;
    dy = 0;
  }
  // Continuing the example with a source 10 wide and a destination 12 wide: w = min(10, 12 - 8) =
  // 4. A rectangle entirely past an edge leaves w or h non-positive.
  w = std::min<std::int64_t>(w, dest->getWidth() - dx);
  h = std::min<std::int64_t>(h, dest->getHeight() - dy);
  if (w <= 0 || h <= 0) {
    return;
  }
  Raster_PixelValue* dbits = nullptr;
  Raster_PixelValue* sbits = nullptr;
  // Pixels are fetched only after clipping; either bitmap yielding no pixels draws nothing.
  if (!Drawable(dest, &dbits) || !Drawable(src, &sbits)) {
    return;
  }
  BlitJob job{dest,
              dbits,
              static_cast<int>(dx),
              static_cast<int>(dy),
              src,
              sbits,
              static_cast<int>(sl),
              static_cast<int>(st),
              static_cast<int>(w),
              static_cast<int>(h)};

  // A source overlapping its own destination is read from a copy.
  Raster_MemBitmap snapshot(0, 0, 1);
  if (Overlaps(job)) {
    // The snapshot has line alignment 1, so its rows are exactly w pixels; if it cannot be
    // allocated nothing is drawn.
    if (!snapshot.resize(job.w, job.h)) {
      return;
    }
    // Copies the source area into the snapshot first; the main job then reads the snapshot from
    // its origin.
    BlitJob take{&snapshot, snapshot.getBits(), 0, 0, src, sbits, job.sx, job.sy, job.w, job.h};
    MoveRows(take);
    job.src = &snapshot;
    job.sbits = snapshot.getBits();
    job.sx = 0;
    job.sy = 0;
  }

  const int op = mode & RASTER_BLIT_MODE_MASK;
  // Channel copy uses neither the weight, beyond the earlier zero test, nor any operator bits.
  if (op >= RASTER_BLIT_MODE_CHANCOPY) {
    ChannelCopyRows(job, mode);
    return;
  }
  // Exact float comparisons: only weights that clamp to exactly 1 or 0.5 take the row move or the
  // per-channel halving; all others take the weighted route.
  if (op == RASTER_BLIT_MODE_COPY && !(mode & RASTER_BLIT_USE_ALPHA)) {
    if (alpha == 1.0f) {
      MoveRows(job);
      return;
    }
    if (alpha == 0.5f) {
      HalfRows(job);
      return;
    }
  }
  // A weight too small to survive Raster_Weight draws nothing.
  const int ia = Raster_Weight(alpha);
  if (ia <= 0) {
    return;
  }
  DispatchBlitOp(mode, ia, [&]<class Op>() { CombineRows<Op>(job, ia); });
}

void Raster_Blit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
                 int srcw, int srch, float alpha, int mode) {
  // The far edges are summed in 64 bits and clamped to int, so a huge width still yields a
  // rectangle that clips normally.
  const std::int64_t r = std::int64_t{srcx} + srcw;
  const std::int64_t b = std::int64_t{srcy} + srch;
  const RECT rect{srcx, srcy, static_cast<int>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX)),
                  static_cast<int>(std::clamp<std::int64_t>(b, INT32_MIN, INT32_MAX))};
  Raster_Blit(dest, src, dstx, dsty, &rect, alpha, mode);
}

void Raster_Copy(Raster_IBitmap* dest, Raster_IBitmap* src) {
  if (!dest || !src || dest == src) {
    return;
  }
  // The resize result is not checked; the blit clips to whatever size dest then has.
  dest->resize(src->getWidth(), src->getHeight());
  Raster_Blit(dest, src, 0, 0, nullptr, 1.0f, RASTER_BLIT_MODE_COPY);
}

namespace {

template <class Op>
void FillArea(Raster_IBitmap* bm, Raster_PixelValue* bits, const Area& a, const Src& s, int alpha) {
  for (int y = a.y; y < a.y + a.h; ++y) {
    Raster_PixelValue* row = Raster_Row(bm, bits, y);
    for (int x = a.x; x < a.x + a.w; ++x) {
      Op::Apply(row + x, s, alpha);
    }
  }
}

template <class Mix>
void MixArea(Raster_IBitmap* bm, Raster_PixelValue* bits, const Area& a, Mix mix) {
  for (int y = a.y; y < a.y + a.h; ++y) {
    Raster_PixelValue* row = Raster_Row(bm, bits, y);
    for (int x = a.x; x < a.x + a.w; ++x) {
      row[x] = mix(row[x]);
    }
  }
}

// The fill arithmetic for one clipped area at weight ia.
void FillWeighted(Raster_IBitmap* bm, Raster_PixelValue* bits, const Area& a,
                  Raster_PixelValue color, int ia, int mode) {
  if (ia <= 0) {
    return;
  }
  const int op = mode & RASTER_BLIT_MODE_MASK;
  // The weight stands in for the source alpha channel.
  const Src s{{Raster_GETB(color), Raster_GETG(color), Raster_GETR(color), ia}};
  // Non-copy operators are dispatched on op alone, with the weight already folded into the source.
  if (op != RASTER_BLIT_MODE_COPY) {
    DispatchSolidOp(op, ia, [&]<class Op>() { FillArea<Op>(bm, bits, a, s, ia); });
    return;
  }
  // Weights 64, 128, 192 and 256 use the exact quarter, half and three-quarter mixes or store
  // color as it is, alpha byte included; any other weight blends through OpCopy.
  switch (ia) {
  case 64:
    MixArea(bm, bits, a, [color](Raster_PixelValue p) { return QuarterMix(color, p); });
    break;
  case 128:
    MixArea(bm, bits, a, [color](Raster_PixelValue p) { return HalfMix(color, p); });
    break;
  case 192:
    MixArea(bm, bits, a, [color](Raster_PixelValue p) { return ThreeQuarterMix(color, p); });
    break;
  case 256:
    MixArea(bm, bits, a, [color](Raster_PixelValue) { return color; });
    break;
  default:
    FillArea<OpCopy>(bm, bits, a, s, ia);
    break;
  }
}

} // namespace

void Raster_FillRect(Raster_IBitmap* dest, int x, int y, int w, int h, Raster_PixelValue color,
                     float alpha, int mode) {
  alpha = Raster_ClampAlpha(alpha);
  // E.g. alpha 1 with a colour alpha of 128 gives about 0.502.
  if (mode & RASTER_BLIT_USE_ALPHA) {
    alpha *= static_cast<float>(Raster_GETA(color)) / 255.0f;
  }
  Raster_PixelValue* bits = nullptr;
  if (alpha == 0.0f || !Drawable(dest, &bits)) {
    return;
  }
  // An area clipped away entirely draws nothing.
  const Area a = ClipToBitmap(x, y, w, h, dest->getWidth(), dest->getHeight());
  if (a.Empty()) {
    return;
  }
  FillWeighted(dest, bits, a, color, Raster_Weight(alpha), mode);
}

void Raster_ClearRect(Raster_IBitmap* dest, int x, int y, int w, int h, Raster_PixelValue mask,
                      Raster_PixelValue orBits) {
  Raster_PixelValue* bits = nullptr;
  if (!Drawable(dest, &bits)) {
    return;
  }
  const Area a = ClipToBitmap(x, y, w, h, dest->getWidth(), dest->getHeight());
  MixArea(dest, bits, a, [mask, orBits](Raster_PixelValue p) { return (p & mask) | orBits; });
}

void Raster_Clear(Raster_IBitmap* dest, Raster_PixelValue color) {
  Raster_PixelValue* bits = nullptr;
  if (!Drawable(dest, &bits)) {
    return;
  }
  // Covers each row's visible width only, not the padding up to the row span.
  const Area a{0, 0, dest->getWidth(), dest->getHeight()};
  MixArea(dest, bits, a, [color](Raster_PixelValue) { return color; });
}

Raster_PixelValue Raster_GetPixel(Raster_IBitmap* bm, int x, int y) {
  Raster_PixelValue* bits = nullptr;
  if (!Drawable(bm, &bits) || x < 0 || y < 0 || x >= bm->getWidth() || y >= bm->getHeight()) {
    return 0;
  }
  return Raster_Row(bm, bits, y)[x];
}

void Raster_PutPixel(Raster_IBitmap* bm, int x, int y, Raster_PixelValue color, float alpha,
                     int mode) {
  Raster_PixelValue* bits = nullptr;
  if (!Drawable(bm, &bits) || x < 0 || y < 0 || x >= bm->getWidth() || y >= bm->getHeight()) {
    return;
  }
  // A 1 x 1 area reuses the fill arithmetic, so mode and weight act as in a one-pixel fill.
  FillWeighted(bm, bits, Area{x, y, 1, 1}, color, Raster_Weight(alpha), mode);
}
