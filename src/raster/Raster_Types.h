// Raster_Types: the pixel value, the mode word and the weight every drawing
// call of the rasterizer takes.
//
// Pixels are 32 bits, B in bits 0-7, G 8-15, R 16-23, A 24-31: in memory the
// bytes are B, G, R, A. Colours are straight (not premultiplied); alpha is a
// blending factor or a value carried along.
//
// Mode word: bits 0-7 the combine operation (RASTER_BLIT_MODE_*), bits 8-15
// the filter for scaled and rotated blits, bit 16 "use source alpha". The
// weight (alpha) is a float 0..1 turned into ia = trunc(alpha x 256); values
// outside 0..1 are clamped and NaN counts as 0.
#pragma once

#include "Gdi.h" // RECT

#include <cmath>
#include <cstdint>

using Raster_PixelValue = std::uint32_t;

inline constexpr int RASTER_BLIT_MODE_COPY = 0;
inline constexpr int RASTER_BLIT_MODE_ADD = 1;
inline constexpr int RASTER_BLIT_MODE_DODGE = 2;
inline constexpr int RASTER_BLIT_MODE_MUL = 3;
inline constexpr int RASTER_BLIT_MODE_OVERLAY = 4;
inline constexpr int RASTER_BLIT_MODE_HSVADJ = 5;
inline constexpr int RASTER_BLIT_MODE_MASK = 0xFF;
// Channel copy (Raster_Blit only): 0xF0 | destination channel << 2 | source
// channel, channels numbered B 0, G 1, R 2, A 3.
inline constexpr int RASTER_BLIT_MODE_CHANCOPY = 0xF0;
inline constexpr int RASTER_BLIT_FILTER_BILINEAR = 0x100;
inline constexpr int RASTER_BLIT_USE_ALPHA = 0x10000;

inline constexpr Raster_PixelValue Raster_RGBA(int r, int g, int b, int a) {
  return (static_cast<Raster_PixelValue>(a & 0xFF) << 24) |
         (static_cast<Raster_PixelValue>(r & 0xFF) << 16) |
         (static_cast<Raster_PixelValue>(g & 0xFF) << 8) | static_cast<Raster_PixelValue>(b & 0xFF);
}
inline constexpr int Raster_GETB(Raster_PixelValue p) {
  return static_cast<int>(p & 0xFF);
}
inline constexpr int Raster_GETG(Raster_PixelValue p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
inline constexpr int Raster_GETR(Raster_PixelValue p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
inline constexpr int Raster_GETA(Raster_PixelValue p) {
  return static_cast<int>(p >> 24);
}

// The weight as drawing calls see it: within 0..1, NaN as 0.
inline float Raster_ClampAlpha(float alpha) {
  if (!(alpha > 0.0f)) {
    return 0.0f;
  }
  return alpha < 1.0f ? alpha : 1.0f;
}

// ia = trunc(alpha x 256) of a clamped weight: 0..256.
inline int Raster_Weight(float alpha) {
  return static_cast<int>(Raster_ClampAlpha(alpha) * 256.0);
}
