// Lines, circles, arcs, rectangles and filled shapes: geometry, invariants
// (symmetry, end points, single coverage) and bad input.
#include "RasterTestSupport.h"
#include "Raster_Blit.h"
#include "Raster_Draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr Raster_PixelValue kBlack = 0xFF000000u;
constexpr Raster_PixelValue kWhite = 0xFFFFFFFFu;
constexpr float kPi = std::numbers::pi_v<float>;

// White drawn at weight 0.5 onto black gives 0x7F once; a second blend of
// the same pixel gives more.
int DoubleBlended(ExactBitmap& bm) {
  int n = 0;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      // A second half mix of white lifts 0x7F to 0xBE, so any count above zero means some pixel
      // was drawn twice.
      n += Raster_GETG(bm.At(x, y)) > 0x7F;
    }
  }
  return n;
}

// Compares each pixel with its mirror across column cx and across row cy, skipping mirrors that
// fall outside. With cx = 30 in a width of 60, column 0 has no mirror and goes unchecked.
bool MirrorSymmetric(ExactBitmap& bm, int cx, int cy) {
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      const int mx = 2 * cx - x;
      const int my = 2 * cy - y;
      if (mx >= 0 && mx < bm.getWidth() && bm.At(x, y) != bm.At(mx, y)) {
        return false;
      }
      if (my >= 0 && my < bm.getHeight() && bm.At(x, y) != bm.At(x, my)) {
        return false;
      }
    }
  }
  return true;
}

} // namespace

// Each case pairs two end points with the pixels that must turn white in a 5 by 10 bitmap; every
// other pixel must stay black. The reversed vertical case runs from y = 7 to -4 and keeps rows 0
// to 7.
TEST(Line, StraightLinesAreClippedSpans) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    std::function<bool(int, int)> on;
  } cases[] = {
      {"horizontal through the edges", -10, 5, 10, 5, [](int, int y) { return y == 5; }},
      {"one point", 3, 2, 3, 2, [](int x, int y) { return x == 3 && y == 2; }},
      {"vertical, reversed", 1, 7, 1, -4, [](int x, int y) { return x == 1 && y <= 7; }},
      {"wholly outside", -5, -1, 20, -1, [](int, int) { return false; }},
      {"far away", INT_MIN, INT_MIN, INT_MAX, INT_MIN, [](int, int) { return false; }},
      {"diagonal", 0, 0, 4, 4, [](int x, int y) { return x == y; }},
      {"huge diagonal", INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX,
       [](int x, int y) { return x == y; }},
  };
  for (const Case& c : cases) {
    ExactBitmap bm(5, 10, kBlack);
    // Weight 1 with mode 0 and no antialiasing, so every lit pixel is exactly white.
    Raster_Line(&bm, c.x1, c.y1, c.x2, c.y2, kWhite, 1.0f, 0, false);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(bm.At(x, y), c.on(x, y) ? kWhite : kBlack) << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(Line, BothEndsAreDrawnAndDirectionDoesNotMatter) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 39);
  for (int i = 0; i < 200; ++i) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    for (bool aa : {false, true}) {
      ExactBitmap forward(40, 40, kBlack);
      ExactBitmap backward(40, 40, kBlack);
      Raster_Line(&forward, x1, y1, x2, y2, kWhite, 1.0f, 0, aa);
      Raster_Line(&backward, x2, y2, x1, y1, kWhite, 1.0f, 0, aa);
      const bool diagonal = std::abs(x2 - x1) == std::abs(y2 - y1) && x1 != x2;
      if (!(aa && diagonal)) { // antialiased 45-degree lines are three-quarter strength
        EXPECT_EQ(forward.At(x1, y1), kWhite) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_EQ(forward.At(x2, y2), kWhite) << x1 << "," << y1 << " " << x2 << "," << y2;
      } else {
        EXPECT_NE(forward.At(x2, y2), kBlack);
      }
      // Whatever the ends, drawing the same line the other way must give an identical image.
      EXPECT_EQ(forward.Image(), backward.Image()) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  }
}

TEST(Line, AntialiasingSplitsEachStepAcrossTwoPixels) {
  ExactBitmap bm(12, 6, kBlack);
  // The slope is 0.3, so each of columns 1 to 9 lies between two rows; the tolerance of 2 allows
  // for rounding of the two shares.
  Raster_Line(&bm, 0, 0, 10, 3, kWhite, 1.0f, 0, true);
  for (int x = 1; x < 10; ++x) {
    int column = 0;
    for (int y = 0; y < 6; ++y) {
      column += Raster_GETG(bm.At(x, y));
    }
    // The two shares of a step add up to one pixel's worth (255 - f + f).
    EXPECT_NEAR(column, 255, 2) << "column " << x;
  }
  ExactBitmap diag(6, 6, kBlack);
  Raster_Line(&diag, 0, 0, 3, 3, kWhite, 1.0f, 0, true);
  EXPECT_EQ(Raster_GETG(diag.At(1, 1)), 0xC0); // three quarters
  EXPECT_EQ(Raster_GETG(diag.At(2, 1)), 0x40); // a quarter on each side
  EXPECT_EQ(Raster_GETG(diag.At(1, 2)), 0x40);
}

TEST(Rect, OutlineCornersAreDrawnTwice) {
  ExactBitmap bm(12, 12, kBlack);
  // The outline of an 8 by 6 rectangle at (1, 1) reaches column 9 and row 7, so its right and
  // bottom edges lie at x + w and y + h.
  Raster_DrawRect(&bm, 1, 1, 8, 6, kWhite, 0.5f, 0);
  // The half mix halves every byte, alpha too: 0xFF and 0xFF give 0xFE.
  EXPECT_EQ(bm.At(1, 1), 0xFEBEBEBEu); // half, then half again
  EXPECT_EQ(bm.At(9, 7), 0xFEBEBEBEu);
  // An edge pixel gets one half mix: 0xFF over 0 gives 0x7F, and alpha 0xFF over 0xFF gives 0xFE.
  EXPECT_EQ(bm.At(5, 1), 0xFE7F7F7Fu);
  EXPECT_EQ(bm.At(9, 4), 0xFE7F7F7Fu);
  EXPECT_EQ(bm.At(5, 4), kBlack);

  ExactBitmap round(12, 12, kBlack);
  ExactBitmap plain(12, 12, kBlack);
  // Radius 1, even with antialiasing on, draws the same pixels at the same strength as the plain
  // outline.
  Raster_RoundRect(&round, 1, 1, 8, 6, 1, kWhite, 0.5f, 0, true);
  Raster_DrawRect(&plain, 1, 1, 8, 6, kWhite, 0.5f, 0);
  EXPECT_EQ(round.Image(), plain.Image()) << "corner radius 1 is a plain outline";
}

TEST(Circle, SmallRadiiUseSymmetricMasks) {
  for (float r : {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f}) {
    for (bool aa : {false, true}) {
      ExactBitmap bm(20, 20, kBlack);
      // Mask top left at (trunc(cx - r), trunc(cy - r)) = (5, 5).
      Raster_Circle(&bm, 5.0f + r, 5.0f + r, r, kWhite, 1.0f, 0, aa);
      // The mask is trunc(2r) + 1 pixels on a side: r = 2.5 gives 6, covering columns and rows 5
      // to 10.
      const int size = static_cast<int>(2 * r) + 1;
      int drawn = 0;
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
          const bool inMask = x >= 5 && y >= 5 && x < 5 + size && y < 5 + size;
          if (!inMask) {
            ASSERT_EQ(bm.At(x, y), kBlack) << r;
            continue;
          }
          drawn += bm.At(x, y) != kBlack;
          // Symmetric about both axes of the mask.
          EXPECT_EQ(bm.At(x, y), bm.At(2 * 5 + size - 1 - x, y)) << r;
          EXPECT_EQ(bm.At(x, y), bm.At(x, 2 * 5 + size - 1 - y)) << r;
        }
      }
      EXPECT_GT(drawn, 7) << r;
    }
  }
}

TEST(Circle, OutlinesAndFillsAreSymmetricAndFillsCoverEachPixelOnce) {
  // The radii include 0 and fractions; the centre is pixel (30, 30), which MirrorSymmetric mirrors
  // about.
  for (float r : {0.0f, 1.0f, 5.0f, 5.4f, 6.5f, 9.7f, 17.0f, 23.3f}) {
    for (bool aa : {false, true}) {
      ExactBitmap outline(60, 60, kBlack);
      Raster_Circle(&outline, 30.0f, 30.0f, r, kWhite, 1.0f, 0, aa);
      EXPECT_TRUE(MirrorSymmetric(outline, 30, 30)) << "outline r " << r << " aa " << aa;
      // The top of the outline is on row 30 - trunc(r + 0.5) without antialiasing and on row 30 -
      // trunc(r) with it. So r = 6.5 gives row 23 or row 24, and r = 0 checks the centre.
      EXPECT_NE(outline.At(30, 30 - static_cast<int>(r + (aa ? 0.0f : 0.5f))), kBlack) << r;

      ExactBitmap fill(60, 60, kBlack);
      Raster_FillCircle(&fill, 30.0f, 30.0f, r, kWhite, 0.5f, 0, aa);
      EXPECT_TRUE(MirrorSymmetric(fill, 30, 30)) << "fill r " << r << " aa " << aa;
      EXPECT_EQ(DoubleBlended(fill), 0) << "fill r " << r << " aa " << aa;
      // The centre gets exactly one half mix, even at r = 0.
      EXPECT_EQ(fill.At(30, 30), 0xFE7F7F7Fu) << r;
      if (r >= 5.0f) {
        // A point at 0.6 r along both axes lies about 0.85 r from the centre, so inside the disc:
        // r = 5 checks (33, 33).
        EXPECT_EQ(fill.At(30 + static_cast<int>(r * 0.6f), 30 + static_cast<int>(r * 0.6f)),
                  0xFE7F7F7Fu)
            << "inside the disc, r " << r;
      }
    }
  }
}

TEST(Circle, BadAndDistantGeometryDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float cx, cy, r;
  } cases[] = {{10, 10, -1}, {10, 10, nan}, {nan, 10, 3},  {10, 10, inf},
               {-40, 10, 5}, {10, 90, 5},   {1e30f, 0, 3}, {-2e9f, -2e9f, 1e9f}};
  // The cases are a negative, NaN or infinite radius, a NaN centre, circles wholly left of or
  // below the bitmap, and centres or radii too large for int coordinates. Each case is drawn as an
  // outline, a fill and an arc.
  for (const Case& c : cases) {
    for (bool aa : {false, true}) {
      ExactBitmap bm(20, 20, kBlack);
      Raster_Circle(&bm, c.cx, c.cy, c.r, kWhite, 1.0f, 0, aa);
      Raster_FillCircle(&bm, c.cx, c.cy, c.r, kWhite, 1.0f, 0, aa);
      Raster_Arc(&bm, c.cx, c.cy, c.r, 0.0f, 1.0f, kWhite, 1.0f, 0, aa);
      EXPECT_EQ(bm.CountNot(kBlack), 0) << c.cx << "," << c.cy << " r " << c.r;
    }
  }
  // A circle far larger than the bitmap: the outline misses it, the fill
  // covers it.
  ExactBitmap big(20, 20, kBlack);
  // Radius 1e8 about a point inside the bitmap: the antialiased outline lies far outside it, and
  // the plain fill paints every pixel white.
  Raster_Circle(&big, 10, 10, 1e8f, kWhite, 1.0f, 0, true);
  EXPECT_EQ(big.CountNot(kBlack), 0);
  Raster_FillCircle(&big, 10, 10, 1e8f, kWhite, 1.0f, 0, false);
  EXPECT_EQ(big.CountNot(kWhite), 0);
}

TEST(Arc, FullTurnIsTheCircleAndQuartersStayInTheirQuadrant) {
  for (bool aa : {false, true}) {
    for (float r : {2.0f, 7.0f, 12.5f}) {
      ExactBitmap arc(40, 40, kBlack);
      ExactBitmap circle(40, 40, kBlack);
      // At weight 0.7, a pixel drawn a different number of times by the arc and by the circle
      // would come out different.
      Raster_Arc(&arc, 20, 20, r, 0.0f, 2 * kPi, kWhite, 0.7f, 0, aa);
      Raster_Circle(&circle, 20, 20, r, kWhite, 0.7f, 0, aa);
      EXPECT_EQ(arc.Image(), circle.Image()) << r;
    }
    // The top-right quarter (0 up, clockwise to the right) draws nothing left
    // of the centre column or below the centre row.
    ExactBitmap quarter(40, 40, kBlack);
    // Angle 0 points up and angles grow clockwise, so 0 to pi/2 is the upper right; the centre
    // column and the centre row may be lit.
    Raster_Arc(&quarter, 20, 20, 10, 0.0f, kPi / 2, kWhite, 1.0f, 0, aa);
    EXPECT_GT(quarter.CountNot(kBlack), 10);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (x < 20 || y > 20) {
          EXPECT_EQ(quarter.At(x, y), kBlack) << x << "," << y;
        }
      }
    }
    // Angles beyond a turn are reduced.
    ExactBitmap reduced(40, 40, kBlack);
    Raster_Arc(&reduced, 20, 20, 10, 4 * kPi, 4 * kPi + kPi / 2, kWhite, 1.0f, 0, aa);
    EXPECT_EQ(reduced.Image(), quarter.Image());
  }
}

// Each polygon is filled at weight 0.5 so that DoubleBlended catches any pixel lying in two spans.
// The one-row case lights x = 3 to 20, which is 18 pixels. The square's corners are listed out of
// order, yet it fills 2 to 12 each way, 11 by 11 = 121.
TEST(Polygon, FillsCoverEachPixelOnce) {
  struct Case {
    const char* what;
    std::vector<int> x, y;
    int area; // pixels covered, or -1 not to check
  } cases[] = {
      {"triangle", {5, 30, 12}, {2, 10, 35}, -1},
      {"one row", {3, 20, 9}, {7, 7, 7}, 18},
      {"square in any order", {2, 12, 2, 12}, {2, 12, 12, 2}, 121},
      {"flat top", {4, 20, 12}, {5, 5, 30}, -1},
      {"hexagon", {10, 20, 25, 20, 10, 5}, {5, 5, 15, 25, 25, 15}, -1},
      {"clipped", {-50, 30, 10}, {-20, 10, 60}, -1},
      {"far away", {INT_MIN, INT_MAX, 0}, {INT_MIN, INT_MIN, INT_MAX}, -1},
  };
  for (const Case& c : cases) {
    ExactBitmap bm(40, 40, kBlack);
    Raster_FillConvexPolygon(&bm, c.x.data(), c.y.data(), static_cast<int>(c.x.size()), kWhite,
                             0.5f, 0);
    EXPECT_EQ(DoubleBlended(bm), 0) << c.what;
    // Every case must light something, the far-away triangle included, because its corners at the
    // int limits enclose the bitmap.
    EXPECT_GT(bm.CountNot(kBlack), 0) << c.what;
    if (c.area >= 0) {
      EXPECT_EQ(bm.CountNot(kBlack), c.area) << c.what;
    }
  }
  ExactBitmap tri(40, 40, kBlack);
  // Three collinear points on row 7 fill the single span from 3 to 20.
  Raster_FillTriangle(&tri, 3, 7, 20, 7, 9, 7, kWhite, 1.0f, 0);
  EXPECT_EQ(tri.CountNot(kBlack), 18) << "three points on one row fill one span";
  // These calls draw black, so any pixel they touched would drop out of the 18 white ones.
  const int xs[2] = {1, 2};
  Raster_FillConvexPolygon(&tri, xs, xs, 2, kBlack, 1.0f, 0);
  Raster_FillConvexPolygon(&tri, nullptr, xs, 3, kBlack, 1.0f, 0);
  EXPECT_EQ(tri.CountNot(kBlack), 18) << "fewer than three points draw nothing";

  // Many points take the allocated path.
  std::vector<int> px, py;
  // The points lie on a circle of radius 15 and repeat after rounding; the filled area is checked
  // against pi * 15 * 15, about 707, within 60.
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * std::numbers::pi * i / 1000;
    px.push_back(20 + static_cast<int>(std::lround(15 * std::cos(a))));
    py.push_back(20 + static_cast<int>(std::lround(15 * std::sin(a))));
  }
  ExactBitmap disc(40, 40, kBlack);
  Raster_FillConvexPolygon(&disc, px.data(), py.data(), 1000, kWhite, 0.5f, 0);
  EXPECT_EQ(DoubleBlended(disc), 0);
  EXPECT_NEAR(disc.CountNot(kBlack), std::numbers::pi * 15 * 15, 60);
}

TEST(Trapezoid, RowsRunBetweenTheEdgesInclusive) {
  ExactBitmap bm(30, 30, kBlack);
  // The arguments are the left and right ends of one row and its y, then the same for the other
  // row. Here row 2 spans 10 to 12 and row 20 spans 2 to 25, both inclusive.
  Raster_FillTrapezoid(&bm, 10, 12, 2, 2, 25, 20, kWhite, 0.5f, 0);
  EXPECT_EQ(DoubleBlended(bm), 0);
  for (int x = 0; x < 30; ++x) {
    EXPECT_EQ(bm.At(x, 2) != kBlack, x >= 10 && x <= 12) << x;
    EXPECT_EQ(bm.At(x, 20) != kBlack, x >= 2 && x <= 25) << x;
  }
  EXPECT_EQ(bm.At(5, 21), kBlack);
  ExactBitmap upside(30, 30, kBlack);
  Raster_FillTrapezoid(&upside, 2, 25, 20, 10, 12, 2, kWhite, 0.5f, 0);
  EXPECT_EQ(upside.Image(), bm.Image()) << "either end first";

  // Quarter mixes on copies, and other operations.
  ExactBitmap quarter(4, 4, kBlack);
  // A quarter mix of white over black gives 0x3F in each colour, and 0x3F + 0x7F + 0x3F = 0xFD in
  // alpha.
  Raster_FillTrapezoid(&quarter, 0, 3, 0, 0, 3, 3, kWhite, 0.25f, 0);
  EXPECT_EQ(quarter.At(2, 2), 0xFD3F3F3Fu);
  ExactBitmap add(4, 4, 0xFF101010u);
  // An additive fill gives 0x10 + 0x20 = 0x30 in each colour; alpha 0xFF + 0xFF clamps to 0xFF.
  Raster_FillTrapezoid(&add, 0, 3, 0, 0, 3, 3, 0xFF202020u, 1.0f, RASTER_BLIT_MODE_ADD);
  EXPECT_EQ(add.At(3, 3), 0xFF303030u);
}

TEST(Draw, FlippedBitmapsMirrorY) {
  // The last argument stores the rows bottom-up. At() hides the row order, so both images must
  // match even though their raw bits differ.
  ExactBitmap flipped(30, 30, kBlack, true);
  ExactBitmap plain(30, 30, kBlack);
  for (ExactBitmap* bm : {&flipped, &plain}) {
    Raster_Line(bm, 2, 3, 25, 9, kWhite, 1.0f, 0, true);
    Raster_FillCircle(bm, 10, 20, 4.5f, 0xFF00FF00u, 1.0f, 0, true);
    Raster_FillTriangle(bm, 20, 15, 28, 18, 22, 27, 0xFF0000FFu, 1.0f, 0);
    Raster_Arc(bm, 15, 15, 8, 0.5f, 2.5f, 0xFFFF0000u, 1.0f, 0, false);
  }
  EXPECT_EQ(flipped.Image(), plain.Image());
  // In the raw bits, index 3 * 30 + 2 holds a different pixel from the line's start at (2, 3).
  EXPECT_NE(flipped.getBits()[3 * 30 + 2], kWhite) << "row 3 is stored near the end";
}
