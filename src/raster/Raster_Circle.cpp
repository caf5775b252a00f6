/*
 * Draws circle outlines, filled discs, arcs and rounded rectangles onto a bitmap. Circles enter
 * through CircleEntry, which turns alpha into an integer weight, builds a Canvas and drops circles
 * whose box misses it. DrawCircle then chooses among four ways of drawing: a whole-canvas fill
 * when the canvas lies deep inside, a fixed mask for small outline radii, the antialiased
 * SmoothCircle, or the integer MidpointCircle. The lambdas it passes to DispatchPrimitive are
 * instantiated with pixel-writer types chosen from the blend mode. Raster_Arc draws the circle
 * once per quarter-turn piece, clipped to that piece's box, and Raster_RoundRect joins four lines
 * with four such arcs.
 */
#include "Raster_Draw.h"

#include "Raster_Plot.h"

#include <cmath>
#include <cstdint>
#include <numbers>

using namespace raster_detail;

namespace {

// One size x size grid per radius, row-major and centred on the circle; smooth holds a coverage
// byte per pixel, plain one character per pixel.
struct CircleMask {
  float radius;
  int size;
  const std::uint8_t* smooth; // antialiased coverage
  const char* plain;          // rows of '1' and '0'
};

// clang-format off
constexpr std::uint8_t kSmooth15[] = {
  0x4F, 0xFF, 0xFF, 0x4F,
  0xFF, 0x0F, 0x0F, 0xFF,
  0xFF, 0x0F, 0x0F, 0xFF,
  0x4F, 0xFF, 0xFF, 0x4F};
constexpr std::uint8_t kSmooth20[] = {
  0x0F, 0xBF, 0xFF, 0xBF, 0x0F,
  0xBF, 0xD1, 0x4F, 0xD1, 0xBF,
  0xFF, 0x4F, 0x00, 0x4F, 0xFF,
  0xBF, 0xD1, 0x4F, 0xD1, 0xBF,
  0x0F, 0xBF, 0xFF, 0xBF, 0x0F};
constexpr std::uint8_t kSmooth25[] = {
  0x0F, 0xBF, 0xFF, 0xFF, 0xBF, 0x0F,
  0xBF, 0xD1, 0x4F, 0x4F, 0xD1, 0xBF,
  0xFF, 0x4F, 0x00, 0x00, 0x4F, 0xFF,
  0xFF, 0x4F, 0x00, 0x00, 0x4F, 0xFF,
  0xBF, 0xD1, 0x4F, 0x4F, 0xD1, 0xBF,
  0x0F, 0xBF, 0xFF, 0xFF, 0xBF, 0x0F};
constexpr std::uint8_t kSmooth30[] = {
  0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x8F, 0x00,
  0x8F, 0xFF, 0x61, 0x40, 0x61, 0xFF, 0x8F,
  0xFF, 0x70, 0x00, 0x00, 0x00, 0x70, 0xFF,
  0xFF, 0x30, 0x00, 0x00, 0x00, 0x30, 0xFF,
  0xFF, 0x70, 0x00, 0x00, 0x00, 0x70, 0xFF,
  0x8F, 0xFF, 0x61, 0x40, 0x61, 0xFF, 0x8F,
  0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x8F, 0x00};
constexpr std::uint8_t kSmooth35[] = {
  0x00, 0x4F, 0xDE, 0xFF, 0xFF, 0xDE, 0x4F, 0x00,
  0x4F, 0xFF, 0xB0, 0x40, 0x40, 0xB0, 0xFF, 0x4F,
  0xDE, 0xB0, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xDE,
  0xFF, 0x40, 0x00, 0x00, 0x00, 0x00, 0x40, 0xFF,
  0xFF, 0x40, 0x00, 0x00, 0x00, 0x00, 0x40, 0xFF,
  0xDE, 0xB0, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xDE,
  0x4F, 0xFF, 0xB0, 0x40, 0x40, 0xB0, 0xFF, 0x4F,
  0x00, 0x4F, 0xDE, 0xFF, 0xFF, 0xDE, 0x4F, 0x00};
constexpr std::uint8_t kSmooth40[] = {
  0x00, 0x1F, 0xB0, 0xFF, 0xFF, 0xFF, 0xB0, 0x1F, 0x00,
  0x1F, 0xF0, 0xD1, 0x4F, 0x40, 0x4F, 0xD1, 0xF0, 0x1F,
  0xB0, 0xD1, 0x0F, 0x00, 0x00, 0x00, 0x0F, 0xD1, 0xB0,
  0xFF, 0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4F, 0xFF,
  0xFF, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0xFF,
  0xFF, 0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4F, 0xFF,
  0xB0, 0xD1, 0x0F, 0x00, 0x00, 0x00, 0x0F, 0xD1, 0xB0,
  0x1F, 0xF0, 0xD1, 0x4F, 0x40, 0x4F, 0xD1, 0xF0, 0x1F,
  0x00, 0x1F, 0xB0, 0xFF, 0xFF, 0xFF, 0xB0, 0x1F, 0x00};

constexpr CircleMask kMasks[] = {
  {1.5f, 4, kSmooth15,
   "0110" "1001" "1001" "0110"},
  {2.0f, 5, kSmooth20,
   "00100" "01010" "10001" "01010" "00100"},
  {2.5f, 6, kSmooth25,
   "001100" "010010" "100001" "100001" "010010" "001100"},
  {3.0f, 7, kSmooth30,
   "0011100" "0100010" "1000001" "1000001" "1000001" "0100010" "0011100"},
  {3.5f, 8, kSmooth35,
   "00111100" "01100110" "11000011" "10000001" "10000001" "11000011" "01100110" "00111100"},
  {4.0f, 9, kSmooth40,
   "001111100" "011000110" "110000011" "100000001" "100000001" "100000001" "110000011"
   "011000110" "001111100"},
};
// clang-format on

const CircleMask* MaskFor(float r) {
  // Exact comparison: only radii of exactly 1.5 to 4 in half steps get a mask, so 2.01 takes the
  // general path.
  for (const CircleMask& m : kMasks) {
    if (m.radius == r) {
      return &m;
    }
  }
  return nullptr;
}

template <class Weighted>
void StampMask(const Canvas& cv, const Src& s, int ia, const CircleMask& m, float cx, float cy,
               float r, bool aa) {
  // The grid's top-left is the centre minus the radius: radius 2 at (10, 10) covers pixels 8 to 12
  // on each axis.
  const std::int64_t left = SaturateInt(static_cast<double>(cx) - r);
  const std::int64_t top = SaturateInt(static_cast<double>(cy) - r);
  for (int row = 0; row < m.size; ++row) {
    for (int col = 0; col < m.size; ++col) {
      const int i = row * m.size + col;
      const int v = aa ? m.smooth[i] : (m.plain[i] == '1' ? 0xFF : 0);
      if (v > 0) {
        // Each pixel's weight is ia scaled by its mask value out of 256.
        Plot<Weighted>(cv, s, left + col, top + row, ia * v / 256);
      }
    }
  }
}

// The four points (or, with fill, spans) at distance R on the axes.
template <class Solid>
void AxisPoints(const Canvas& cv, const Src& s, int ia, std::int64_t X, std::int64_t Y,
                std::int64_t R, bool fill) {
  // The fill draws the whole horizontal diameter, then vertical spans above and below that skip
  // the centre row, so the centre pixel is drawn once.
  if (fill) {
    HSpan<Solid>(cv, s, X - R, X + R, Y, ia);
    VSpan<Solid>(cv, s, X, Y - R, Y - 1, ia);
    VSpan<Solid>(cv, s, X, Y + 1, Y + R, ia);
  } else if (R == 0) {
    Plot<Solid>(cv, s, X, Y, ia);
  } else {
    Plot<Solid>(cv, s, X, Y - R, ia);
    Plot<Solid>(cv, s, X + R, Y, ia);
    Plot<Solid>(cv, s, X, Y + R, ia);
    Plot<Solid>(cv, s, X - R, Y, ia);
  }
}

// The midpoint circle on whole pixels. The fill covers row Y +- x from the
// outline in to column X +- x and column X +- x from the outline to row
// Y +- (x + 1), so every pixel of the disc is drawn once.
template <class Solid>
void MidpointCircle(const Canvas& cv, const Src& s, int ia, std::int64_t X, std::int64_t Y,
                    std::int64_t R, bool fill) {
  // Walks one octant from the top, x from 1 while x < y, and mirrors each point eight ways. For R
  // = 3 the steps give (1, 3) then (2, 2), so the outline is the axis points plus (±1, ±3), (±3,
  // ±1) and (±2, ±2).
  AxisPoints<Solid>(cv, s, ia, X, Y, R, fill);
  std::int64_t y = R;
  // e is the decision term; y drops by one on each step where e is not negative.
  std::int64_t e = -R;
  for (std::int64_t x = 1; x < y; ++x) {
    const bool step = e >= 0;
    const std::int64_t oldY = y;
    if (step) {
      --y;
    }
    if (fill) {
      HSpan<Solid>(cv, s, X - y, X - x, Y - x, ia);
      HSpan<Solid>(cv, s, X + x, X + y, Y - x, ia);
      HSpan<Solid>(cv, s, X - y, X - x, Y + x, ia);
      HSpan<Solid>(cv, s, X + x, X + y, Y + x, ia);
      VSpan<Solid>(cv, s, X - x, Y - y, Y - x - 1, ia);
      VSpan<Solid>(cv, s, X + x, Y - y, Y - x - 1, ia);
      VSpan<Solid>(cv, s, X - x, Y + x + 1, Y + y, ia);
      VSpan<Solid>(cv, s, X + x, Y + x + 1, Y + y, ia);
    } else {
      Plot<Solid>(cv, s, X - x, Y - y, ia);
      Plot<Solid>(cv, s, X + x, Y - y, ia);
      Plot<Solid>(cv, s, X - x, Y + y, ia);
      Plot<Solid>(cv, s, X + x, Y + y, ia);
      // On the diagonal the swapped points are the same pixels, so they are skipped.
      if (x != y) {
        Plot<Solid>(cv, s, X - y, Y - x, ia);
        Plot<Solid>(cv, s, X + y, Y - x, ia);
        Plot<Solid>(cv, s, X - y, Y + x, ia);
        Plot<Solid>(cv, s, X + y, Y + x, ia);
      }
    }
    e += 2 * (x - 1) + 3 - (step ? 2 * (oldY - 1) : 0);
  }
}

// Antialiased: per column (and, mirrored, per row) i off the centre the true
// edge lies at F = sqrt(r^2 - i^2); the pixel inside it takes ia minus the
// fraction's share, the pixel beyond it the share. The side points of the
// last step would repeat the top and bottom ones, so they are left out.
template <class Solid, class Weighted>
void SmoothCircle(const Canvas& cv, const Src& s, int ia, double cx, double cy, double r,
                  bool fill) {
  // Centre rounded to the nearest pixel, radius truncated.
  const std::int64_t X = SaturateInt(cx + 0.5);
  const std::int64_t Y = SaturateInt(cy + 0.5);
  const std::int64_t Ri = SaturateInt(r);
  // The axis pixels one beyond Ri get the fractional part of r: r = 5.25 with ia 256 gives 64
  // there, and an outline then gives 192 to the axis pixels at Ri.
  const int w0 = static_cast<int>((r - std::floor(r)) * ia);
  Plot<Weighted>(cv, s, X, Y - Ri - 1, w0);
  Plot<Weighted>(cv, s, X, Y + Ri + 1, w0);
  Plot<Weighted>(cv, s, X - Ri - 1, Y, w0);
  Plot<Weighted>(cv, s, X + Ri + 1, Y, w0);
  if (fill) {
    AxisPoints<Solid>(cv, s, ia, X, Y, Ri, true);
  } else {
    AxisPoints<Weighted>(cv, s, ia - w0, X, Y, Ri, false);
  }
  for (std::int64_t i = 1;; ++i) {
    const double id = static_cast<double>(i);
    const double rest = r * r - id * id;
    if (rest < 0.0) {
      break;
    }
    // Example r = 5.25, i = 3: F is about 4.31, so J = 4, n = 4 and w = 78. The outline puts 78 at
    // rows Y ± 5 and 178 at rows Y ± 4 in columns X ± 3, and mirrors them to rows Y ± 3.
    const double F = std::sqrt(rest);
    const auto n = static_cast<std::int64_t>(F + 0.5);
    // Past the diagonal the points belong to the mirrored octant, which is already drawn.
    if (i > n) {
      break;
    }
    const auto J = static_cast<std::int64_t>(F);
    const int w = static_cast<int>((F - std::floor(F)) * ia);
    const bool sides = i != n;
    Plot<Weighted>(cv, s, X - i, Y - J - 1, w);
    Plot<Weighted>(cv, s, X - i, Y + J + 1, w);
    Plot<Weighted>(cv, s, X + i, Y - J - 1, w);
    Plot<Weighted>(cv, s, X + i, Y + J + 1, w);
    if (sides) {
      Plot<Weighted>(cv, s, X - J - 1, Y - i, w);
      Plot<Weighted>(cv, s, X + J + 1, Y - i, w);
      Plot<Weighted>(cv, s, X - J - 1, Y + i, w);
      Plot<Weighted>(cv, s, X + J + 1, Y + i, w);
    }
    // The fill paints solid spans from the edge in to the diagonal; the weighted pixels at J + 1
    // come from the plots above.
    if (fill) {
      VSpan<Solid>(cv, s, X - i, Y - J, Y - i - 1, ia);
      VSpan<Solid>(cv, s, X + i, Y - J, Y - i - 1, ia);
      VSpan<Solid>(cv, s, X - i, Y + i + 1, Y + J, ia);
      VSpan<Solid>(cv, s, X + i, Y + i + 1, Y + J, ia);
      HSpan<Solid>(cv, s, X - J, X - i, Y - i, ia);
      HSpan<Solid>(cv, s, X + i, X + J, Y - i, ia);
      HSpan<Solid>(cv, s, X - J, X - i, Y + i, ia);
      HSpan<Solid>(cv, s, X + i, X + J, Y + i, ia);
      continue;
    }
    const int inner = ia - w;
    Plot<Weighted>(cv, s, X - i, Y - J, inner);
    Plot<Weighted>(cv, s, X + i, Y - J, inner);
    Plot<Weighted>(cv, s, X - i, Y + J, inner);
    Plot<Weighted>(cv, s, X + i, Y + J, inner);
    if (sides) {
      Plot<Weighted>(cv, s, X - J, Y - i, inner);
      Plot<Weighted>(cv, s, X + J, Y - i, inner);
      Plot<Weighted>(cv, s, X - J, Y + i, inner);
      Plot<Weighted>(cv, s, X + J, Y + i, inner);
    }
  }
}

// True when every corner of the canvas lies more than two pixels inside the
// circle: an outline then touches nothing and a fill covers everything.
bool CanvasInside(const Canvas& cv, double cx, double cy, double r) {
  // Radii of 2 or less never count as covering the canvas.
  const double inner = r - 2.0;
  if (inner <= 0.0) {
    return false;
  }
  const double xs[2] = {static_cast<double>(cv.left), static_cast<double>(cv.right)};
  const double ys[2] = {static_cast<double>(cv.top), static_cast<double>(cv.bottom)};
  for (double x : xs) {
    for (double y : ys) {
      if (std::hypot(x - cx, y - cy) >= inner) {
        return false;
      }
    }
  }
  return true;
}

void DrawCircle(const Canvas& cv, float cx, float cy, float r, Raster_PixelValue color, int ia,
                int mode, bool aa, bool fill) {
  const Src s = SrcOf(color);
  const double dcx = cx;
  const double dcy = cy;
  const double dr = r;
  // When the canvas is deep inside the circle, an outline draws nothing and a fill paints every
  // canvas row.
  if (CanvasInside(cv, dcx, dcy, dr)) {
    if (fill) {
      DispatchPrimitive(mode & RASTER_BLIT_MODE_MASK, ia, false, [&]<class Solid, class W>() {
        for (int y = cv.top; y < cv.bottom; ++y) {
          HSpan<Solid>(cv, s, cv.left, cv.right - 1, y, ia);
        }
      });
    }
    return;
  }
  // Masks are used only for outlines.
  const CircleMask* mask = fill ? nullptr : MaskFor(r);
  DispatchPrimitive(mode & RASTER_BLIT_MODE_MASK, ia, false, [&]<class Solid, class Weighted>() {
    if (mask) {
      StampMask<Weighted>(cv, s, ia, *mask, cx, cy, r, aa);
    } else if (aa) {
      SmoothCircle<Solid, Weighted>(cv, s, ia, dcx, dcy, dr, fill);
    } else {
      // The integer path rounds the centre and the radius to the nearest pixel.
      MidpointCircle<Solid>(cv, s, ia, SaturateInt(dcx + 0.5), SaturateInt(dcy + 0.5),
                            SaturateInt(dr + 0.5), fill);
    }
  });
}

bool CircleVisible(const Canvas& cv, float cx, float cy, float r) {
  // The negated comparison also rejects a NaN radius.
  if (!(r >= 0.0f) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) {
    return false;
  }
  const double x = cx;
  const double y = cy;
  const double rr = r;
  // Only the bounding box, widened by two pixels, is tested here.
  return x + rr >= cv.left - 2.0 && x - rr <= cv.right + 2.0 && y + rr >= cv.top - 2.0 &&
         y - rr <= cv.bottom + 2.0;
}

void CircleEntry(Raster_IBitmap* dest, float cx, float cy, float r, Raster_PixelValue color,
                 float alpha, int mode, bool aa, bool fill) {
  Canvas cv;
  const int ia = Raster_Weight(alpha);
  // Nothing is drawn for a zero weight, a bitmap without a canvas, or a circle away from the
  // canvas.
  if (ia <= 0 || !MakeCanvas(dest, &cv) || !CircleVisible(cv, cx, cy, r)) {
    return;
  }
  DrawCircle(cv, cx, cy, r, color, ia, mode, aa, fill);
}

// Rounds halves up: 2.5 gives 3 and -2.5 gives -2.
long Nearest(double v) {
  return static_cast<long>(SaturateInt(std::floor(v + 0.5)));
}

} // namespace

void Raster_Circle(Raster_IBitmap* dest, float cx, float cy, float r, Raster_PixelValue color,
                   float alpha, int mode, bool antiAlias) {
  CircleEntry(dest, cx, cy, r, color, alpha, mode, antiAlias, false);
}

void Raster_FillCircle(Raster_IBitmap* dest, float cx, float cy, float r, Raster_PixelValue color,
                       float alpha, int mode, bool antiAlias) {
  CircleEntry(dest, cx, cy, r, color, alpha, mode, antiAlias, true);
}

// Angles are radians clockwise from straight up: the point at angle a is (cx + r sin a, cy - r cos
// a), so 0 is the top and π/2 the right.
void Raster_Arc(Raster_IBitmap* dest, float cx, float cy, float r, float minAngle, float maxAngle,
                Raster_PixelValue color, float alpha, int mode, bool antiAlias) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  constexpr double kQuarter = std::numbers::pi / 2.0;
  double a0 = minAngle;
  double a1 = maxAngle;
  if (!std::isfinite(a0) || !std::isfinite(a1)) {
    return;
  }
  // A span of a whole turn or more draws the full circle.
  if (a1 - a0 >= kTurn) {
    Raster_Circle(dest, cx, cy, r, color, alpha, mode, antiAlias);
    return;
  }
  Canvas full;
  const int ia = Raster_Weight(alpha);
  if (ia <= 0 || !MakeCanvas(dest, &full) || !CircleVisible(full, cx, cy, r)) {
    return;
  }
  // fmod keeps the sign, so -7 becomes about -0.72.
  if (std::fabs(a0) > kTurn) {
    a0 = std::fmod(a0, kTurn);
  }
  if (std::fabs(a1) > kTurn) {
    a1 = std::fmod(a1, kTurn);
  }
  // The end is moved past the start: 5 to 1 becomes 5 to about 7.28.
  if (a1 < a0) {
    a1 += kTurn;
  }
  const long centreX = Nearest(cx);
  const long centreY = Nearest(cy);
  // One piece per quarter turn, each the whole circle clipped to the box of
  // the piece's end points.
  // Float angles at a quarter turn land a hair off the double multiple; the
  // tolerance keeps that from making a sliver piece that redraws an end.
  constexpr double kTolerance = 1e-6;
  double start = a0;
  // Pieces end at quarter-turn boundaries, at most eight of them; 0.3 to 2.0 becomes 0.3 to π/2
  // and π/2 to 2.0.
  for (int pieces = 0; start < a1 - kTolerance && pieces < 8; ++pieces) {
    const double end = std::min(a1, (std::floor(start / kQuarter + kTolerance) + 1.0) * kQuarter);
    if (end - start <= kTolerance) {
      start = end;
      continue;
    }
    // The piece's end points on the circle, rounded to pixels.
    const long x1 = Nearest(cx + r * std::sin(start));
    const long y1 = Nearest(cy - r * std::cos(start));
    const long x2 = Nearest(cx + r * std::sin(end));
    const long y2 = Nearest(cy - r * std::cos(end));
    const long maxX = std::max(x1, x2);
    const long maxY = std::max(y1, y2);
    Canvas piece = full;
    piece.left = static_cast<int>(std::clamp<long>(std::min(x1, x2), 0, full.right));
    piece.top = static_cast<int>(std::clamp<long>(std::min(y1, y2), 0, full.bottom));
    // The box reaches one column past the far end point, or stops just after the centre column
    // when that is the far one. With r = 10 at (50, 50), the quarter from 0 to π/2 has end points
    // (50, 40) and (60, 50) and gets left 50, top 40, right 62, bottom 51.
    piece.right =
        static_cast<int>(std::clamp<long>(maxX + (maxX != centreX ? 2 : 1), 0, full.right));
    piece.bottom =
        static_cast<int>(std::clamp<long>(maxY + (maxY != centreY ? 2 : 1), 0, full.bottom));
    if (piece.left < piece.right && piece.top < piece.bottom) {
      // The whole circle is drawn into the piece's canvas, which clips it to the piece.
      DrawCircle(piece, cx, cy, r, color, ia, mode, antiAlias, false);
    }
    start = end;
  }
}

void Raster_RoundRect(Raster_IBitmap* dest, int x, int y, int w, int h, int cornerRadius,
                      Raster_PixelValue color, float alpha, int mode, bool antiAlias) {
  // The corner radius is limited to half of each side, so 10 in a 12 x 30 box becomes 6; below 2
  // the plain rectangle is drawn.
  const double limit = std::min({static_cast<double>(cornerRadius), w / 2.0, h / 2.0});
  const int r = SaturateInt(std::floor(limit));
  if (cornerRadius <= 0 || r < 2) {
    Raster_DrawRect(dest, x, y, w, h, color, alpha, mode);
    return;
  }
  // w and h are at least 4 here; sums are done in 64 bits and narrowed.
  auto at = [](std::int64_t v) { return SaturateInt(static_cast<double>(v)); };
  const std::int64_t l = x;
  const std::int64_t t = y;
  const std::int64_t rt = l + w;
  const std::int64_t bt = t + h;
  // The four straight edges run between the corner centres.
  Raster_Line(dest, at(l + r), at(t), at(rt - r), at(t), color, alpha, mode, antiAlias);
  Raster_Line(dest, at(l + r - 1), at(bt), at(rt - r), at(bt), color, alpha, mode, antiAlias);
  Raster_Line(dest, at(rt), at(t + r), at(rt), at(bt - r), color, alpha, mode, antiAlias);
  Raster_Line(dest, at(l), at(t + r - 1), at(l), at(bt - r), color, alpha, mode, antiAlias);
  constexpr float kPi = std::numbers::pi_v<float>;
  const auto fr = static_cast<float>(r);
  auto arc = [&](std::int64_t ax, std::int64_t ay, float from, float to) {
    Raster_Arc(dest, static_cast<float>(ax), static_cast<float>(ay), fr, from, to, color, alpha,
               mode, antiAlias);
  };
  // With angles clockwise from straight up, -π/2 to 0 is the quarter round the top-left corner
  // centre, and each following call turns one quarter further.
  arc(l + r, t + r, -kPi / 2, 0.0f);
  arc(rt - r, t + r, 0.0f, kPi / 2);
  arc(rt - r, bt - r, kPi / 2, kPi);
  arc(l + r, bt - r, kPi, 3 * kPi / 2);
}
