/*
 * Fills convex polygons, triangles and trapezoids row by row on a Canvas. For a polygon, the
 * vertices are copied into a stack array (or a vector above 512 vertices) and sorted by y, then x.
 * They are split into a left and a right Chain by their side of the line from the top vertex to
 * the bottom one, and each clipped row is filled between the two chains' x. The trapezoid path
 * interpolates both edges from their end points. DispatchFill chooses the Solid combine op once
 * per call.
 */
#include "Raster_Draw.h"

#include "Raster_Plot.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace raster_detail;

namespace {

struct Pt {
  std::int64_t x;
  std::int64_t y;
};

// Copies of solid fills have the exact quarter mixes as well.
template <class F> void DispatchFill(int mode, int ia, F&& f) {
  // The Weighted op is unused here, since fills have no antialiased pixels. An unknown mode draws
  // nothing.
  DispatchPrimitive(mode & RASTER_BLIT_MODE_MASK, ia, true,
                    [&]<class Solid, class Weighted>() { f.template operator()<Solid>(); });
}

// One side of a polygon from its top vertex to its bottom vertex, vertices
// in y order; answers the side's x at rows met in increasing order.
class Chain {
public:
  // Expects the points in increasing y, starting with the top vertex and ending with the bottom
  // one.
  explicit Chain(std::vector<Pt> pts) : mPts(std::move(pts)) {}

  // Calls must come in nondecreasing y, because mEdge only moves forward.
  std::int64_t XAt(std::int64_t y) {
    // Advances to the edge whose lower end reaches y, but never past the last edge, so mEdge + 1
    // stays a valid index.
    while (mEdge + 2 < mPts.size() && mPts[mEdge + 1].y < y) {
      ++mEdge;
    }
    const Pt& p = mPts[mEdge];
    const Pt& q = mPts[mEdge + 1];
    // A horizontal edge has no slope, so its far end stands for the row.
    if (q.y == p.y) {
      return q.x;
    }
    return Interpolate(p.x, q.x, y, p.y, q.y);
  }

private:
  std::vector<Pt> mPts;
  std::size_t mEdge = 0;
};

template <class Solid>
void FillSorted(const Canvas& cv, const Src& s, int ia, const Pt* pts, std::size_t n) {
  // Sorting by y, then x makes pts[0] the leftmost top vertex and pts[n - 1] the rightmost bottom
  // vertex.
  const Pt top = pts[0];
  const Pt bottom = pts[n - 1];
  // All vertices lie on one row, so a single span from the leftmost x to the rightmost x covers
  // them.
  if (top.y == bottom.y) {
    HSpan<Solid>(cv, s, pts[0].x, pts[n - 1].x, top.y, ia);
    return;
  }
  // Points left of the line from the top vertex to the bottom one form the
  // left side, the others the right side (y grows downward).
  std::vector<Pt> left{top};
  std::vector<Pt> right{top};
  // In long double, the product of two coordinate differences of up to 33 bits cannot overflow;
  // only the sign of the result is used.
  const long double dx = static_cast<long double>(bottom.x - top.x);
  const long double dy = static_cast<long double>(bottom.y - top.y);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const long double cross = dx * static_cast<long double>(pts[i].y - top.y) -
                              dy * static_cast<long double>(pts[i].x - top.x);
    // Example: top (0,0), bottom (0,10), point (-5,5) gives cross = 0*5 - 10*(-5) = 50, so the
    // point goes on the left. Points with cross 0 lie on the top-to-bottom line and join neither
    // chain.
    if (cross > 0) {
      left.push_back(pts[i]);
    } else if (cross < 0) {
      right.push_back(pts[i]);
    }
  }
  left.push_back(bottom);
  right.push_back(bottom);
  Chain l(std::move(left));
  Chain r(std::move(right));
  // Restricts rows to the canvas; when no row is left, the loop does not run.
  const std::int64_t y0 = std::max<std::int64_t>(top.y, cv.top);
  const std::int64_t y1 = std::min<std::int64_t>(bottom.y, cv.bottom - 1);
  for (std::int64_t y = y0; y <= y1; ++y) {
    const std::int64_t a = l.XAt(y);
    const std::int64_t b = r.XAt(y);
    HSpan<Solid>(cv, s, std::min(a, b), std::max(a, b), y, ia);
  }
}

} // namespace

void Raster_FillConvexPolygon(Raster_IBitmap* dest, const int* x, const int* y, int n,
                              Raster_PixelValue color, float alpha, int mode) {
  Canvas cv;
  const int ia = Raster_Weight(alpha);
  if (!x || !y || n < 3 || ia <= 0 || !MakeCanvas(dest, &cv)) {
    return;
  }
  // Up to 512 vertices are kept on the stack; larger polygons use the heap vector.
  constexpr std::size_t kFixed = 512;
  std::array<Pt, kFixed> fixed;
  std::vector<Pt> heap;
  Pt* pts = fixed.data();
  const auto count = static_cast<std::size_t>(n);
  if (count > kFixed) {
    heap.resize(count);
    pts = heap.data();
  }
  for (std::size_t i = 0; i < count; ++i) {
    pts[i] = Pt{x[i], y[i]};
  }
  std::sort(pts, pts + count,
            [](const Pt& a, const Pt& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  const Src s = SrcOf(color);
  // The Solid op is fixed once here rather than chosen per row.
  DispatchFill(mode, ia, [&]<class Solid>() { FillSorted<Solid>(cv, s, ia, pts, count); });
}

void Raster_FillTriangle(Raster_IBitmap* dest, int x1, int y1, int x2, int y2, int x3, int y3,
                         Raster_PixelValue color, float alpha, int mode) {
  const int xs[3] = {x1, x2, x3};
  const int ys[3] = {y1, y2, y3};
  // A triangle is filled as a three-vertex convex polygon.
  Raster_FillConvexPolygon(dest, xs, ys, 3, color, alpha, mode);
}

void Raster_FillTrapezoid(Raster_IBitmap* dest, int x1a, int x1b, int y1, int x2a, int x2b, int y2,
                          Raster_PixelValue color, float alpha, int mode) {
  Canvas cv;
  const int ia = Raster_Weight(alpha);
  if (ia <= 0 || !MakeCanvas(dest, &cv)) {
    return;
  }
  // Swaps the two edge ends together with the rows, so the loop always runs from y1 down to y2.
  if (y1 > y2) {
    std::swap(x1a, x2a);
    std::swap(x1b, x2b);
    std::swap(y1, y2);
  }
  // Only rows inside both the trapezoid and the canvas are visited.
  const std::int64_t top = std::max(y1, cv.top);
  const std::int64_t bottom = std::min(y2, cv.bottom - 1);
  const Src s = SrcOf(color);
  // Edge positions straight from the end points, so the last row ends
  // exactly on x2a and x2b.
  auto edge = [&](std::int64_t a, std::int64_t b, std::int64_t row) {
    // When y1 equals y2, the trapezoid is one row and the edge is its start x.
    return y2 == y1 ? a : Interpolate(a, b, row, y1, y2);
  };
  DispatchFill(mode, ia, [&]<class Solid>() {
    for (std::int64_t row = top; row <= bottom; ++row) {
      const std::int64_t a = edge(x1a, x2a, row);
      const std::int64_t b = edge(x1b, x2b, row);
      HSpan<Solid>(cv, s, std::min(a, b), std::max(a, b), row, ia);
    }
  });
}
