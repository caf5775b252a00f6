// ArtCanvas: a picture in double precision that the generator paints shapes
// into, one layer over the next, before it is rounded to an 8-bit bitmap.
//
// Pixels are stored premultiplied (r, g, b scaled by a), so layers combine
// with the plain "over" rule and soft edges stay free of dark fringes. Shapes
// are signed distance functions: negative inside, positive outside, in
// pixels; a pixel's coverage is how much of it lies inside, found from the
// distance at its centre, which antialiases every edge the same way.
#pragma once

#include "Raster_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A straight (not premultiplied) colour, components 0..1.
struct ArtColor {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

inline constexpr ArtColor ArtRgb(int r, int g, int b, double a = 1.0) {
  return {r / 255.0, g / 255.0, b / 255.0, a};
}

inline ArtColor ArtMix(const ArtColor& from, const ArtColor& to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

// Colour times a brightness factor, alpha kept; results beyond 1 clip later.
inline ArtColor ArtLit(const ArtColor& c, double k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

inline ArtColor ArtWithAlpha(const ArtColor& c, double a) {
  return {c.r, c.g, c.b, a};
}

struct ArtVec {
  double x = 0.0;
  double y = 0.0;
};

inline double ArtLength(double x, double y) {
  return std::sqrt(x * x + y * y);
}

inline double ArtClamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

inline double ArtSmoothStep(double edge0, double edge1, double v) {
  const double t = ArtClamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

// How much of a pixel a shape covers, from the signed distance at its centre.
inline double ArtCoverage(double distance) {
  return ArtClamp01(0.5 - distance);
}

// Signed distances ----------------------------------------------------------

inline double ArtSdCircle(ArtVec p, ArtVec centre, double radius) {
  return ArtLength(p.x - centre.x, p.y - centre.y) - radius;
}

// A rectangle with rounded corners, given by its centre and half sizes.
inline double ArtSdRoundRect(ArtVec p, ArtVec centre, double halfWidth, double halfHeight,
                             double radius) {
  const double qx = std::abs(p.x - centre.x) - halfWidth + radius;
  const double qy = std::abs(p.y - centre.y) - halfHeight + radius;
  return ArtLength(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// A segment from a to b thickened to a radius (round ends).
inline double ArtSdCapsule(ArtVec p, ArtVec a, ArtVec b, double radius) {
  const double px = p.x - a.x;
  const double py = p.y - a.y;
  const double bx = b.x - a.x;
  const double by = b.y - a.y;
  const double len2 = bx * bx + by * by;
  const double h = len2 > 0.0 ? ArtClamp01((px * bx + py * by) / len2) : 0.0;
  return ArtLength(px - bx * h, py - by * h) - radius;
}

// The point at an angle (degrees, 0 up, clockwise) and distance from a centre.
inline ArtVec ArtPolar(ArtVec centre, double degrees, double radius) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// An 8-bit coverage mask (text), 0..1 per pixel.
struct ArtMask {
  int width = 0;
  int height = 0;
  std::vector<double> coverage;

  double At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return 0.0;
    }
    return coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
  }
};

class ArtCanvas {
public:
  ArtCanvas(int width, int height);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Lays colour c over pixel (x, y) at the given coverage; outside pixels
  // are ignored.
  void Blend(int x, int y, const ArtColor& c, double coverage);

  // Paints a shape: for every pixel of the box (clipped to the canvas) with
  // some coverage, paint(point) gives the colour laid over it. Points are
  // pixel centres.
  template <class Shape, class Paint>
  void Fill(int left, int top, int right, int bottom, Shape shape, Paint paint) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const ArtVec p{x + 0.5, y + 0.5};
        const double cover = ArtCoverage(shape(p));
        if (cover > 0.0) {
          Blend(x, y, paint(p), cover);
        }
      }
    }
  }

  // Lays a mask's pixels over the canvas with its top left at (x, y).
  void FillMask(const ArtMask& mask, int x, int y, const ArtColor& c);

  // The straight colour of a pixel (transparent black outside).
  ArtColor At(int x, int y) const;

  // Writes the canvas into a bitmap of the same size: straight 8-bit
  // B, G, R, A, each component rounded to the nearest step.
  void WriteTo(Raster_IBitmap* bitmap, int destY = 0) const;

private:
  struct Premultiplied {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
  };
  int mWidth;
  int mHeight;
  std::vector<Premultiplied> mPixels;
};
