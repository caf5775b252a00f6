// IGraphics: the drawing operations controls call, each a thin mapping onto
// the rasterizer, always into the off-screen bitmap.
#include "IGraphics.h"

#include "Raster_Blit.h"
#include "Raster_Draw.h"

#include <algorithm>
#include <cmath>

namespace {

// A float coordinate as the rasterizer takes it: truncated toward zero, held
// within int (not a number gives 0).
int TruncCoord(float v) {
  // A NaN compares unequal to itself. 2147483520 is the largest float below 2^31, and converting a
  // larger float to int is undefined, so both ends are held at ±2147483520. Otherwise the cast
  // truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
  if (!(v == v)) {
    return 0;
  }
  if (v >= 2147483520.0f) {
    return 2147483520;
  }
  if (v <= -2147483520.0f) {
    return -2147483520;
  }
  return static_cast<int>(v);
}

} // namespace

// Draws pBitmap's pixels, starting at (srcX, srcY), into pDest clipped to the paint area. The
// source origin moves by as much as clipping moved the destination corner: pDest.L = -10 with the
// paint area starting at 0 reads from srcX + 10. Null arguments give false, but having nothing to
// draw still counts as success.
bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY,
                           const IChannelBlend* pBlend) {
  if (!pBitmap || !pDest) {
    return false;
  }
  const IRECT r = pDest->Intersect(mPaintArea);
  if (r.Empty() || !pBitmap->mData) {
    return true;
  }
  Raster_Blit(mScreenBitmap.get(), pBitmap->mData, r.L, r.T, srcX + r.L - pDest->L,
              srcY + r.T - pDest->T, r.W(), r.H(), BlendWeight(pBlend), BlendMode(pBlend));
  return true;
}

// Selects one frame of a strip and draws it through the offset overload; states 0 and 1 both show
// the first frame.
bool IGraphics::DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int bmpState,
                           const IChannelBlend* pBlend) {
  if (!pBitmap) {
    return false;
  }
  int srcX = 0;
  int srcY = 0;
  if (bmpState >= 2 && pBitmap->N >= 2) {
    // Frame offsets are rounded from the whole image, not multiples of the
    // integer frame size: strips whose size the frame count does not divide
    // still show every frame from where it starts.
    const double extent = pBitmap->mFramesAreHorizontal ? pBitmap->W : pBitmap->H;
    // Example: W = 100, N = 3, horizontal: state 2 starts at 33.3 + 0.5 → 33 and state 3 at 66.7 +
    // 0.5 → 67.
    const int offset =
        static_cast<int>(static_cast<double>(bmpState - 1) * extent / pBitmap->N + 0.5);
    (pBitmap->mFramesAreHorizontal ? srcX : srcY) = offset;
  }
  return DrawBitmap(pBitmap, pDest, srcX, srcY, pBlend);
}

// Centres the whole bitmap on (destCtrX, destCtrY) with bilinear filtering. angle goes to the
// rasterizer unconverted, unlike DrawRotatedMask, which converts degrees to radians.
// yOffsetZeroDeg is passed on as the rasterizer's final offset argument.
bool IGraphics::DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle,
                                  int yOffsetZeroDeg, const IChannelBlend* pBlend) {
  if (!pBitmap) {
    return false;
  }
  const int w = pBitmap->W;
  const int h = pBitmap->H;
  Raster_RotatedBlit(mScreenBitmap.get(), pBitmap->mData, destCtrX - w / 2, destCtrY - h / 2, w, h,
                     0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h),
                     static_cast<float>(angle), false, BlendWeight(pBlend),
                     BlendMode(pBlend) | RASTER_BLIT_FILTER_BILINEAR, 0.0f,
                     static_cast<float>(yOffsetZeroDeg));
  return true;
}

// Composes in a scratch bitmap that is kept across calls. It starts from the base image, then the
// mask is rotated in additively and the top is rotated in by copy, both weighted by their alpha.
// The result is blitted at (x, y), clipped to the paint area, with the caller's blend. Without
// base pixels nothing is drawn, but the call succeeds.
bool IGraphics::DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y,
                                double angle, const IChannelBlend* pBlend) {
  if (!pBase || !pMask || !pTop) {
    return false;
  }
  if (!pBase->mData) {
    return true;
  }
  if (!mScratchBitmap) {
    mScratchBitmap = std::make_unique<Raster_MemBitmap>(0, 0, 4);
  }
  Raster_IBitmap* scratch = mScratchBitmap.get();
  Raster_Copy(scratch, pBase->mData);
  const int w = pBase->W;
  const int h = pBase->H;
  Raster_ClearRect(scratch, 0, 0, w, h, 0x00FFFFFFu, 0u);
  const double radians = angle * 3.141592653589793 / 180.0;
  // An odd width has no pixel boundary at its middle: turn about the middle
  // of the centre pixel instead.
  const float xCentreOffset = (w % 2) ? -0.5f : 0.0f;
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  Raster_RotatedBlit(scratch, pMask->mData, 0, 0, w, h, 0.0f, 0.0f, fw, fh,
                     static_cast<float>(radians), true, 1.0f,
                     RASTER_BLIT_MODE_ADD | RASTER_BLIT_FILTER_BILINEAR | RASTER_BLIT_USE_ALPHA,
                     xCentreOffset, 0.0f);
  Raster_RotatedBlit(scratch, pTop->mData, 0, 0, w, h, 0.0f, 0.0f, fw, fh,
                     static_cast<float>(radians), true, 1.0f,
                     RASTER_BLIT_MODE_COPY | RASTER_BLIT_FILTER_BILINEAR | RASTER_BLIT_USE_ALPHA,
                     xCentreOffset, 0.0f);
  const IRECT r = IRECT(x, y, x + w, y + h).Intersect(mPaintArea);
  if (!r.Empty()) {
    Raster_Blit(mScreenBitmap.get(), scratch, r.L, r.T, r.L - x, r.T - y, r.W(), r.H(),
                BlendWeight(pBlend), BlendMode(pBlend));
  }
  return true;
}

// Unlike DrawBitmap, this applies no clip to the paint area; the rectangle goes straight to the
// rasterizer.
bool IGraphics::FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend) {
  if (!pColor || !pR) {
    return false;
  }
  Raster_FillRect(mScreenBitmap.get(), pR->L, pR->T, pR->W(), pR->H(), ToLicePixel(*pColor),
                  BlendWeight(pBlend), BlendMode(pBlend));
  return true;
}

// Outlines with four one-pixel, fully opaque copy lines; the right and bottom edges lie on R and B
// themselves.
bool IGraphics::DrawRect(const IColor* pColor, IRECT* pR) {
  if (!pColor || !pR) {
    return false;
  }
  const Raster_PixelValue c = ToLicePixel(*pColor);
  Raster_IBitmap* screen = mScreenBitmap.get();
  Raster_Line(screen, pR->L, pR->T, pR->R, pR->T, c, 1.0f, RASTER_BLIT_MODE_COPY, false);
  Raster_Line(screen, pR->L, pR->B, pR->R, pR->B, c, 1.0f, RASTER_BLIT_MODE_COPY, false);
  Raster_Line(screen, pR->L, pR->T, pR->L, pR->B, c, 1.0f, RASTER_BLIT_MODE_COPY, false);
  Raster_Line(screen, pR->R, pR->T, pR->R, pR->B, c, 1.0f, RASTER_BLIT_MODE_COPY, false);
  return true;
}

bool IGraphics::DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2,
                         const IChannelBlend* pBlend, bool antiAlias) {
  if (!pColor) {
    return false;
  }
  Raster_Line(mScreenBitmap.get(), TruncCoord(x1), TruncCoord(y1), TruncCoord(x2), TruncCoord(y2),
              ToLicePixel(*pColor), BlendWeight(pBlend), BlendMode(pBlend), antiAlias);
  return true;
}

// angle is in radians, measured clockwise from straight up on a y-down screen. At 0 the line runs
// from (cx, cy - rMin) to (cx, cy - rMax); at π/2 it points right.
bool IGraphics::DrawRadialLine(const IColor* pColor, float cx, float cy, float angle, float rMin,
                               float rMax, const IChannelBlend* pBlend, bool antiAlias) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return DrawLine(pColor, cx + rMin * s, cy - rMin * c, cx + rMax * s, cy - rMax * c, pBlend,
                  antiAlias);
}

// Both integer forms draw a full-strength copy line with no blend.
bool IGraphics::DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi) {
  if (!pColor) {
    return false;
  }
  Raster_Line(mScreenBitmap.get(), xi, yLo, xi, yHi, ToLicePixel(*pColor), 1.0f,
              RASTER_BLIT_MODE_COPY, false);
  return true;
}

bool IGraphics::DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi) {
  if (!pColor) {
    return false;
  }
  Raster_Line(mScreenBitmap.get(), xLo, yi, xHi, yi, ToLicePixel(*pColor), 1.0f,
              RASTER_BLIT_MODE_COPY, false);
  return true;
}

// x is a fraction of the width, clamped to 0..1, with NaN taken as 0. With W = 100, x = 0.25 draws
// at L + 25, and x = 1 lands on R.
bool IGraphics::DrawVerticalLine(const IColor* pColor, IRECT* pR, float x) {
  if (!pR) {
    return false;
  }
  x = std::clamp(x == x ? x : 0.0f, 0.0f, 1.0f);
  const int xi = pR->L + static_cast<int>(static_cast<float>(pR->W()) * x);
  return DrawVerticalLine(pColor, xi, pR->T, pR->B);
}

// y is a fraction of the height counted up from the bottom: 0 draws on B and 1 on T.
bool IGraphics::DrawHorizontalLine(const IColor* pColor, IRECT* pR, float y) {
  if (!pR) {
    return false;
  }
  y = std::clamp(y == y ? y : 0.0f, 0.0f, 1.0f);
  const int yi = pR->B - static_cast<int>(static_cast<float>(pR->H()) * y);
  return DrawHorizontalLine(pColor, yi, pR->L, pR->R);
}

bool IGraphics::DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle,
                        float maxAngle, const IChannelBlend* pBlend, bool antiAlias) {
  if (!pColor) {
    return false;
  }
  Raster_Arc(mScreenBitmap.get(), cx, cy, r, minAngle, maxAngle, ToLicePixel(*pColor),
             BlendWeight(pBlend), BlendMode(pBlend), antiAlias);
  return true;
}

bool IGraphics::DrawCircle(const IColor* pColor, float cx, float cy, float r,
                           const IChannelBlend* pBlend, bool antiAlias) {
  if (!pColor) {
    return false;
  }
  Raster_Circle(mScreenBitmap.get(), cx, cy, r, ToLicePixel(*pColor), BlendWeight(pBlend),
                BlendMode(pBlend), antiAlias);
  return true;
}

bool IGraphics::FillCircle(const IColor* pColor, int cx, int cy, float r,
                           const IChannelBlend* pBlend, bool antiAlias) {
  if (!pColor) {
    return false;
  }
  Raster_FillCircle(mScreenBitmap.get(), static_cast<float>(cx), static_cast<float>(cy), r,
                    ToLicePixel(*pColor), BlendWeight(pBlend), BlendMode(pBlend), antiAlias);
  return true;
}

bool IGraphics::RoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend,
                          int cornerRadius, bool antiAlias) {
  if (!pColor || !pR) {
    return false;
  }
  Raster_RoundRect(mScreenBitmap.get(), pR->L, pR->T, pR->W(), pR->H(), cornerRadius,
                   ToLicePixel(*pColor), BlendWeight(pBlend), BlendMode(pBlend), antiAlias);
  return true;
}

// Fills a cross of three rectangles, a full-height middle column and two side strips between the
// corners, then a disc at each corner. The right and bottom disc centres sit one pixel further in.
// With x = 0, w = 20 and cr = 5, the middle column spans 5..15, the side strips 0..5 and 15..20,
// and the centres sit at x = 5 and x = 14.
bool IGraphics::FillRoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cr,
                              bool antiAlias) {
  if (!pColor || !pR) {
    return false;
  }
  Raster_IBitmap* screen = mScreenBitmap.get();
  const Raster_PixelValue c = ToLicePixel(*pColor);
  const float weight = BlendWeight(pBlend);
  const int mode = BlendMode(pBlend);
  const int x = pR->L;
  const int y = pR->T;
  const int w = pR->W();
  const int h = pR->H();
  const float r = static_cast<float>(cr);
  Raster_FillRect(screen, x + cr, y, w - 2 * cr, h, c, weight, mode);
  Raster_FillRect(screen, x, y + cr, cr, h - 2 * cr, c, weight, mode);
  Raster_FillRect(screen, x + w - cr, y + cr, cr, h - 2 * cr, c, weight, mode);
  auto corner = [&](int cx, int cy) {
    Raster_FillCircle(screen, static_cast<float>(cx), static_cast<float>(cy), r, c, weight, mode,
                      antiAlias);
  };
  corner(x + cr, y + cr);
  corner(x + w - cr - 1, y + h - cr - 1);
  corner(x + w - cr - 1, y + cr);
  corner(x + cr, y + h - cr - 1);
  return true;
}

// Only the colour is checked; any three points go to the rasterizer.
bool IGraphics::FillTriangle(const IColor* pColor, int x1, int y1, int x2, int y2, int x3, int y3,
                             const IChannelBlend* pBlend) {
  if (!pColor) {
    return false;
  }
  Raster_FillTriangle(mScreenBitmap.get(), x1, y1, x2, y2, x3, y3, ToLicePixel(*pColor),
                      BlendWeight(pBlend), BlendMode(pBlend));
  return true;
}

// Null coordinate arrays give false; npoints and the point order go to the rasterizer as given.
bool IGraphics::FillIConvexPolygon(const IColor* pColor, const int* x, const int* y, int npoints,
                                   const IChannelBlend* pBlend) {
  if (!pColor || !x || !y) {
    return false;
  }
  Raster_FillConvexPolygon(mScreenBitmap.get(), x, y, npoints, ToLicePixel(*pColor),
                           BlendWeight(pBlend), BlendMode(pBlend));
  return true;
}

// Adding 0.5 before truncating rounds non-negative coordinates to the nearest pixel (2.6 → 3).
// Because truncation is toward zero, -0.7 becomes 0.
bool IGraphics::DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend,
                          bool /*antiAlias*/) {
  if (!pColor) {
    return false;
  }
  Raster_PutPixel(mScreenBitmap.get(), TruncCoord(x + 0.5f), TruncCoord(y + 0.5f),
                  ToLicePixel(*pColor), BlendWeight(pBlend), BlendMode(pBlend));
  return true;
}

// Writes the colour straight into the row with no blending and no paint-area clip. Only the
// bitmap's own bounds are checked, and coordinates outside them give false.
bool IGraphics::ForcePixel(const IColor* pColor, int x, int y) {
  Raster_IBitmap* screen = mScreenBitmap.get();
  if (!pColor || !screen || !screen->getBits() || x < 0 || y < 0 || x >= screen->getWidth() ||
      y >= screen->getHeight()) {
    return false;
  }
  Raster_Row(screen, screen->getBits(), y)[x] = ToLicePixel(*pColor);
  return true;
}

IColor IGraphics::GetPoint(int x, int y) {
  return FromLicePixel(Raster_GetPixel(mScreenBitmap.get(), x, y));
}

// Null when no off-screen bitmap exists yet.
Raster_PixelValue* IGraphics::GetBits() {
  return mScreenBitmap ? mScreenBitmap->getBits() : nullptr;
}
