/*
 * Owns a memory drawing context and its frame buffer. resize reuses the allocation when it is
 * large enough and otherwise replaces it.
 */
#include "Raster_Bitmap.h"

Raster_SysBitmap::Raster_SysBitmap(int w, int h) {
  resize(w, h);
}

Raster_SysBitmap::~Raster_SysBitmap() {
  GDI_DeleteGfxContext(mDC);
}

bool Raster_SysBitmap::resize(int w, int h) {
  if (w == mWidth && h == mHeight) {
    return false;
  }
  if (w > RASTER_MAX_BITMAP_SIDE || h > RASTER_MAX_BITMAP_SIDE) {
    return false;
  }
  // Shrinking, or growing within the allocated span and height, only changes the visible size.
  if (w > 0 && h > 0 && mDC && mBits && mRowSpan >= w && mAllocHeight >= h) {
    mWidth = w;
    mHeight = h;
    return true;
  }
  GDI_DeleteGfxContext(mDC);
  mDC = nullptr;
  mBits = nullptr;
  mWidth = 0;
  mHeight = 0;
  mRowSpan = 0;
  mAllocHeight = 0;
  if (w <= 0 || h <= 0) {
    return false;
  }
  // Rows are rounded up to a multiple of 4 pixels, so w 5 gives a span of 8.
  const int span = (w + 3) & ~3;
  HDC dc = GDI_CreateMemContext(nullptr, span, h);
  Raster_PixelValue* bits = GDI_GetCtxFrameBuffer(dc);
  if (!bits) {
    GDI_DeleteGfxContext(dc);
    return false;
  }
  mDC = dc;
  mBits = bits;
  mWidth = w;
  mHeight = h;
  mRowSpan = span;
  mAllocHeight = h;
  return true;
}
