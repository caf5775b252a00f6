// ArtLight: the one light every image is drawn under, surface shading for
// bevelled shapes, and the repeatable noise the metal finishes are made of.
//
// Light falls from the upper left and somewhat from the front, so raised
// edges facing up-left catch it, edges facing down-right fall in shade and
// shadows fall down and to the right. Noise comes from an integer hash of
// the pixel position: the same picture every run, on every machine.
#pragma once

#include "ArtCanvas.h"

#include <cmath>
#include <cstdint>

// Towards the light: left, up and out of the panel (screen y grows down).
inline constexpr double ART_LIGHT_X = -0.42;
inline constexpr double ART_LIGHT_Y = -0.56;
inline constexpr double ART_LIGHT_Z = 0.714;
// Where shadows fall, in pixels per pixel of height.
inline constexpr double ART_SHADOW_DX = 0.6;
inline constexpr double ART_SHADOW_DY = 0.8;

// Brightness factor of a surface tilted by slope (0 flat, 1 upright) towards
// the outward direction (nx, ny), against a flat surface's: above 1 where it
// faces the light.
inline double ArtTiltLight(double nx, double ny, double slope) {
  const double s = std::clamp(slope, 0.0, 1.0);
  const double z = std::sqrt(1.0 - s * s);
  return (nx * s * ART_LIGHT_X + ny * s * ART_LIGHT_Y + z * ART_LIGHT_Z) / ART_LIGHT_Z;
}

// The outward direction of a shape's edge at p, from its distance field.
template <class Shape> ArtVec ArtOutward(const Shape& shape, ArtVec p) {
  const double h = 0.35;
  const double gx = shape({p.x + h, p.y}) - shape({p.x - h, p.y});
  const double gy = shape({p.x, p.y + h}) - shape({p.x, p.y - h});
  const double len = ArtLength(gx, gy);
  if (len <= 0.0) {
    return {0.0, 0.0};
  }
  return {gx / len, gy / len};
}

// Brightness of a shape with a rounded bevel of the given width along its
// edge: the edge slopes down outward, flat inside.
template <class Shape> double ArtBevelLight(const Shape& shape, ArtVec p, double width) {
  const double depth = -shape(p);
  if (depth >= width || width <= 0.0) {
    return 1.0;
  }
  const ArtVec n = ArtOutward(shape, p);
  const double t = std::clamp(depth / width, 0.0, 1.0);
  // A quarter round: upright at the very edge, flat at the bevel's inner end.
  const double slope = std::sqrt(std::max(0.0, 1.0 - t * t)) * 0.9;
  return ArtTiltLight(n.x, n.y, slope);
}

// A number in [0, 1) from integer coordinates and a seed.
inline double ArtHash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  h *= 0x27d4eb2du;
  h ^= h >> 16;
  return (h & 0xFFFFFFu) / 16777216.0;
}

// Smooth noise along one axis: random values at whole positions, blended.
inline double ArtNoise1(double x, int row, std::uint32_t seed) {
  const double fx = std::floor(x);
  const int ix = static_cast<int>(fx);
  const double t = x - fx;
  const double s = t * t * (3.0 - 2.0 * t);
  return ArtHash(ix, row, seed) * (1.0 - s) + ArtHash(ix + 1, row, seed) * s;
}

// Grain of brushed metal at a pixel, about -1..1: long streaks along x with
// a little fine speckle, every row its own.
inline double ArtBrushed(int x, int y, std::uint32_t seed) {
  const double offset = ArtHash(0, y, seed + 7u) * 500.0;
  const double streak = ArtNoise1((x + offset) / 57.0, y, seed) * 0.55 +
                        ArtNoise1((x + offset) / 13.0, y, seed + 1u) * 0.3 +
                        ArtHash(x, y, seed + 2u) * 0.15;
  const double band = ArtNoise1(y / 3.0, 0, seed + 3u) * 0.5;
  return (streak + band) * 2.0 / 1.5 - 1.0;
}
