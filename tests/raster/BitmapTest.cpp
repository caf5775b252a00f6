// Memory and system bitmaps: layout, growth, failure.
#include "Raster_Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks that the address is a multiple of 64, which each bitmap test demands of getBits.
bool Aligned64(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

} // namespace

// The row span is in pixels. Width 5 becomes 6 at alignment 2, 8 at 4 and 16 at 16. The table also
// fixes the spans for the unusual alignments 0, 1, 3, 12, 64 and -4.
TEST(MemBitmap, RowsArePaddedToTheLineAlignment) {
  struct Case {
    int align, width, span;
  } cases[] = {{0, 5, 5}, {1, 5, 5},  {2, 5, 6},   {4, 5, 8},   {4, 8, 8},
               {3, 5, 5}, {12, 5, 8}, {16, 5, 16}, {64, 5, 16}, {-4, 5, 5}};
  for (const Case& c : cases) {
    Raster_MemBitmap bm(c.width, 3, c.align);
    EXPECT_EQ(bm.getRowSpan(), c.span) << "alignment " << c.align;
    EXPECT_TRUE(Aligned64(bm.getBits()));
    EXPECT_FALSE(bm.isFlipped());
    EXPECT_EQ(bm.getDC(), nullptr);
  }
}

// 100x100 at 4 bytes per pixel is 40000 bytes. Shrinking keeps that buffer. Growing to 120x100
// needs 48000 bytes and allocates a quarter more, 60000. Writing the last pixel shows the new size
// is backed by memory.
TEST(MemBitmap, BuffersGrowWithHeadroomAndNeverShrink) {
  Raster_MemBitmap bm(100, 100, 4);
  ASSERT_NE(bm.getBits(), nullptr);
  EXPECT_EQ(bm.AllocatedBytes(), 100u * 100u * 4u);
  EXPECT_FALSE(bm.resize(100, 100)) << "unchanged";

  EXPECT_TRUE(bm.resize(10, 10));
  EXPECT_EQ(bm.AllocatedBytes(), 100u * 100u * 4u) << "kept";
  EXPECT_TRUE(bm.resize(120, 100));
  EXPECT_EQ(bm.AllocatedBytes(), 120u * 100u * 4u / 4u * 5u) << "25 % headroom";
  bm.getBits()[120 * 100 - 1] = 1;

  // A zero side empties the bitmap and frees its buffer. A later negative size returns false
  // because nothing changes.
  EXPECT_TRUE(bm.resize(0, 5));
  EXPECT_EQ(bm.getWidth(), 0);
  EXPECT_EQ(bm.getHeight(), 0);
  EXPECT_EQ(bm.getBits(), nullptr);
  EXPECT_EQ(bm.AllocatedBytes(), 0u);
  EXPECT_FALSE(bm.resize(-3, 5)) << "already empty";
}

// Each size past the limit, or whose byte count overflows, returns false and leaves the size and
// buffer as they were. The constructor answers such a size with an empty bitmap.
TEST(MemBitmap, OversizedRequestsAreRefusedAndChangeNothing) {
  Raster_MemBitmap bm(8, 8, 4);
  Raster_PixelValue* bits = bm.getBits();
  const int sizes[][2] = {{RASTER_MAX_BITMAP_SIDE + 1, 1},
                          {1, RASTER_MAX_BITMAP_SIDE + 1},
                          {INT32_MAX, INT32_MAX},
                          {65536, 65536}}; // 2^34 bytes: an int byte count wraps to 0
  for (const auto& s : sizes) {
    EXPECT_FALSE(bm.resize(s[0], s[1]));
    EXPECT_EQ(bm.getWidth(), 8);
    EXPECT_EQ(bm.getHeight(), 8);
    EXPECT_EQ(bm.getBits(), bits);
  }
  Raster_MemBitmap huge(INT32_MAX, 2, 4);
  EXPECT_EQ(huge.getWidth(), 0);
  EXPECT_EQ(huge.getBits(), nullptr);
}

// The pixels are the drawing context's frame buffer; width 10 gets a span of 12. Shrinking keeps
// the context and span, while width 30 needs span 32. Writing index 32*20-1 shows the new buffer
// covers span times height.
TEST(SysBitmap, PixelsComeFromADrawingContext) {
  Raster_SysBitmap bm(10, 3);
  ASSERT_NE(bm.getDC(), nullptr);
  EXPECT_EQ(bm.getBits(), GDI_GetCtxFrameBuffer(bm.getDC()));
  EXPECT_EQ(bm.getRowSpan(), 12);
  EXPECT_TRUE(Aligned64(bm.getBits()));

  // Shrinking keeps the context; growing past it makes a new one.
  HDC first = bm.getDC();
  EXPECT_TRUE(bm.resize(8, 2));
  EXPECT_EQ(bm.getDC(), first);
  EXPECT_EQ(bm.getRowSpan(), 12);
  EXPECT_FALSE(bm.resize(8, 2));
  EXPECT_TRUE(bm.resize(30, 20));
  EXPECT_EQ(bm.getRowSpan(), 32);
  bm.getBits()[32 * 20 - 1] = 7;
}

// Unlike the memory bitmap, resizing to an empty size returns false, yet it still drops the pixels
// and the context.
TEST(SysBitmap, ResizeReportsFailureTruthfully) {
  Raster_SysBitmap bm(16, 16);
  // An empty size leaves no pixels behind a false result.
  EXPECT_FALSE(bm.resize(0, 5));
  EXPECT_EQ(bm.getWidth(), 0);
  EXPECT_EQ(bm.getHeight(), 0);
  EXPECT_EQ(bm.getBits(), nullptr);
  EXPECT_EQ(bm.getDC(), nullptr);
  EXPECT_TRUE(bm.resize(4, 4));
  EXPECT_NE(bm.getBits(), nullptr);

  // Sizes past the limit are refused and change nothing.
  Raster_PixelValue* bits = bm.getBits();
  EXPECT_FALSE(bm.resize(RASTER_MAX_BITMAP_SIDE + 1, 4));
  EXPECT_FALSE(bm.resize(2147483647, 1));
  EXPECT_EQ(bm.getWidth(), 4);
  EXPECT_EQ(bm.getBits(), bits);

  Raster_SysBitmap never(0, 0);
  EXPECT_EQ(never.getBits(), nullptr);
  EXPECT_EQ(never.getDC(), nullptr);
}
