// IColor: an ARGB colour of the editor, each component 0..255, and the named
// colours controls and text styles use.
#pragma once

#include "Raster_Types.h"

struct IColor {
  int A = 0;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor& other) const = default;
};

inline constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline constexpr IColor COLOR_BLACK(255, 0, 0, 0);
inline constexpr IColor COLOR_GRAY(255, 127, 127, 127);
inline constexpr IColor COLOR_WHITE(255, 255, 255, 255);
inline constexpr IColor COLOR_RED(255, 255, 0, 0);
inline constexpr IColor COLOR_GREEN(255, 0, 255, 0);
inline constexpr IColor COLOR_BLUE(255, 0, 0, 255);
inline constexpr IColor COLOR_YELLOW(255, 255, 255, 0);
inline constexpr IColor COLOR_ORANGE(255, 255, 127, 0);
inline constexpr IColor DEFAULT_TEXT_COLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_TEXT_ENTRY_BGCOLOR = COLOR_WHITE;
inline constexpr IColor DEFAULT_TEXT_ENTRY_FGCOLOR = COLOR_BLACK;

// The rasterizer's pixel of a colour; each component is kept to its low 8 bits.
inline constexpr Raster_PixelValue ToLicePixel(const IColor& c) {
  return Raster_RGBA(c.R, c.G, c.B, c.A);
}

inline constexpr IColor FromLicePixel(Raster_PixelValue p) {
  return IColor(Raster_GETA(p), Raster_GETR(p), Raster_GETG(p), Raster_GETB(p));
}
