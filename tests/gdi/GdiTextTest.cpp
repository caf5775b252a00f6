// Fonts, metrics and text through the drawing-context layer, with the pinned
// DejaVu configuration (DejaVu Sans: ascender 1901, descender 483 and no line
// gap in 2048 units per em).
#include "Gdi.h"
#include "GdiFontResolver.h"
#include "GdiTextPrep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps what follows the last '/', or the whole path when there is none, so expectations do not
// depend on where the fonts are installed.
std::string Basename(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// A context of w x h with one font selected, freed with the fixture.
class TextContext {
public:
  // The fixture owns the font. With a null font, selecting and deleting it do nothing.
  TextContext(int w, int h, HFONT font) : mW(w), mH(h), mFont(font) {
    mDC = GDI_CreateMemContext(nullptr, w, h);
    SelectObject(mDC, font);
  }
  ~TextContext() {
    // The context goes first, so the font is no longer selected when it is deleted and goes
    // straight to the pool.
    GDI_DeleteGfxContext(mDC);
    DeleteObject(mFont);
  }
  TextContext(const TextContext&) = delete;
  TextContext& operator=(const TextContext&) = delete;

  HDC dc() const { return mDC; }
  std::uint32_t* Pixels() const { return GDI_GetCtxFrameBuffer(mDC); }
  std::uint32_t At(int x, int y) const { return Pixels()[y * mW + x]; }
  // Copies all mW * mH pixels so that two renderings can be compared whole.
  std::vector<std::uint32_t> Snapshot() const { return {Pixels(), Pixels() + mW * mH}; }

  RECT Measure(const char* text, unsigned flags) {
    // The rectangle starts at the origin, so after DT_CALCRECT right and bottom are the text's
    // width and height; nothing is drawn.
    RECT r{0, 0, 0, 0};
    GDI_DrawText(mDC, text, -1, &r, flags | DT_CALCRECT);
    return r;
  }

  // Bounding box of pixels whose colour differs from black.
  RECT Ink() const {
    // The box starts inverted, so a frame with no ink returns right == -1, which tests read as
    // "nothing drawn".
    RECT box{mW, mH, -1, -1};
    for (int y = 0; y < mH; ++y) {
      for (int x = 0; x < mW; ++x) {
        if (At(x, y) & 0xFFFFFF) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
      }
    }
    return box;
  }

private:
  int mW, mH;
  HFONT mFont;
  HDC mDC = nullptr;
};

HFONT Font(int height, const char* face = "DejaVu Sans", int weight = FW_NORMAL, int italic = 0,
           int quality = 0) {
  // The italic and quality arguments go straight through to CreateFont; the other unnamed
  // arguments are zero.
  return CreateFont(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, quality, 0, face);
}

// Reads the size and deletes the font in one step, so loops over cases keep no fonts; -1 when the
// info cannot be read.
int SizeOf(HFONT f) {
  GDI_FontInfo info;
  const bool ok = GDI_GetFontInfo(f, &info);
  DeleteObject(f);
  return ok ? info.size : -1;
}

} // namespace

// A negative height or width counts by its magnitude and height wins over width. Zero, 1, INT_MIN
// and heights over 8192 fall back to 10; for example 2 and 8192 are kept, while 8193 becomes 10.
TEST(GdiFonts, SizeComesFromHeightOrWidthWithinLimits) {
  struct Case {
    int height, width, size;
  } cases[] = {{-14, 0, 14},    {14, 0, 14},   {0, 0, 10},       {10000, 0, 10},
               {0, 12, 12},     {0, -9, 9},    {1, 0, 10},       {2, 0, 2},
               {8192, 0, 8192}, {8193, 0, 10}, {INT_MIN, 0, 10}, {0, INT_MIN, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(SizeOf(CreateFont(c.height, c.width, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Monaco")),
              c.size)
        << c.height << "/" << c.width;
  }
}

// Each face maps to a DejaVu family: Monaco to Mono, Helvetica to Sans, Times New Roman to Serif,
// and unknown, empty or null names to Sans. Weight 700 or more adds " Bold" (699 does not), and
// italic adds " Italic". Italic without a matching file is flagged as synthetic.
TEST(GdiFonts, FaceNamesResolveToDejaVuFaces) {
  // 2000 characters are used to show that the stored name is cut to 899.
  const std::string longName(2000, 'x');
  struct Case {
    const char* face;
    int weight, italic;
    std::string name, file;
    bool synthBold, synthItalic;
  } cases[] = {
      {"Monaco", 400, 0, "Monaco", "DejaVuSansMono.ttf", false, false},
      {"Monaco", 700, 1, "Monaco Bold Italic", "DejaVuSansMono-Bold.ttf", false, true},
      {"monaco", 699, 0, "monaco", "DejaVuSansMono.ttf", false, false},
      {"Helvetica", 400, 1, "Helvetica Italic", "DejaVuSans.ttf", false, true},
      {"Times New Roman", 900, 0, "Times New Roman Bold", "DejaVuSerif-Bold.ttf", false, false},
      {"DejaVu Serif", 400, 0, "DejaVu Serif", "DejaVuSerif.ttf", false, false},
      {"No Such Face", 400, 0, "No Such Face", "DejaVuSans.ttf", false, false},
      {"", 400, 0, "", "DejaVuSans.ttf", false, false},
      {nullptr, 400, 0, "", "DejaVuSans.ttf", false, false},
      {longName.c_str(), 400, 0, std::string(899, 'x'), "DejaVuSans.ttf", false, false},
  };
  for (const Case& c : cases) {
    HFONT f = Font(12, c.face, c.weight, c.italic);
    GDI_FontInfo info;
    ASSERT_TRUE(GDI_GetFontInfo(f, &info)) << c.name;
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(Basename(info.file), c.file) << c.name;
    EXPECT_EQ(info.syntheticBold, c.synthBold) << c.name;
    EXPECT_EQ(info.syntheticItalic, c.synthItalic) << c.name;
    DeleteObject(f);
  }
  // GDI_NOFONT with a null destination gives false.
  EXPECT_FALSE(GDI_GetFontInfo(GDI_NOFONT, nullptr));

  // Each distinct name asks fontconfig once.
  const int cached = GdiFontNameCacheSize();
  DeleteObject(Font(20, "Monaco", 700, 1));
  DeleteObject(Font(9, "Monaco"));
  EXPECT_EQ(GdiFontNameCacheSize(), cached);
}

TEST(GdiFonts, QualityAndOrientationAreKept) {
  struct Case {
    int quality, kept;
  } cases[] = {{0, 0}, {NONANTIALIASED_QUALITY, 3}, {ANTIALIASED_QUALITY, 4}, {5, 0}};
  for (const Case& c : cases) {
    // The fourth argument is the orientation in tenths of a degree, so 900 reads back as 90.0.
    HFONT f = CreateFont(12, 0, 0, 900, 400, 0, 0, 0, 0, 0, 0, c.quality, 0, "Monaco");
    GDI_FontInfo info;
    ASSERT_TRUE(GDI_GetFontInfo(f, &info));
    EXPECT_EQ(info.quality, c.kept);
    EXPECT_DOUBLE_EQ(info.rotation, 90.0);
    DeleteObject(f);
  }
  LOGFONT lf;
  lf.lfHeight = -16;
  lf.lfWeight = FW_BOLD;
  // The 32 bytes fill the whole face field with no terminator. The expected name shows the read
  // stops at the field's end, and FW_BOLD still adds " Bold".
  std::memcpy(lf.lfFaceName, "Monaco-and-then-some-more-bytes!", 32); // no NUL
  HFONT f = CreateFontIndirect(&lf);
  GDI_FontInfo info;
  ASSERT_TRUE(GDI_GetFontInfo(f, &info));
  EXPECT_EQ(info.size, 16);
  EXPECT_STREQ(info.name, "Monaco-and-then-some-more-bytes! Bold");
  DeleteObject(f);
  // A null LOGFONT gives a null handle.
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
}

TEST(GdiText, TextMetricsFollowTheFont) {
  TEXTMETRIC tm;
  // A null context returns 0 but still fills tm: the same ascent, descent, height and average
  // width as the 14 px row below, with an internal leading of 3.
  EXPECT_EQ(GetTextMetrics(nullptr, &tm), 0);
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmInternalLeading, 3);
  EXPECT_EQ(tm.tmAveCharWidth, 10);

  // Ascent and descent are 1901 and 483 scaled to the size and floored, and the height is the
  // floored sum plus one. At 40: 37.13 + 9.43 = 46.56, floored to 46, plus one gives 47.
  struct Case {
    int size, ascent, descent, height, avg;
  } cases[] = {
      {10, 9, 2, 12, 7},   // 9.28 + 2.36 -> 11, plus one
      {14, 12, 3, 16, 10}, // 12.99 + 3.30 -> 15, plus one
      {40, 37, 9, 47, 30},
  };
  for (const Case& c : cases) {
    // The size-10 case passes no font, so it measures the context's default font and shows that
    // its size is 10.
    TextContext t(4, 4, c.size == 10 ? nullptr : Font(c.size));
    ASSERT_EQ(GetTextMetrics(t.dc(), &tm), 1);
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.size;
    EXPECT_EQ(tm.tmDescent, c.descent) << c.size;
    EXPECT_EQ(tm.tmInternalLeading, 0) << c.size;
    EXPECT_EQ(tm.tmHeight, c.height) << c.size;
    EXPECT_EQ(tm.tmAveCharWidth, c.avg) << c.size;
  }
}

TEST(GdiText, MeasuringSetsTheRectangleAndDrawsNothing) {
  TextContext t(120, 60, Font(14));
  SetTextColor(t.dc(), 0xFFFFFF);
  SetBkMode(t.dc(), OPAQUE);
  SetBkColor(t.dc(), 0x808080);
  RECT r{5, 7, 0, 0};
  // DT_CALCRECT keeps r.left and r.top at 5 and 7, sets right and bottom, and returns the height.
  const int h = GDI_DrawText(t.dc(), "Wave", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  // One line of 14 px DejaVu Sans: floor(12.99 + 3.30 + 1.5) = 17, plus one.
  EXPECT_EQ(h, 18);
  EXPECT_EQ(r.bottom, 7 + 18);
  EXPECT_GT(r.right, 5 + 20);
  // An opaque grey background would have painted the box if measuring drew, so a right of -1
  // proves no pixel changed.
  EXPECT_EQ(t.Ink().right, -1) << "measuring drew";

  // A line feed: two lines, or one with a space in its place.
  const RECT two = t.Measure("Wave\nform", 0);
  const RECT one = t.Measure("Wave\nform", DT_SINGLELINE);
  // The line height is 17, and the extra one is added once per block, not per line: 2 * 17 + 1 =
  // 35 for two lines and 17 + 1 for one.
  EXPECT_EQ(two.bottom, 2 * 17 + 1);
  EXPECT_EQ(one.bottom, 18);
  // Under DT_SINGLELINE the line feed measures as a space.
  EXPECT_EQ(one.right, t.Measure("Wave form", 0).right);
  // The two-line block is as wide as its first line measured alone.
  EXPECT_EQ(two.right, t.Measure("Wave", 0).right);
  EXPECT_EQ(t.Measure("Wave\n", 0).bottom, 18) << "a final line feed opens no line";
}

// A single & is dropped, && becomes one &, a trailing & and each \r are dropped, and DT_NOPREFIX
// keeps the &. The bytes that are not UTF-8 count one character each and must measure like the
// sequences in "same".
TEST(GdiText, PreparationDropsPrefixesAndReturns) {
  TextContext t(200, 40, Font(14));
  struct Case {
    const char* text;
    unsigned flags;
    const char* same; // measured with DT_NOPREFIX
  } cases[] = {
      {"A&B", 0, "AB"},
      {"A&&B", 0, "A&B"},
      {"&A", 0, "A"},
      {"A&", 0, "A"},
      {"A\rB", 0, "AB"},
      {"A&B", DT_NOPREFIX, "A&B"},
      {"\xE9t\xE9", 0, "\xC3\xA9t\xC3\xA9"}, // not UTF-8: one byte per character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.Measure(c.text, c.flags).right, t.Measure(c.same, DT_NOPREFIX).right) << c.text;
  }
  // This shows that a kept & has width, so the equal widths above mean the & was really removed.
  EXPECT_GT(t.Measure("A&B", DT_NOPREFIX).right, t.Measure("AB", 0).right);

  // Drawn, the prefixed text is exactly the two letters.
  SetTextColor(t.dc(), 0xFFFFFF);
  RECT r{0, 0, 200, 40};
  GDI_DrawText(t.dc(), "A&B", -1, &r, 0);
  const auto prefixed = t.Snapshot();
  // The frame is cleared so that the second rendering starts from the same black frame as the
  // first.
  std::fill(t.Pixels(), t.Pixels() + 200 * 40, 0u);
  GDI_DrawText(t.dc(), "AB", -1, &r, DT_NOPREFIX);
  EXPECT_EQ(prefixed, t.Snapshot());
}

// When nothing is left after preparation ("&", "\r\r") or the count is 0, the result is 0 and
// DT_CALCRECT leaves r at 3 and 4. A null text, rectangle or context also gives 0.
TEST(GdiText, EmptyTextAndBadArgumentsDoNothing) {
  TextContext t(20, 20, Font(12));
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(GDI_DrawText(t.dc(), "", -1, &r, DT_CALCRECT), 0);
  EXPECT_EQ(GDI_DrawText(t.dc(), "&", -1, &r, DT_CALCRECT), 0);
  EXPECT_EQ(GDI_DrawText(t.dc(), "\r\r", -1, &r, DT_CALCRECT), 0);
  EXPECT_EQ(GDI_DrawText(t.dc(), "abc", 0, &r, DT_CALCRECT), 0);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_EQ(GDI_DrawText(t.dc(), nullptr, -1, &r, 0), 0);
  EXPECT_EQ(GDI_DrawText(t.dc(), "a", -1, nullptr, 0), 0);
  EXPECT_EQ(GDI_DrawText(nullptr, "a", -1, &r, 0), 0);
  // A count of 1 keeps only the first byte, so the height matches that of "a".
  EXPECT_EQ(GDI_DrawText(t.dc(), "ab", 1, &r, DT_CALCRECT), t.Measure("a", 0).bottom);
}

TEST(GdiText, AlignmentPlacesTheTextBox) {
  struct Case {
    unsigned flags;
    // -1 stands for centred and -2 for the far edge of the rectangle.
    int left, top; // of the measured box in a 200 x 80 rectangle
  } cases[] = {
      {DT_LEFT, 0, 0},     {DT_CENTER, -1, 0}, {DT_RIGHT, -2, 0},
      {DT_VCENTER, 0, -1}, {DT_BOTTOM, 0, -2}, {DT_CENTER | DT_VCENTER, -1, -1},
  };
  for (const Case& c : cases) {
    TextContext t(200, 80, Font(20));
    SetTextColor(t.dc(), 0xFFFFFF);
    SetBkMode(t.dc(), OPAQUE);
    SetBkColor(t.dc(), 0x102030);
    const RECT box = t.Measure("Hq", DT_SINGLELINE);
    const int w = box.right;
    const int h = box.bottom;
    // Centring uses integer halves: a box 35 wide starts at 100 - 17 = 83.
    const int expectLeft = c.left == 0 ? 0 : c.left == -1 ? 100 - w / 2 : 200 - w;
    const int expectTop = c.top == 0 ? 0 : c.top == -1 ? 40 - h / 2 : 80 - h;
    RECT r{0, 0, 200, 80};
    GDI_DrawText(t.dc(), "Hq", -1, &r, c.flags | DT_SINGLELINE);
    // The opaque background marks the box exactly.
    EXPECT_EQ(t.Ink().left, expectLeft) << c.flags;
    EXPECT_EQ(t.Ink().top, expectTop) << c.flags;
    EXPECT_EQ(t.Ink().right, expectLeft + w) << c.flags;
    EXPECT_EQ(t.Ink().bottom, expectTop + h) << c.flags;
  }
}

TEST(GdiText, DrawingKeepsToTheRectangleUnlessNoClip) {
  // Without DT_NOCLIP the ink must stay inside r's left, right and bottom edges. Four 20 px W's
  // need more than the 20 columns, so with DT_NOCLIP the ink must run past column 30.
  for (unsigned flags : {0u, DT_NOCLIP}) {
    TextContext t(100, 40, Font(20));
    SetTextColor(t.dc(), 0xFFFFFF);
    RECT r{10, 5, 30, 25};
    GDI_DrawText(t.dc(), "WWWW", -1, &r, flags);
    const RECT ink = t.Ink();
    if (flags & DT_NOCLIP) {
      EXPECT_GT(ink.right, 30);
    } else {
      EXPECT_GE(ink.left, 10);
      EXPECT_LE(ink.right, 30);
      EXPECT_LE(ink.bottom, 25);
    }
  }
}

TEST(GdiText, TextColourReachesBGROnlyAndQualityPicksSmoothing) {
  for (int quality : {0, NONANTIALIASED_QUALITY}) {
    TextContext t(80, 30, Font(18, "DejaVu Sans", 400, 0, quality));
    // Every pixel starts with 0x5A in its fourth byte, so any write to that byte shows up.
    std::fill(t.Pixels(), t.Pixels() + 80 * 30, 0x5A000000u);
    SetTextColor(t.dc(), 0xFF0000); // red
    RECT r{0, 0, 80, 30};
    GDI_DrawText(t.dc(), "Sow", -1, &r, 0);
    int partial = 0;
    int full = 0;
    for (std::uint32_t p : t.Snapshot()) {
      ASSERT_EQ(p >> 24, 0x5Au) << "the fourth byte is not ours";
      ASSERT_EQ(p & 0xFFFF, 0u) << "only red is drawn";
      // Bits 16 to 23 take the text colour. A value of 0xFF is full coverage; any other non-zero
      // value is a smoothed edge, which only the default quality must produce.
      const std::uint32_t red = (p >> 16) & 0xFF;
      full += red == 0xFF;
      partial += red != 0 && red != 0xFF;
    }
    EXPECT_GT(full, 0);
    if (quality == NONANTIALIASED_QUALITY) {
      EXPECT_EQ(partial, 0);
    } else {
      EXPECT_GT(partial, 0);
    }
  }
}

TEST(GdiText, SyntheticItalicSlants) {
  // Helvetica resolves to DejaVu Sans with synthetic italic (see the face cases), so any slant
  // here comes from the renderer.
  TextContext upright(40, 40, Font(30, "Helvetica"));
  TextContext slanted(40, 40, Font(30, "Helvetica", 400, 1));
  for (TextContext* t : {&upright, &slanted}) {
    SetTextColor(t->dc(), 0xFFFFFF);
    RECT r{10, 0, 40, 40};
    GDI_DrawText(t->dc(), "l", -1, &r, 0);
  }
  // The stem of an 'l' leans right: its top row starts further right.
  auto firstInk = [](const TextContext& t, int y) {
    for (int x = 0; x < 40; ++x) {
      // Only the low byte is tested; white text sets all three colour bytes.
      if (t.At(x, y) & 0xFF) {
        return x;
      }
    }
    return -1;
  };
  // Rows one in from each end of the upright stem (+1, -2) stay clear of its smoothed ends.
  const int top = upright.Ink().top + 1;
  const int bottom = upright.Ink().bottom - 2;
  EXPECT_EQ(firstInk(upright, top), firstInk(upright, bottom));
  // The slanted stem's top row must start more than two columns right of its bottom row.
  EXPECT_GT(firstInk(slanted, top), firstInk(slanted, bottom) + 2);
}

// The cut is the largest length up to the limit that does not end inside a multi-byte sequence: a
// limit that lands on a continuation byte backs up to that sequence's lead byte. When there is no
// lead byte the limit stands, and a limit past the end gives the size.
TEST(GdiTextPrep, CutsNeverSplitACharacter) {
  struct Case {
    std::string text;
    std::size_t limit, cut;
  } cases[] = {
      {"abcdef", 4, 4},
      {"ab\xC3\xA9", 3, 2},         // inside a 2-byte sequence
      {"ab\xC3\xA9", 4, 4},         // right after it
      {"a\xE2\x82\xAC", 3, 1},      // inside a 3-byte sequence
      {"a\xF0\x9F\x8E\xB5z", 4, 1}, // inside a 4-byte sequence
      {"a\xF0\x9F\x8E\xB5z", 5, 5},
      {"\x80\x80\x80\x80\x80", 3, 3}, // no lead byte to cut at
      {"abc", 10, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GdiCutAtCharBoundary(c.text.data(), c.text.size(), c.limit), c.cut) << c.text;
  }

  // Through drawing: 5000 bytes of two-byte characters keep 2047 of them.
  std::string many;
  for (int i = 0; i < 2500; ++i) {
    many += "\xC3\xA9";
  }
  // GdiPrepareText returns one UTF-32 string per line; with flags 0 a text without line feeds is
  // one line.
  const std::vector<std::u32string> lines = GdiPrepareText(many.c_str(), -1, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::u32string(2047, U'\u00E9'));
}
