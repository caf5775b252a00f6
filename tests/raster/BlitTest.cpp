// Blits, scaled and rotated blits, fills and single pixels: geometry,
// clipping and bad input (the per-pixel arithmetic is CombineTest's).
#include "RasterTestSupport.h"
#include "Raster_Blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

// The background every destination starts from, so untouched pixels can be recognised.
constexpr Raster_PixelValue kBack = 0xFF102030u;

// Compares every pixel with the wanted value, but reports only the first three mismatches so a
// wholly wrong image does not flood the log.
void ExpectImage(ExactBitmap& bm, const std::function<Raster_PixelValue(int, int)>& want,
                 const char* what) {
  int wrong = 0;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      if (bm.At(x, y) != want(x, y) && ++wrong <= 3) {
        ADD_FAILURE() << what << " at " << x << "," << y << std::hex << ": " << bm.At(x, y)
                      << " want " << want(x, y);
      }
    }
  }
}

} // namespace

// Clipping examples: at (-10,-10), destination (0,0) shows source (10,10). Only 10 source rows
// remain, so 20x10 changes. A rect of (-3,-1)-(4,3) is cut to start at (0,0), which moves the
// drawing by (3,1) to (5,3). A rect of (25,15)-(40,40) is cut to the 5x5 inside the 30x20 source.
TEST(Blit, ClipsSourceAndDestination) {
  ExactBitmap src(30, 20);
  PaintF(src);
  struct Case {
    const char* what;
    int dx, dy;
    RECT srcRect;
    bool wholeSource;
    int offX, offY; // destination (x, y) shows source (x + offX, y + offY)
    RECT drawn;     // destination area that changes
  } cases[] = {
      {"whole", 0, 0, {}, true, 0, 0, {0, 0, 20, 20}},
      {"negative destination", -10, -10, {}, true, 10, 10, {0, 0, 20, 10}},
      {"source rect", 3, 4, {5, 6, 9, 8}, false, 2, 2, {3, 4, 7, 6}},
      {"source left above 0", 2, 2, {-3, -1, 4, 3}, false, -5, -3, {5, 3, 9, 6}},
      {"source past its edge", 0, 0, {25, 15, 40, 40}, false, 25, 15, {0, 0, 5, 5}},
      {"past the destination", 18, 19, {}, true, -18, -19, {18, 19, 20, 20}},
      {"empty source rect", 0, 0, {5, 5, 5, 9}, false, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ExactBitmap dst(20, 20, kBack);
    Raster_Blit(&dst, &src, c.dx, c.dy, c.wholeSource ? nullptr : &c.srcRect, 1.0f, 0);
    ExpectImage(
        dst,
        [&](int x, int y) {
          const bool in =
              x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
          return in ? src.At(x + c.offX, y + c.offY) : kBack;
        },
        c.what);
  }
}

// Each call is drawn once at the odd weight and once at the weight it should equal, each on a
// fresh bitmap, and the whole images must match. NaN and negatives act as 0, and anything above 1
// acts as 1.
TEST(Blit, WeightsOutsideZeroToOneAreClamped) {
  ExactBitmap src(6, 6);
  PaintF(src);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float alpha;
    float same; // draws exactly as this weight
  } cases[] = {{nan, 0.0f}, {-1.0f, 0.0f}, {-inf, 0.0f}, {1.5f, 1.0f}, {inf, 1.0f}, {1e30f, 1.0f}};
  using Draw = std::function<void(ExactBitmap&, float)>;
  const std::pair<const char*, Draw> calls[] = {
      {"blit add", [&](ExactBitmap& d, float a) { Raster_Blit(&d, &src, 0, 0, nullptr, a, 1); }},
      {"blit copy", [&](ExactBitmap& d, float a) { Raster_Blit(&d, &src, 1, 0, nullptr, a, 0); }},
      {"scaled",
       [&](ExactBitmap& d, float a) { Raster_ScaledBlit(&d, &src, 0, 0, 8, 8, 0, 0, 6, 6, a, 0); }},
      {"rotated",
       [&](ExactBitmap& d, float a) {
         Raster_RotatedBlit(&d, &src, 0, 0, 6, 6, 0, 0, 6, 6, 0.3f, false, a, 0x100, 0, 0);
       }},
      {"fill",
       [&](ExactBitmap& d, float a) { Raster_FillRect(&d, 1, 1, 3, 3, 0x80FF0000u, a, 3); }},
      {"pixel", [&](ExactBitmap& d, float a) { Raster_PutPixel(&d, 2, 2, 0xFF00FF00u, a, 1); }},
  };
  for (const auto& [name, draw] : calls) {
    for (const Case& c : cases) {
      ExactBitmap got(8, 8, kBack);
      ExactBitmap want(8, 8, kBack);
      draw(got, c.alpha);
      draw(want, c.same);
      EXPECT_EQ(got.Image(), want.Image()) << name << " at weight " << c.alpha;
    }
  }
}

// Blitting a bitmap onto itself, shifted by (2,1), must match a blit from an unchanged copy.
// Pixels must therefore be read before the overlapping writes reach them, in each of the three
// modes.
TEST(Blit, OverlappingSelfBlitReadsTheOriginal) {
  for (int mode : {0, 1, 0x10000}) {
    ExactBitmap bm(12, 10);
    PaintF(bm);
    ExactBitmap copy(12, 10);
    PaintF(copy);
    Raster_Blit(&bm, &bm, 2, 1, nullptr, 0.75f, mode);
    ExactBitmap want(12, 10);
    PaintF(want);
    Raster_Blit(&want, &copy, 2, 1, nullptr, 0.75f, mode);
    EXPECT_EQ(bm.Image(), want.Image()) << "mode " << mode;
  }
}

// The mode word combines the flag, the destination channel shifted left by 2, and the source
// channel in the low bits. Only byte A changes, to the source's 3, and the 0.3 weight does not
// scale it.
TEST(Blit, ChannelCopyMovesOneByte) {
  ExactBitmap src(4, 4, Raster_RGBA(1, 2, 3, 4)); // B 3, G 2, R 1, A 4
  ExactBitmap dst(4, 4, Raster_RGBA(10, 20, 30, 40));
  // Source channel B (0) into destination channel A (3).
  Raster_Blit(&dst, &src, 0, 0, nullptr, 0.3f, RASTER_BLIT_MODE_CHANCOPY | (3 << 2) | 0);
  EXPECT_EQ(dst.At(3, 3), Raster_RGBA(10, 20, 30, 3));
}

// The fourth constructor argument makes the bitmap flipped. Blits work in logical rows, so the
// image matches, but memory begins with the logical bottom row. Reading the flipped bitmap back
// through a scaled blit restores the original.
TEST(Blit, FlippedBitmapsAreAddressedFromTheirLastRow) {
  ExactBitmap src(9, 7);
  PaintF(src);
  ExactBitmap flipped(9, 7, kBack, true);
  Raster_Blit(&flipped, &src, 0, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(flipped.Image(), src.Image());
  EXPECT_EQ(flipped.getBits()[0], src.At(0, 6)) << "memory starts with the bottom row";
  ExactBitmap back(9, 7);
  Raster_ScaledBlit(&back, &flipped, 0, 0, 9, 7, 0, 0, 9, 7, 1.0f, 0);
  EXPECT_EQ(back.Image(), src.Image());
}

// The 1x1 destination is resized to the source's 5x3 before the pixels are copied.
TEST(Blit, CopyResizesTheDestination) {
  ExactBitmap src(5, 3);
  PaintF(src);
  Raster_MemBitmap dst(1, 1, 4);
  Raster_Copy(&dst, &src);
  ASSERT_EQ(dst.getWidth(), 5);
  ASSERT_EQ(dst.getHeight(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(Raster_GetPixel(&dst, x, y), src.At(x, y));
    }
  }
}

// A negative destination width or height mirrors the picture. Starting at x 0 with width -8 covers
// -8 to 0, so nothing shows; starting at 8 it covers columns 0 to 7 reversed. Doubling maps
// destination (x,y) to source (x/2,y/2) and leaves rows 12 and 13 at the background. Shifting left
// by 4 leaves 12 visible columns.
TEST(ScaledBlit, MapsAndMirrorsTheSourceRectangle) {
  ExactBitmap src(8, 6);
  PaintF(src);
  struct Case {
    const char* what;
    int dx, dy, dw, dh;
    float sx, sy, sw, sh;
    int mode;
    std::function<Raster_PixelValue(ExactBitmap&, int, int)> want; // at destination (x, y)
  } cases[] = {
      {"unscaled is a blit", 1, 1, 8, 6, 0.2f, 0.0f, 8, 6, 0,
       [](ExactBitmap& s, int x, int y) {
         return x >= 1 && y >= 1 && x < 9 && y < 7 ? s.At(x - 1, y - 1) : kBack;
       }},
      {"unscaled bilinear on whole pixels", 0, 0, 8, 6, 1.01f, 0.0f, 8, 6, 0x100,
       [](ExactBitmap& s, int x, int y) { return x < 7 && y < 6 ? s.At(x + 1, y) : kBack; }},
      {"doubled", 0, 0, 16, 12, 0, 0, 8, 6, 0,
       [](ExactBitmap& s, int x, int y) { return y < 12 ? s.At(x / 2, y / 2) : kBack; }},
      {"mirrored", 0, 0, -8, 6, 0, 0, 8, 6, 0,
       [](ExactBitmap&, int, int) { return kBack; }}, // right edge at 0: nothing visible
      {"mirrored in place", 8, 0, -8, 6, 0, 0, 8, 6, 0,
       [](ExactBitmap& s, int x, int y) { return x < 8 && y < 6 ? s.At(7 - x, y) : kBack; }},
      {"flipped", 0, 6, 8, -6, 0, 0, 8, 6, 0,
       [](ExactBitmap& s, int x, int y) { return x < 8 && y < 6 ? s.At(x, 5 - y) : kBack; }},
      {"left of the bitmap", -4, 0, 16, 12, 0, 0, 8, 6, 0,
       [](ExactBitmap& s, int x, int y) {
         return x < 12 && y < 12 ? s.At((x + 4) / 2, y / 2) : kBack;
       }},
  };
  for (Case& c : cases) {
    ExactBitmap dst(16, 14, kBack);
    Raster_ScaledBlit(&dst, &src, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, 1.0f, c.mode);
    ExpectImage(
        dst, [&](int x, int y) { return c.want(src, x, y); }, c.what);
  }
}

TEST(ScaledBlit, FiltersStayInsideTheSource) {
  // The source is exactly its pixels: a read past the last row or column
  // would leave the allocation.
  ExactBitmap src(5, 4);
  PaintF(src);
  ExactBitmap up(23, 19, kBack);
  // Scales 5x4 up to 23x19 in the mode the cases name bilinear.
  Raster_ScaledBlit(&up, &src, 0, 0, 23, 19, 0, 0, 5, 4, 1.0f, 0x100);
  // At the last column and row only that pixel is left to mix.
  EXPECT_EQ(up.At(22, 18), src.At(4, 3));

  // Shrinking by 4: a uniform source averages to itself.
  ExactBitmap flat(16, 16, Raster_RGBA(90, 60, 30, 200));
  ExactBitmap down(4, 4, kBack);
  Raster_ScaledBlit(&down, &flat, 0, 0, 4, 4, 0, 0, 16, 16, 1.0f, 0x100);
  EXPECT_EQ(down.CountNot(Raster_RGBA(90, 60, 30, 200)), 0);
  // Shrinking by 2.5 uses the small box, also at the edges.
  ExactBitmap mid(6, 6, kBack);
  Raster_ScaledBlit(&mid, &flat, 0, 0, 6, 6, 0, 0, 15, 15, 1.0f, 0x100);
  EXPECT_EQ(mid.CountNot(Raster_RGBA(90, 60, 30, 200)), 0);

  // Positions far outside the source draw nothing and overflow nothing.
  ExactBitmap far(8, 8, kBack);
  Raster_ScaledBlit(&far, &src, 0, 0, 8, 8, 1e30f, -1e30f, 3e38f, 1, 1.0f, 0x100);
  // The leftmost integer position plus width INT32_MAX puts the right edge at -1, so nothing is
  // visible.
  Raster_ScaledBlit(&far, &src, -2147483647 - 1, 0, 2147483647, 8, 0, 0, 5, 4, 1.0f, 0);
  EXPECT_EQ(far.CountNot(kBack), 0);
}

// The angle is in radians and turns the picture about the rectangle's centre; rotx and roty shift
// that centre.
TEST(RotatedBlit, TurnsAboutTheCentre) {
  ExactBitmap src(10, 10);
  PaintF(src);
  constexpr float kPi = std::numbers::pi_v<float>;
  struct Case {
    const char* what;
    float angle, rotx, roty;
    int mode;
    std::function<Raster_PixelValue(int, int)> want;
  } cases[] = {
      {"unturned", 0.0f, 0, 0, 0, [&](int x, int y) { return src.At(x, y); }},
      {"unturned bilinear", 0.0f, 0, 0, 0x100, [&](int x, int y) { return src.At(x, y); }},
      // Positions are taken at pixel corners: half a pixel more centres a
      // half or quarter turn on whole pixels.
      {"half turn", kPi, -0.5f, -0.5f, 0, [&](int x, int y) { return src.At(9 - x, 9 - y); }},
      {"quarter turn", kPi / 2, 0.5f, -0.5f, 0, [&](int x, int y) { return src.At(y, 9 - x); }},
  };
  for (Case& c : cases) {
    ExactBitmap dst(10, 10, kBack);
    Raster_RotatedBlit(&dst, &src, 0, 0, 10, 10, 0, 0, 10, 10, c.angle, false, 1.0f, c.mode, c.rotx,
                       c.roty);
    ExpectImage(dst, c.want, c.what);
  }
}

// The loop asserts nothing. It passes if drawing at each angle, clipped or not, reads no pixel
// outside the source or the clip rectangle.
TEST(RotatedBlit, BilinearReadsStayInsideTheSourceAndItsRectangle) {
  ExactBitmap src(7, 5);
  PaintF(src);
  for (float angle : {0.0f, 0.05f, -0.3f, 1.2f, 3.0f}) {
    ExactBitmap dst(12, 12, kBack);
    Raster_RotatedBlit(&dst, &src, 0, 0, 12, 12, 0, 0, 7, 5, angle, false, 1.0f, 0x10100, 0, 0);
    ExactBitmap clipped(12, 12, kBack);
    Raster_RotatedBlit(&clipped, &src, 0, 0, 12, 12, 2, 1, 3, 3, angle, true, 1.0f, 0x100, 0, 0);
  }
  // Clipping to the source rectangle: only its pixels appear.
  ExactBitmap dst(3, 3, kBack);
  // At angle 0 with clipping on, destination (x,y) shows source (x+2,y+1).
  Raster_RotatedBlit(&dst, &src, 0, 0, 3, 3, 2, 1, 3, 3, 0.0f, true, 1.0f, 0x100, 0, 0);
  ExpectImage(
      dst, [&](int x, int y) { return src.At(x + 2, y + 1); }, "clipped");
  ExactBitmap outside(3, 3, kBack);
  // A source rectangle starting at (50,50) lies wholly outside the 7x5 source, so nothing is
  // drawn.
  Raster_RotatedBlit(&outside, &src, 0, 0, 3, 3, 50, 50, 3, 3, 0.0f, true, 1.0f, 0, 0, 0);
  EXPECT_EQ(outside.CountNot(kBack), 0);
}

// The fill rectangle is given as x, y, width, height. From x -3 with width 5 it reaches x 2, and
// height 100 is cut at the bottom edge.
TEST(Fill, RectanglesClearsAndPixels) {
  ExactBitmap bm(6, 5, kBack);
  Raster_FillRect(&bm, -3, 3, 5, 100, 0xFFFFFFFFu, 1.0f, 0);
  ExpectImage(
      bm, [](int x, int y) { return x < 2 && y >= 3 ? 0xFFFFFFFFu : kBack; }, "fill");

  // The colour's alpha of 128 with source alpha at weight 1 is the half mix.
  ExactBitmap half(2, 2, 0xFF000000u);
  Raster_FillRect(&half, 0, 0, 2, 2, 0x80FFFFFFu, 1.0f, RASTER_BLIT_USE_ALPHA);
  // Each colour channel lands at 0x7F, half of 0xFF rounded down, and alpha lands at 0xBF.
  EXPECT_EQ(half.At(1, 1), 0xBF7F7F7Fu);

  // Inside the rectangle, the bits kept by the mask survive and the value's bits are ORed in;
  // pixels outside are untouched.
  Raster_ClearRect(&bm, 1, 1, 2, 2, 0x00FFFFFFu, 0x01000000u);
  EXPECT_EQ(bm.At(1, 1), (kBack & 0x00FFFFFFu) | 0x01000000u);
  EXPECT_EQ(bm.At(0, 0), kBack);
  Raster_Clear(&bm, 0x12345678u);
  EXPECT_EQ(bm.CountNot(0x12345678u), 0);

  EXPECT_EQ(Raster_GetPixel(&bm, 5, 4), 0x12345678u);
  // Reads outside the bitmap return 0, and writes outside it are ignored, as the count check
  // afterwards shows.
  for (auto [x, y] : {std::pair{-1, 0}, {6, 0}, {0, 5}, {0, -1}}) {
    EXPECT_EQ(Raster_GetPixel(&bm, x, y), 0u);
    Raster_PutPixel(&bm, x, y, 0xFFFFFFFFu, 1.0f, 0);
  }
  EXPECT_EQ(bm.CountNot(0x12345678u), 0);
  Raster_PutPixel(&bm, 2, 2, 0xFF000000u, 1.0f, 0);
  EXPECT_EQ(bm.At(2, 2), 0xFF000000u);

  // An empty bitmap or a null one is accepted, and nothing is drawn.
  Raster_MemBitmap empty;
  Raster_FillRect(&empty, 0, 0, 4, 4, 0, 1.0f, 0);
  Raster_Clear(nullptr, 0);
  EXPECT_EQ(Raster_GetPixel(&empty, 0, 0), 0u);
}
