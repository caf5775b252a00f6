// Memory contexts, the clip stack, object selection and deletion, pools.
#include "Gdi.h"
#include "GdiRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Builds a font from height and face alone; the weight is normal and every other CreateFont
// argument is zero, so fonts in these tests differ only in height.
HFONT Font(int height, const char* face = "DejaVu Sans") {
  return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

} // namespace

// 13 x 7 is a small, odd size. The buffer must start on a 64-byte boundary and every one of its 91
// pixels must start at zero.
TEST(GdiContext, MemoryContextsAreZeroedAlignedAndSizeChecked) {
  HDC dc = GDI_CreateMemContext(nullptr, 13, 7);
  ASSERT_NE(dc, nullptr);
  std::uint32_t* px = GDI_GetCtxFrameBuffer(dc);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(px) % 64, 0u);
  for (int i = 0; i < 13 * 7; ++i) {
    ASSERT_EQ(px[i], 0u);
  }
  // Index 13 * 7 - 1 = 90 is the last pixel, so the test writes at the very end of the buffer it
  // was given.
  px[13 * 7 - 1] = 0xFFFFFFFF; // the whole w x h is ours
  GDI_DeleteGfxContext(dc);

  // Each pair must be refused: a zero or negative side, one side past GDI_MAX_CONTEXT_SIDE, or
  // INT32_MAX on both sides, whose pixel count does not fit in an int.
  const int refused[][2] = {{0, 5},
                            {5, 0},
                            {-1, 5},
                            {GDI_MAX_CONTEXT_SIDE + 1, 1},
                            {1, GDI_MAX_CONTEXT_SIDE + 1},
                            {INT32_MAX, INT32_MAX}};
  for (const auto& size : refused) {
    EXPECT_EQ(GDI_CreateMemContext(nullptr, size[0], size[1]), nullptr)
        << size[0] << "x" << size[1];
  }
}

// A deleted context's record goes into a pool rather than being freed, so its handle stays an
// address. Calls on a pooled handle must be ignored, and the next creation must hand the same
// record back.
TEST(GdiContext, ReleasedContextsArePooledAndIgnored) {
  HDC dc = GDI_CreateMemContext(nullptr, 4, 4);
  ASSERT_NE(dc, nullptr);
  // The count is taken first because earlier tests in the same process may already have pooled
  // records.
  const int pooled = GdiPooledContextCount();
  GDI_DeleteGfxContext(dc);
  EXPECT_EQ(GdiPooledContextCount(), pooled + 1);
  // The record sits in the pool: every operation leaves it alone.
  EXPECT_EQ(GDI_GetCtxFrameBuffer(dc), nullptr);
  // A second delete of the same handle must not pool it again, so the count stays at pooled + 1.
  GDI_DeleteGfxContext(dc);
  EXPECT_EQ(GdiPooledContextCount(), pooled + 1);
  EXPECT_EQ(SelectObject(dc, GDI_NOFONT), nullptr);

  // The size differs from the 4 x 4 of the pooled record, so reuse does not depend on matching
  // dimensions.
  HDC again = GDI_CreateMemContext(nullptr, 2, 2);
  EXPECT_EQ(again, dc); // reused, not allocated
  EXPECT_EQ(GdiPooledContextCount(), pooled);
  GDI_DeleteGfxContext(again);
}

// SelectObject puts an object into the slot for its kind and returns what the slot held.
// GDI_NOFONT, GDI_NOPEN and GDI_NOBRUSH stand for an empty slot, so on a fresh context selecting
// one returns itself.
TEST(GdiObjects, SelectObjectReturnsWhatTheSlotHeld) {
  HDC dc = GDI_CreateMemContext(nullptr, 8, 8);
  HFONT a = Font(12);
  HFONT b = Font(14);
  ASSERT_TRUE(dc && a && b);

  EXPECT_EQ(SelectObject(dc, GDI_NOFONT), GDI_NOFONT); // empty slot
  EXPECT_EQ(SelectObject(dc, GDI_NOPEN), GDI_NOPEN);
  EXPECT_EQ(SelectObject(dc, GDI_NOBRUSH), GDI_NOBRUSH);
  EXPECT_EQ(SelectObject(dc, a), GDI_NOFONT);
  EXPECT_EQ(SelectObject(dc, a), a); // already selected
  EXPECT_EQ(SelectObject(dc, b), a);
  EXPECT_EQ(SelectObject(dc, GDI_NOFONT), b);
  // A null context or a null object returns null, not a previous occupant.
  EXPECT_EQ(SelectObject(nullptr, a), nullptr);
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);

  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
  GDI_DeleteGfxContext(dc);
}

TEST(GdiObjects, DeleteObjectFreesOnlyWhatNobodyHolds) {
  HFONT loose = Font(12);
  ASSERT_NE(loose, nullptr);
  const int pooled = GdiPooledObjectCount();
  // DeleteObject returns true only for a live object. One that is not selected anywhere goes to
  // the pool at once.
  EXPECT_TRUE(DeleteObject(loose)); // never selected: freed at once
  EXPECT_EQ(GdiPooledObjectCount(), pooled + 1);
  // The handle's record is already pooled, so a second delete returns false.
  EXPECT_FALSE(DeleteObject(loose)); // pooled now
  EXPECT_FALSE(DeleteObject(GDI_NOFONT));
  EXPECT_FALSE(DeleteObject(nullptr));

  // Deleted while selected: it stays usable in that context and is freed
  // when the context lets go of it, which then reports no font.
  HDC dc = GDI_CreateMemContext(nullptr, 64, 32);
  HFONT held = Font(12);
  ASSERT_TRUE(dc && held);
  SelectObject(dc, held);
  const int before = GdiPooledObjectCount();
  // The delete succeeds but the pool count does not move, because the font is still selected in
  // dc.
  EXPECT_TRUE(DeleteObject(held));
  EXPECT_EQ(GdiPooledObjectCount(), before);
  HDC other = GDI_CreateMemContext(nullptr, 1, 1);
  EXPECT_EQ(SelectObject(other, held), nullptr) << "a deleted font cannot be selected elsewhere";
  GDI_DeleteGfxContext(other);
  RECT r{0, 0, 64, 32};
  // The font is deleted but still selected here, so drawing with it must still put out text.
  EXPECT_GT(GDI_DrawText(dc, "Hi", -1, &r, DT_SINGLELINE), 0);
  // The slot reports GDI_NOFONT and not the deleted font. This release is what pools it, which is
  // why the count rises here.
  EXPECT_EQ(SelectObject(dc, GDI_NOFONT), GDI_NOFONT);
  EXPECT_EQ(GdiPooledObjectCount(), before + 1);

  // Deleting the context frees a deleted font it still held.
  HFONT inContext = Font(12);
  SelectObject(dc, inContext);
  EXPECT_TRUE(DeleteObject(inContext));
  // The count is read after DeleteObject, so the rise that follows comes only from deleting the
  // context.
  const int beforeContext = GdiPooledObjectCount();
  GDI_DeleteGfxContext(dc);
  EXPECT_EQ(GdiPooledObjectCount(), beforeContext + 1);
}

TEST(GdiObjects, ContextsAndFontsCanBeUsedFromTwoThreads) {
  // Each thread runs 40 rounds of create, select, draw, deferred delete and context delete on the
  // shared pools, with heights cycling from 10 to 14. The test passes if both threads finish
  // without failing.
  auto work = [] {
    for (int i = 0; i < 40; ++i) {
      HDC dc = GDI_CreateMemContext(nullptr, 40, 20);
      HFONT f = Font(10 + i % 5);
      ASSERT_TRUE(dc && f);
      SelectObject(dc, f);
      RECT r{0, 0, 40, 20};
      GDI_DrawText(dc, "ab", -1, &r, 0);
      DeleteObject(f); // deferred: still selected
      GDI_DeleteGfxContext(dc);
    }
  };
  std::thread a(work);
  std::thread b(work);
  a.join();
  b.join();
}

TEST(GdiContext, ClipStackLimitsDrawing) {
  HDC dc = GDI_CreateMemContext(nullptr, 60, 20);
  ASSERT_NE(dc, nullptr);
  // White text makes any drawn pixel non-zero in its low 24 bits, which is what inkIn counts.
  SetTextColor(dc, 0xFFFFFF);
  std::uint32_t* px = GDI_GetCtxFrameBuffer(dc);
  // Counts pixels with colour in columns x0 to x1 - 1 over all 20 rows; the fourth byte is left
  // out of the count.
  auto inkIn = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = x0; x < x1; ++x) {
        n += (px[y * 60 + x] & 0xFFFFFF) != 0;
      }
    }
    return n;
  };
  RECT whole{0, 0, 60, 20};
  GDI_PushClipRegion(dc);
  RECT left{0, 0, 20, 20};
  GDI_SetClipRegion(dc, &left);
  // DT_NOCLIP stops the text rectangle from clipping, so only the clip region can keep the ink out
  // of columns 20 to 59.
  GDI_DrawText(dc, "MMMMMM", -1, &whole, DT_NOCLIP | DT_SINGLELINE);
  EXPECT_GT(inkIn(0, 20), 0);
  EXPECT_EQ(inkIn(20, 60), 0);
  GDI_PopClipRegion(dc);
  // The stack is empty after the first pop, so this pop must leave the restored full region as it
  // is.
  GDI_PopClipRegion(dc); // nothing saved: no effect
  GDI_DrawText(dc, "MMMMMM", -1, &whole, DT_NOCLIP | DT_SINGLELINE);
  // Ink past column 20 shows the pop brought back the unclipped region.
  EXPECT_GT(inkIn(20, 60), 0);
  GDI_DeleteGfxContext(dc);
}
