/*
 * Draws straight segments and rectangle outlines into a rasterizer bitmap. Raster_Line turns the
 * weight into an integer, puts the end points in one order, clips them in 64 bits to the canvas,
 * and then lets DispatchPrimitive pick a solid and a weighted operation. DrawSegment sends
 * horizontal and vertical segments to spans, segments with equal extents to DiagonalLine and all
 * others to SlopedLine. Raster_DrawRect is four such lines through the corner points.
 */
#include "Raster_Draw.h"

#include "Raster_Plot.h"

#include <cstdlib>
#include <utility>

using namespace raster_detail;

namespace {

// Out-code bits. A point has at most one horizontal and one vertical bit set, because each axis is
// tested with if/else.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kTop = 4;
constexpr int kBottom = 8;

int OutCode(std::int64_t x, std::int64_t y, std::int64_t xmax, std::int64_t ymax) {
  int code = 0;
  if (x < 0) {
    code |= kLeft;
  } else if (x > xmax) {
    code |= kRight;
  }
  if (y < 0) {
    code |= kTop;
  } else if (y > ymax) {
    code |= kBottom;
  }
  return code;
}

// Moves outside end points onto the crossed edges; false when nothing of the
// segment lies inside 0..xmax x 0..ymax.
bool ClipSegment(std::int64_t* x1, std::int64_t* y1, std::int64_t* x2, std::int64_t* y2,
                 std::int64_t xmax, std::int64_t ymax) {
  // Each pass moves one end point onto one edge. The loop has a fixed bound, and if the points
  // have not settled by then, nothing is drawn.
  for (int pass = 0; pass < 33; ++pass) {
    const int c1 = OutCode(*x1, *y1, xmax, ymax);
    const int c2 = OutCode(*x2, *y2, xmax, ymax);
    if ((c1 | c2) == 0) {
      return true;
    }
    // A bit that both ends share puts the whole segment beyond the same edge.
    if (c1 & c2) {
      return false;
    }
    // The first outside end is moved, bottom before top and right before left. The other end is
    // not beyond that edge, so Interpolate never divides by zero. Example with xmax 99:
    // (-10,5)-(10,5) gives y = 5 + 0·10/20 = 5, so the point becomes (0,5).
    const int c = c1 ? c1 : c2;
    std::int64_t x = 0;
    std::int64_t y = 0;
    if (c & kBottom) {
      x = Interpolate(*x1, *x2, ymax, *y1, *y2);
      y = ymax;
    } else if (c & kTop) {
      x = Interpolate(*x1, *x2, 0, *y1, *y2);
      y = 0;
    } else if (c & kRight) {
      y = Interpolate(*y1, *y2, xmax, *x1, *x2);
      x = xmax;
    } else {
      y = Interpolate(*y1, *y2, 0, *x1, *x2);
      x = 0;
    }
    if (c == c1) {
      *x1 = x;
      *y1 = y;
    } else {
      *x2 = x;
      *y2 = y;
    }
  }
  return false;
}

// Zero counts as positive, so a step direction is never 0.
int Sign(std::int64_t v) {
  return v < 0 ? -1 : 1;
}

// Equal extents: one pixel per step on both axes; antialiased, every step
// but the last also tints the two pixels between it and the next.
template <class Solid, class Weighted>
void DiagonalLine(const Canvas& cv, const Src& s, int ia, std::int64_t x1, std::int64_t y1,
                  std::int64_t x2, std::int64_t y2, bool aa) {
  const std::int64_t n = std::llabs(x2 - x1);
  const int sx = Sign(x2 - x1);
  const int sy = Sign(y2 - y1);
  for (std::int64_t k = 0; k <= n; ++k) {
    const std::int64_t x = x1 + k * sx;
    const std::int64_t y = y1 + k * sy;
    if (!aa) {
      Plot<Solid>(cv, s, x, y, ia);
      continue;
    }
    // At ia 256 this gives 192 on the line and 64 on each of the two corner pixels toward the next
    // step.
    Plot<Weighted>(cv, s, x, y, ia * 3 / 4);
    if (k < n) {
      Plot<Weighted>(cv, s, x + sx, y, ia / 4);
      Plot<Weighted>(cv, s, x, y + sy, ia / 4);
    }
  }
}

// Any other slope, drawn from both ends toward the middle, the end pixels at
// full weight.
template <class Solid, class Weighted>
void SlopedLine(const Canvas& cv, const Src& s, int ia, std::int64_t x1, std::int64_t y1,
                std::int64_t x2, std::int64_t y2, bool aa) {
  // Equal extents and straight segments were handled earlier, so here major > minor >= 0. That
  // keeps slope below 65536 and avoids division by zero.
  const bool xMajor = std::llabs(x2 - x1) > std::llabs(y2 - y1);
  const std::int64_t major = xMajor ? std::llabs(x2 - x1) : std::llabs(y2 - y1);
  const std::int64_t minor = xMajor ? std::llabs(y2 - y1) : std::llabs(x2 - x1);
  const std::int64_t slope = (minor << 16) / major; // 16.16, below 1
  const std::int64_t count = major + 1;
  // For count 5, three pixels are drawn from the start and two from the end. The first pixel of
  // each half is the end point, at full weight.
  const std::int64_t fromStart = (count + 1) / 2;

  auto walk = [&](std::int64_t ox, std::int64_t oy, int dx, int dy, std::int64_t steps) {
    for (std::int64_t k = 0; k < steps; ++k) {
      const std::int64_t acc = k * slope;
      const std::int64_t along = k;
      const std::int64_t across = acc >> 16;
      const std::int64_t x = xMajor ? ox + along * dx : ox + across * dx;
      const std::int64_t y = xMajor ? oy + across * dy : oy + along * dy;
      if (!aa || k == 0) {
        Plot<Solid>(cv, s, x, y, ia);
        continue;
      }
      // The top 8 bits of the 16-bit fraction. For major 4 and minor 1 the slope is 16384; at k =
      // 1 that gives f = 64, so 191 goes on the line and 64 beside it.
      const int f = static_cast<int>((acc >> 8) & 0xFF);
      int onLine = 255 - f;
      int beside = f;
      // At full weight the coverage split is used as it is.
      if (ia < 256) {
        onLine = (onLine * ia) >> 8;
        beside = (ia * beside) >> 8;
      }
      Plot<Weighted>(cv, s, x, y, onLine);
      // The neighbour is one step further along the minor axis.
      Plot<Weighted>(cv, s, xMajor ? x : x + dx, xMajor ? y + dy : y, beside);
    }
  };
  walk(x1, y1, Sign(x2 - x1), Sign(y2 - y1), fromStart);
  walk(x2, y2, Sign(x1 - x2), Sign(y1 - y2), count - fromStart);
}

template <class Solid, class Weighted>
void DrawSegment(const Canvas& cv, const Src& s, int ia, std::int64_t x1, std::int64_t y1,
                 std::int64_t x2, std::int64_t y2, bool aa) {
  if (y1 == y2) {
    HSpan<Solid>(cv, s, std::min(x1, x2), std::max(x1, x2), y1, ia);
  } else if (x1 == x2) {
    VSpan<Solid>(cv, s, x1, std::min(y1, y2), std::max(y1, y2), ia);
  } else if (std::llabs(x2 - x1) == std::llabs(y2 - y1)) {
    DiagonalLine<Solid, Weighted>(cv, s, ia, x1, y1, x2, y2, aa);
  } else {
    SlopedLine<Solid, Weighted>(cv, s, ia, x1, y1, x2, y2, aa);
  }
}

} // namespace

void Raster_Line(Raster_IBitmap* dest, int x1, int y1, int x2, int y2, Raster_PixelValue color,
                 float alpha, int mode, bool antiAlias) {
  Canvas cv;
  const int ia = Raster_Weight(alpha);
  // A weight that truncates to 0 draws nothing.
  if (ia <= 0 || !MakeCanvas(dest, &cv)) {
    return;
  }
  std::int64_t ax = x1;
  std::int64_t ay = y1;
  std::int64_t bx = x2;
  std::int64_t by = y2;
  // One order of the end points, so a segment draws the same pixels whichever
  // end the caller names first.
  if (bx < ax || (bx == ax && by < ay)) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // The last drawable column and row are right - 1 and bottom - 1.
  if (!ClipSegment(&ax, &ay, &bx, &by, cv.right - 1, cv.bottom - 1)) {
    return;
  }
  const Src s = SrcOf(color);
  const bool straight = ay == by || ax == bx;
  // Straight unantialiased copies have exact quarter mixes too.
  DispatchPrimitive(mode & RASTER_BLIT_MODE_MASK, ia, straight && !antiAlias,
                    [&]<class Solid, class Weighted>() {
                      DrawSegment<Solid, Weighted>(cv, s, ia, ax, ay, bx, by, antiAlias);
                    });
}

void Raster_DrawRect(Raster_IBitmap* dest, int x, int y, int w, int h, Raster_PixelValue color,
                     float alpha, int mode) {
  // The far corner is saturated to the int range, so x = INT32_MAX with w = 10 gives right =
  // INT32_MAX instead of wrapping.
  const auto right =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{x} + w, INT32_MIN, INT32_MAX));
  const auto bottom =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{y} + h, INT32_MIN, INT32_MAX));
  Raster_Line(dest, x, y, right, y, color, alpha, mode, false);
  Raster_Line(dest, right, y, right, bottom, color, alpha, mode, false);
  Raster_Line(dest, right, bottom, x, bottom, color, alpha, mode, false);
  Raster_Line(dest, x, bottom, x, y, color, alpha, mode, false);
}
