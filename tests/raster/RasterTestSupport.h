// Bitmaps for rasterizer tests.
#pragma once

#include "Raster_Bitmap.h"

#include <vector>

// A bitmap whose pixels are exactly width x height in one heap block, rows
// width apart: reading or writing one pixel outside it is caught by the
// address sanitizer. Optionally stored bottom-up.
class ExactBitmap : public Raster_IBitmap {
public:
  ExactBitmap(int w, int h, Raster_PixelValue fill = 0, bool flipped = false)
      : mW(w), mH(h), mFlipped(flipped),
        mPixels(new Raster_PixelValue[static_cast<std::size_t>(w) * static_cast<std::size_t>(h)]) {
    for (int i = 0; i < w * h; ++i) {
      mPixels[i] = fill;
    }
  }
  ~ExactBitmap() override { delete[] mPixels; }
  ExactBitmap(const ExactBitmap&) = delete;
  ExactBitmap& operator=(const ExactBitmap&) = delete;

  Raster_PixelValue* getBits() override { return mPixels; }
  int getWidth() override { return mW; }
  int getHeight() override { return mH; }
  int getRowSpan() override { return mW; }
  bool isFlipped() override { return mFlipped; }
  bool resize(int, int) override { return false; } // a fixed size

  // Pixel (x, y) counted from the top of the image.
  Raster_PixelValue& At(int x, int y) { return mPixels[(mFlipped ? mH - 1 - y : y) * mW + x]; }
  std::vector<Raster_PixelValue> Image() {
    std::vector<Raster_PixelValue> out;
    for (int y = 0; y < mH; ++y) {
      for (int x = 0; x < mW; ++x) {
        out.push_back(At(x, y));
      }
    }
    return out;
  }
  // Pixels different from the fill value.
  int CountNot(Raster_PixelValue fill) {
    int n = 0;
    for (int i = 0; i < mW * mH; ++i) {
      n += mPixels[i] != fill;
    }
    return n;
  }

private:
  int mW, mH;
  bool mFlipped;
  Raster_PixelValue* mPixels;
};

// An asymmetric picture: a red "F" on blue, with distinct alphas, so flips,
// mirrors and channel swaps all show.
inline void PaintF(ExactBitmap& bm) {
  const int w = bm.getWidth();
  const int h = bm.getHeight();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool stem = x >= w / 5 && x < w * 2 / 5 && y >= h / 6 && y < h * 5 / 6;
      const bool top = y >= h / 6 && y < h * 2 / 6 && x >= w / 5 && x < w * 4 / 5;
      const bool bar = y >= h * 3 / 6 && y < h * 4 / 6 && x >= w / 5 && x < w * 3 / 5;
      bm.At(x, y) = (stem || top || bar) ? Raster_RGBA(220, 20, 10, 255)
                                         : Raster_RGBA(10, 30, 200, 128 + (x + y) % 100);
    }
  }
}
