/*
 * Keeps a picture as premultiplied doubles in row-major order, one entry per pixel of width times
 * height. Blend lays one colour over one pixel by the "over" rule, FillMask repeats it across a
 * coverage mask, and At divides premultiplication back out. WriteTo then rounds each pixel to
 * 8-bit components and writes it into a bitmap row.
 */
#include "ArtCanvas.h"

#include "Raster_Types.h"

#include <cstddef>

// Negative sizes become 0, so the size product cannot wrap and the canvas is simply empty; every
// pixel starts as transparent black.
ArtCanvas::ArtCanvas(int width, int height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight)) {}

void ArtCanvas::Blend(int x, int y, const ArtColor& c, double coverage) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
    return;
  }
  // Example: colour alpha 0.5 at coverage 0.5 gives a = 0.25 and keep = 0.75, so an opaque pixel
  // stays at alpha 0.25 + 1 × 0.75 = 1.
  const double a = ArtClamp01(c.a) * ArtClamp01(coverage);
  Premultiplied& p = mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
                             static_cast<std::size_t>(x)];
  const double keep = 1.0 - a;
  p.r = ArtClamp01(c.r) * a + p.r * keep;
  p.g = ArtClamp01(c.g) * a + p.g * keep;
  p.b = ArtClamp01(c.b) * a + p.b * keep;
  p.a = a + p.a * keep;
}

void ArtCanvas::FillMask(const ArtMask& mask, int x, int y, const ArtColor& c) {
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      const double cover = mask.At(mx, my);
      if (cover > 0.0) {
        Blend(x + mx, y + my, c, cover);
      }
    }
  }
}

ArtColor ArtCanvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
    return {0.0, 0.0, 0.0, 0.0};
  }
  const Premultiplied& p = mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
                                   static_cast<std::size_t>(x)];
  // A pixel with no alpha carries no colour to recover, and returning early also avoids dividing
  // by zero.
  if (p.a <= 0.0) {
    return {0.0, 0.0, 0.0, 0.0};
  }
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

namespace {

int ToByte(double v) {
  // Rounds to the nearest step: 0.5 maps to floor(128.0) = 128, and values outside 0..1 clip to 0
  // or 255.
  return static_cast<int>(std::floor(ArtClamp01(v) * 255.0 + 0.5));
}

} // namespace

void ArtCanvas::WriteTo(Raster_IBitmap* bitmap, int destY) const {
  Raster_PixelValue* bits = bitmap->getBits();
  if (!bits) {
    return;
  }
  // Rows are clipped to what fits below destY; when destY is at or past the bitmap's height, rows
  // is not positive and nothing is written.
  const int rows = std::min(mHeight, bitmap->getHeight() - destY);
  const int cols = std::min(mWidth, bitmap->getWidth());
  for (int y = 0; y < rows; ++y) {
    Raster_PixelValue* row = Raster_Row(bitmap, bits, destY + y);
    for (int x = 0; x < cols; ++x) {
      const ArtColor c = At(x, y);
      const int a = ToByte(c.a);
      // A fully transparent pixel carries no colour, so identical pictures
      // give identical bytes whatever lay under their edges.
      row[x] = a == 0 ? 0u : Raster_RGBA(ToByte(c.r), ToByte(c.g), ToByte(c.b), a);
    }
  }
}
