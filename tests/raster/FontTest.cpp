// Glyph-cached and native text through Raster_CachedFont, and UTF-8
// decoding, with the pinned DejaVu fonts.
#include "RasterTestSupport.h"
#include "Raster_Blit.h"
#include "Raster_Font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr Raster_PixelValue kBack = 0xFF000000u;
constexpr unsigned kEditorDraw = DT_NOCLIP; // how the editor draws: no clip, left
// With these flags, the opaque text in the test below renders no cached glyph.
constexpr int kEditorFlags = RASTER_FONT_OWNHFONT | RASTER_FONT_FORCENATIVE;

// RASTER_FONT_OWNHFONT is added to whatever flags are passed, so callers that pass 0 still get it.
std::unique_ptr<Raster_CachedFont> MakeFont(int size, int flags = kEditorFlags,
                                            const char* face = "Monaco") {
  auto font = std::make_unique<Raster_CachedFont>();
  font->SetFromHFont(CreateFont(size, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face),
                     flags | RASTER_FONT_OWNHFONT);
  return font;
}

// DT_CALCRECT with no bitmap only returns the extent in r, which starts as an empty rectangle at
// the origin.
RECT Measure(Raster_CachedFont& font, const char* text, unsigned format = RASTER_DT_NONATIVE) {
  RECT r{0, 0, 0, 0};
  font.DrawText(nullptr, text, -1, &r, format | DT_CALCRECT);
  return r;
}

// Ink: pixels that differ from the background.
template <class Bitmap> int Ink(Bitmap& bm, Raster_PixelValue back = kBack) {
  int n = 0;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      // Only the colour bytes count, so a change of alpha alone is not ink.
      n += (Raster_GetPixel(&bm, x, y) & 0xFFFFFF) != (back & 0xFFFFFF);
    }
  }
  return n;
}

// Copies row by row through Raster_GetPixel, so bitmaps of any kind compare as plain vectors.
std::vector<Raster_PixelValue> Pixels(Raster_IBitmap& bm) {
  std::vector<Raster_PixelValue> out;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      out.push_back(Raster_GetPixel(&bm, x, y));
    }
  }
  return out;
}

// A font destroyed after the drawing-context layer's own statics, as a font
// held by a process-wide cache is when the library unloads.
struct LateFont {
  // Deletes the raw font at static destruction; s_lateFont gets its font in the last CachedFont
  // test.
  ~LateFont() { delete font; }
  Raster_CachedFont* font = nullptr;
};
LateFont s_lateFont;

} // namespace

TEST(CachedFont, LineHeightComesFromTheFontsMetrics) {
  auto font = MakeFont(14);
  // The reference height comes from the system metrics of the same font, read in a small memory
  // context that is freed before comparing.
  HDC dc = GDI_CreateMemContext(nullptr, 4, 4);
  SelectObject(dc, font->GetHFont());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  GDI_DeleteGfxContext(dc);
  EXPECT_EQ(font->GetLineHeight(), tm.tmHeight);
  // 16 is the height that size 14 has with the pinned fonts.
  EXPECT_EQ(font->GetLineHeight(), 16);
}

TEST(CachedFont, OpaqueTextIsNativeAndTranslucentTextUsesTheCache) {
  auto font = MakeFont(14);
  Raster_SysBitmap screen(120, 30);
  Raster_Clear(&screen, kBack);
  RECT r{2, 2, 120, 30};

  font->SetTextColor(0xFFFFFFFFu);
  font->DrawText(&screen, "Volume", -1, &r, kEditorDraw);
  EXPECT_GT(Ink(screen), 20);
  // Alpha 0xFF takes the native path, so no glyph is rendered into the cache.
  EXPECT_EQ(font->GlyphRenderCount(), 0) << "alpha 255: drawn natively";

  Raster_Clear(&screen, kBack);
  font->SetTextColor(0xFEFFFFFFu);
  font->DrawText(&screen, "Volume", -1, &r, kEditorDraw | RASTER_DT_USEFGALPHA);
  const int rendered = font->GlyphRenderCount();
  // Alpha 0xFE with RASTER_DT_USEFGALPHA takes the cached path; "Volume" has six distinct
  // characters, so there are six renders.
  EXPECT_EQ(rendered, 6) << "alpha 254: one glyph per distinct character";
  const std::vector<Raster_PixelValue> first = Pixels(screen);
  EXPECT_GT(Ink(screen), 20);

  Raster_Clear(&screen, kBack);
  font->DrawText(&screen, "Volume", -1, &r, kEditorDraw | RASTER_DT_USEFGALPHA);
  // The second draw finds every glyph cached and must match the first draw pixel for pixel.
  EXPECT_EQ(font->GlyphRenderCount(), rendered) << "a second draw renders nothing new";
  EXPECT_EQ(Pixels(screen), first);
}

TEST(CachedFont, MeasuringFollowsLinesSpacesAndWideCharacters) {
  auto font = MakeFont(14, 0);
  const int lh = font->GetLineHeight();
  const RECT one = Measure(*font, "ab");
  EXPECT_GT(one.right, 10);
  EXPECT_GE(one.bottom, lh);

  // Each line feed adds one line height to the bottom.
  EXPECT_EQ(Measure(*font, "ab\ncd").bottom, one.bottom + lh) << "two lines";
  EXPECT_EQ(Measure(*font, "ab\ncd", RASTER_DT_NONATIVE | DT_SINGLELINE).right,
            Measure(*font, "ab cd").right)
      << "a line feed is a space on one line";
  // Carriage returns add no width.
  EXPECT_EQ(Measure(*font, "a\r\rb").right, one.right);

  // A space is blank but keeps its advance; so does a four-byte character.
  const int space = Measure(*font, "a b").right - one.right;
  EXPECT_GT(space, 3);
  // The four-byte character decodes to a space, so it measures like "a b". The literal is split so
  // that b is not read as part of the preceding hex escape.
  EXPECT_EQ(Measure(*font, "a\xF0\x9F\x8E\xB5"
                           "b")
                .right,
            Measure(*font, "a b").right);

  // Counted text stops at the count, even inside a character.
  RECT r{0, 0, 0, 0};
  // A count of 3 stops inside the two-byte sequence C3 A9 and leaves C3 alone, which decodes as a
  // character of its own, as in the Utf8Char cases.
  font->DrawText(nullptr, "ab\xC3\xA9", 3, &r, RASTER_DT_NONATIVE | DT_CALCRECT);
  EXPECT_EQ(r.right, Measure(*font, "ab\xC3").right);
}

TEST(CachedFont, AlignmentMovesTheGlyphs) {
  auto font = MakeFont(16, 0);
  font->SetTextColor(0xFFFFFFFFu);
  // box is the size of "Hz" drawn from the origin. Each case's expected corner follows from the
  // 100 by 40 rectangle at (10, 5); centring, for example, gives 10 + (100 - width) / 2.
  const RECT box = Measure(*font, "Hz");
  struct Case {
    unsigned format;
    int left, top;
  } cases[] = {{0, 10, 5},
               {DT_RIGHT, 110 - box.right, 5},
               {DT_CENTER, 10 + (100 - box.right) / 2, 5},
               {DT_BOTTOM, 10, 45 - box.bottom},
               {DT_VCENTER, 10, 5 + (40 - box.bottom) / 2}};
  for (const Case& c : cases) {
    ExactBitmap bm(120, 50, kBack);
    ExactBitmap at(120, 50, kBack);
    RECT r{10, 5, 110, 45};
    font->DrawText(&bm, "Hz", -1, &r, c.format | RASTER_DT_NONATIVE);
    RECT plain{c.left, c.top, c.left + 200, c.top + 200};
    // The reference is drawn unaligned and unclipped at that corner, and the two images must
    // match.
    font->DrawText(&at, "Hz", -1, &plain, RASTER_DT_NONATIVE | DT_NOCLIP);
    EXPECT_EQ(bm.Image(), at.Image()) << "format " << c.format;
  }
}

TEST(CachedFont, GlyphsBlendAtTheFontsWeight) {
  auto font = MakeFont(20, 0);
  font->SetTextColor(0xFFFFFFFFu);
  ExactBitmap full(60, 30, kBack);
  ExactBitmap half(60, 30, kBack);
  RECT r{0, 0, 60, 30};
  font->DrawText(&full, "O", -1, &r, 0);
  font->SetCombineMode(RASTER_BLIT_MODE_COPY, 0.5f);
  font->DrawText(&half, "O", -1, &r, 0);
  // At half weight no pixel is brighter than at full weight, and the brightest pixel is about half
  // of 255.
  int brightest = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; ++x) {
      brightest = std::max(brightest, Raster_GETG(half.At(x, y)));
      EXPECT_LE(Raster_GETG(half.At(x, y)), Raster_GETG(full.At(x, y)));
    }
  }
  EXPECT_NEAR(brightest, 128, 2);
  // A corner pixel away from the glyph keeps the background's full alpha.
  EXPECT_EQ(Raster_GETA(full.At(0, 0)), 255);

  // Additive text brightens what is there.
  ExactBitmap grey(60, 30, 0xFF404040u);
  font->SetCombineMode(RASTER_BLIT_MODE_ADD, 1.0f);
  font->SetTextColor(0xFF202020u);
  font->DrawText(&grey, "O", -1, &r, 0);
  // Adding 0x20 grey onto 0x40 grey can only brighten, and the glyph must brighten more than 10
  // pixels.
  int brighter = 0;
  for (Raster_PixelValue p : grey.Image()) {
    EXPECT_GE(Raster_GETG(p), 0x40);
    brighter += Raster_GETG(p) > 0x40;
  }
  EXPECT_GT(brighter, 10);
}

TEST(CachedFont, NativeTextOntoMemoryBitmapsGoesThroughAScratchSurface) {
  auto font = MakeFont(14);
  font->SetTextColor(0xFFFFFFFFu);
  Raster_MemBitmap bm(100, 24, 4);
  // The background is half transparent, and every pixel's alpha must still be 0x7F after native
  // drawing.
  Raster_Clear(&bm, 0x7F000000u);
  RECT r{5, 2, 100, 24};
  EXPECT_GT(font->DrawText(&bm, "Gain", -1, &r, 0), 0);
  // The text is native, so nothing is rendered into the glyph cache.
  EXPECT_EQ(font->GlyphRenderCount(), 0);
  EXPECT_GT(Ink(bm, 0x7F000000u), 20);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(Raster_GETA(Raster_GetPixel(&bm, x, y)), 0x7F) << "alpha kept";
    }
  }
  // Clipped to the rectangle without DT_NOCLIP.
  Raster_Clear(&bm, kBack);
  // The narrow rectangle ends at x = 12, so every pixel from column 12 on stays background.
  RECT narrow{5, 2, 12, 24};
  font->DrawText(&bm, "Gain", -1, &narrow, 0);
  for (int y = 0; y < 24; ++y) {
    for (int x = 12; x < 100; ++x) {
      ASSERT_EQ(Raster_GetPixel(&bm, x, y), kBack);
    }
  }
}

TEST(CachedFont, AFullGlyphStoreStartsAfreshWithoutChangingTheText) {
  const char* text = "The quick brown fox jumps over 13 lazy dogs";
  auto roomy = MakeFont(18, 0);
  auto cramped = MakeFont(18, 0);
  // A limit of 1500 makes the store fill up and start again while the sentence is drawn; the text
  // comes out identical, but more glyphs are rendered.
  cramped->SetGlyphStoreLimit(1500);
  roomy->SetTextColor(0xFFFFFFFFu);
  cramped->SetTextColor(0xFFFFFFFFu);
  ExactBitmap a(400, 30, kBack);
  ExactBitmap b(400, 30, kBack);
  RECT r{0, 0, 400, 30};
  roomy->DrawText(&a, text, -1, &r, 0);
  cramped->DrawText(&b, text, -1, &r, 0);
  EXPECT_EQ(a.Image(), b.Image());
  EXPECT_GT(cramped->GlyphRenderCount(), roomy->GlyphRenderCount());

  // A glyph larger than the whole store is skipped, not drawn from nowhere.
  cramped->SetGlyphStoreLimit(10);
  // After the limit of 10, a W glyph does not fit in the store, so nothing is drawn.
  ExactBitmap c(400, 30, kBack);
  cramped->DrawText(&c, "W", -1, &r, 0);
  EXPECT_EQ(c.CountNot(kBack), 0);
}

TEST(CachedFont, EditorsOnTwoThreadsDrawTheSameText) {
  // Each call builds its own glyph and native fonts and draws 30 times; the runs on two threads
  // must match the runs made alone.
  auto draw = [](int size, std::vector<Raster_PixelValue>* out) {
    auto glyphs = MakeFont(size, 0);
    auto native = MakeFont(size);
    glyphs->SetTextColor(0xFFFFC080u);
    native->SetTextColor(0xFF80C0FFu);
    Raster_MemBitmap bm(200, 60, 4);
    for (int i = 0; i < 30; ++i) {
      Raster_Clear(&bm, kBack);
      RECT r{0, 0, 200, 60};
      glyphs->DrawText(&bm, "Treble 12 dB\nBass -3 dB", -1, &r, 0);
      RECT below{0, 40, 200, 60};
      native->DrawText(&bm, "Output", -1, &below, 0);
    }
    *out = Pixels(bm);
  };
  std::vector<Raster_PixelValue> alone12, alone15, threaded12, threaded15;
  draw(12, &alone12);
  draw(15, &alone15);
  std::thread a(draw, 12, &threaded12);
  std::thread b(draw, 15, &threaded15);
  a.join();
  b.join();
  EXPECT_EQ(threaded12, alone12);
  EXPECT_EQ(threaded15, alone15);
}

TEST(CachedFont, BadInputDrawsNothing) {
  auto font = MakeFont(12, 0);
  ExactBitmap bm(20, 20, kBack);
  RECT r{0, 0, 20, 20};
  // A null bitmap, null text, null rectangle or a count of 0 draws nothing and returns 0.
  EXPECT_EQ(font->DrawText(nullptr, "a", -1, &r, 0), 0);
  EXPECT_EQ(font->DrawText(&bm, nullptr, -1, &r, 0), 0);
  EXPECT_EQ(font->DrawText(&bm, "a", -1, nullptr, 0), 0);
  EXPECT_EQ(font->DrawText(&bm, "a", 0, &r, 0), 0);
  // A rectangle at the int limits, with alignment that places text from its edges, must leave the
  // bitmap untouched.
  RECT far{INT_MAX - 5, INT_MIN, INT_MAX, INT_MAX};
  font->DrawText(&bm, "abc\nde", -1, &far, DT_CENTER | DT_VCENTER);
  font->DrawText(&bm, "abc", -1, &far, DT_NOCLIP | DT_RIGHT | DT_BOTTOM);
  EXPECT_EQ(bm.CountNot(kBack), 0);
  EXPECT_FALSE(font->DrawGlyph(nullptr, 'a', 0, 0, nullptr));

  // A default-constructed font has no system font: it draws nothing and has a line height of 0.
  Raster_CachedFont empty; // no system font
  EXPECT_EQ(empty.DrawText(&bm, "abc", -1, &r, 0), 0);
  EXPECT_EQ(empty.GetLineHeight(), 0);
}

TEST(CachedFont, FontsOutliveTheDrawingLayerAtExit) {
  // Destroyed at exit after the drawing layer's statics; the program must
  // still end cleanly.
  s_lateFont.font = MakeFont(13).release();
  s_lateFont.font->SetTextColor(0xFFFFFFFFu);
  ExactBitmap bm(40, 20, kBack);
  RECT r{0, 0, 40, 20};
  s_lateFont.font->DrawText(&bm, "late", -1, &r, RASTER_DT_NONATIVE);
  EXPECT_GT(bm.CountNot(kBack), 0);
}

// Each case gives the bytes, the count (-1 reads up to the NUL), the expected character and the
// number of bytes used.
TEST(Utf8Char, DecodesWithinTheCount) {
  struct Case {
    std::string bytes;
    int maxBytes;
    unsigned short c;
    int used;
  } cases[] = {
      {"A", -1, 'A', 1},
      {"\xC3\xA9", -1, 0xE9, 2},
      {"\xE2\x82\xAC", -1, 0x20AC, 3},
      {"\xF0\x9F\x8E\xB5", -1, ' ', 4}, // beyond the cache: a space
      {"\xC3\xA9", 1, 0xC3, 1},         // the count ends inside the sequence
      {"\xE2\x82\xAC", 2, 0xE2, 1},
      {"\xF0\x9F\x8E\xB5", 3, 0xF0, 1},
      {"\xE2\x82", -1, 0xE2, 1}, // ends at the NUL
      {"\xFF", -1, 0xFF, 1},
      {"\xC0\x80", -1, 0xC0, 1}, // not a lead byte of a two-byte sequence
      {"\xC3"
       "A",
       -1, 0xC3, 1},
      {"x", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Exactly the bytes the count allows, so reading one more is caught.
    const std::size_t n =
        c.maxBytes < 0 ? c.bytes.size() + 1 : static_cast<std::size_t>(c.maxBytes);
    std::unique_ptr<char[]> exact(new char[n == 0 ? 1 : n]);
    std::memcpy(exact.get(), c.bytes.c_str(), std::min(n, c.bytes.size() + 1));
    // Preset to 0xFFFF so that a result left unwritten shows up; the zero-count case expects 0.
    unsigned short out = 0xFFFF;
    EXPECT_EQ(utf8char(exact.get(), &out, c.maxBytes), c.used) << c.bytes;
    EXPECT_EQ(out, c.c) << c.bytes;
  }
}
