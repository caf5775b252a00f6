// The drawing records, the drawing operations controls call, text, and the
// process-wide image and font caches.
#include "BitmapStorage.h"
#include "EditorTestSupport.h"
#include "FontStorage.h"
#include "IBitmapControl.h"
#include "IBitmapMonoText.h"
#include "IGraphics.h"
#include "Raster_Blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

// A control that draws whatever the test asks, as controls draw: inside the
// drawing pass, clipped to the region being repainted.
class SketchControl : public IControl {
public:
  // Wraps a callback as a control so a test can run drawing calls inside a real drawing pass.
  SketchControl(IPluginBase* pPlug, const IRECT& r, std::function<void(IGraphics*)> sketch)
      : IControl(pPlug, r), mSketch(std::move(sketch)) {}
  // Returns true whatever the sketch did.
  bool Draw(IGraphics* pGraphics) override {
    mSketch(pGraphics);
    return true;
  }

private:
  std::function<void(IGraphics*)> mSketch;
};

struct Canvas {
  RecordingPlug plug{1};
  std::unique_ptr<IGraphicsHeadless> gui = MakeEditor(&plug, 200, 100);

  // Runs the sketch in a drawing pass over region (the whole editor by default).
  void Paint(std::function<void(IGraphics*)> sketch, IRECT region = IRECT(0, 0, 200, 100)) {
    // Each call attaches another full-size sketch control; earlier ones stay attached and draw
    // again in later passes, so tests with one sketch each use a fresh Canvas.
    gui->AttachControl(new SketchControl(&plug, IRECT(0, 0, 200, 100), std::move(sketch)));
    gui->Draw(&region);
  }
  Raster_PixelValue At(int x, int y) { return PixelAt(gui->GetScreenBitmap(), x, y); }
};

TEST(IRECT, EmptyIntersectAndUnion) {
  const IRECT a(0, 0, 10, 10);
  // Touching edges count: sharing x = 10 gives a zero-width intersection, while Contains is
  // half-open, so (10, 5) lies outside a.
  const IRECT b(10, 5, 20, 15); // touching a's right edge
  EXPECT_TRUE(IRECT().Empty());
  EXPECT_FALSE(IRECT(3, 3, 3, 3).Empty()); // zero size, but not the empty rectangle
  EXPECT_TRUE(a.Intersects(b));
  EXPECT_EQ(a.Intersect(b), IRECT(10, 5, 10, 10));
  EXPECT_FALSE(a.Intersects(IRECT(11, 0, 20, 10)));
  // Disjoint rectangles intersect to the empty rectangle, which acts as the identity for Union.
  EXPECT_EQ(a.Intersect(IRECT(11, 0, 20, 10)), IRECT());
  EXPECT_FALSE(a.Intersects(IRECT()));
  EXPECT_EQ(a.Union(IRECT()), a);
  EXPECT_EQ(IRECT().Union(b), b);
  EXPECT_EQ(a.Union(b), IRECT(0, 0, 20, 15));
  EXPECT_TRUE(a.Contains(0, 0));
  EXPECT_FALSE(a.Contains(10, 5));
  EXPECT_FALSE(IRECT().Contains(0, 0));
}

TEST(IChannelBlend, ModesAndWeightsTheRasterizerGets) {
  struct Case {
    const IChannelBlend* blend;
    int mode;
    float weight;
  };
  const IChannelBlend plain(IChannelBlend::kBlendPlain, 0.5f);
  const IChannelBlend overwrite(IChannelBlend::kBlendOverwrite);
  const IChannelBlend sum(IChannelBlend::kBlendSum, 0.25f);
  const IChannelBlend dodge(IChannelBlend::kBlendDodge);
  // A null blend behaves as plain at weight 1; each blend maps to the mode value listed, carrying
  // its own weight.
  const Case cases[] = {{nullptr, 0x10000, 1.0f},
                        {&plain, 0x10000, 0.5f},
                        {&overwrite, 0, 1.0f},
                        {&sum, 0x10001, 0.25f},
                        {&dodge, 0x10002, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlendMode(c.blend), c.mode);
    EXPECT_EQ(BlendWeight(c.blend), c.weight);
  }
  // Components pack in the order given, the first in the top byte.
  EXPECT_EQ(ToLicePixel(IColor(0x12, 0x34, 0x56, 0x78)), 0x12345678u);
  EXPECT_EQ(ToLicePixel(IColor(255, 256 + 1, -1, 0)), 0xFF01FF00u); // each kept to 8 bits
  EXPECT_EQ(FromLicePixel(0x12345678u), IColor(0x12, 0x34, 0x56, 0x78));
}

TEST(IBitmap, FrameForAValueAndFrameCounts) {
  struct Case {
    int frames;
    double value;
    int state;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // States are 1-based: value * (frames - 1), rounded to nearest, plus 1, held to 1..frames. For
  // 21 frames, 0.02 gives 0.4 + 0.5, truncated to 0, state 1; 0.05 gives exactly 1, state 2; for 8
  // frames 3/7 gives 3, state 4. NaN, out-of-range values and counts of 0 or 1 fall to the ends.
  const Case cases[] = {{21, 0.5, 11}, {21, 1.0, 21}, {21, 0.02, 1}, {21, 0.05, 2},
                        {21, -0.3, 1}, {21, 7.0, 21}, {21, nan, 1},  {8, 3.0 / 7.0, 4},
                        {2, 0.49, 1},  {2, 0.5, 2},   {1, 0.9, 1},   {0, 0.9, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FrameStateForValue(c.frames, c.value), c.state) << c.frames << " " << c.value;
  }
  // A frame count below 1 becomes 1.
  EXPECT_EQ(IBitmap(nullptr, 10, 10, 0).N, 1);
  EXPECT_EQ(IBitmap(nullptr, 10, 10, -4).N, 1);
  // Frame size truncates, 1000 / 21 = 47 rows; the horizontal flag splits the width instead, 60 /
  // 3 = 20.
  EXPECT_EQ(IBitmap(nullptr, 10, 1000, 21).FrameHeight(), 47);
  EXPECT_EQ(IBitmap(nullptr, 60, 7, 3, true).FrameWidth(), 20);
}

TEST(Drawing, FramesStartWhereTheWholeImageRoundsThem) {
  Canvas c;
  auto image = MakeImage(10, 1000, Pattern);
  IBitmap strip(image.get(), 10, 1000, 21);
  auto* pKnob = new IBitmapControl(&c.plug, 5, 5, 0, &strip, IChannelBlend::kBlendOverwrite);
  c.gui->AttachControl(pKnob);
  // The control takes one frame's size, 10 x 47, at its position.
  ASSERT_EQ(pKnob->GetRECT(), IRECT(5, 5, 15, 52));
  pKnob->SetValueFromPlug(1.0); // state 21: row trunc(20 * 1000 / 21 + 0.5) = 952
  IRECT whole(0, 0, 200, 100);
  c.gui->Draw(&whole);
  // Screen row 5 is row 0 of frame 21, image row 952; the control's last row, 51, is 952 + 46 =
  // 998.
  EXPECT_EQ(c.At(7, 5), PixelAt(image.get(), 2, 952));
  EXPECT_EQ(c.At(7, 51), PixelAt(image.get(), 2, 998));

  // States 1, 0 and below draw the first frame; one frame is the whole image.
  IBitmap single(image.get(), 10, 1000, 1);
  const IChannelBlend overwrite(IChannelBlend::kBlendOverwrite);
  c.Paint([&](IGraphics* g) {
    // States 1, 0 and -3 all draw the first frame, as does state 5 of a one-frame strip.
    const std::pair<int, int> drawn[] = {{20, 1}, {40, 0}, {60, -3}};
    for (auto [x, state] : drawn) {
      IRECT dest(x, 0, x + 10, 5);
      g->DrawBitmap(&strip, &dest, state, &overwrite);
    }
    IRECT dest(100, 0, 110, 5);
    g->DrawBitmap(&single, &dest, 5, &overwrite);
  });
  for (int x : {20, 40, 60, 100}) {
    EXPECT_EQ(c.At(x + 3, 2), PixelAt(image.get(), 3, 2)) << x;
  }
}

TEST(Drawing, BitmapsDrawOnlyInsideTheRegionBeingRepainted) {
  auto image = MakeImage(40, 20, Pattern);
  IBitmap bitmap(image.get(), 40, 20, 1);
  IRECT dest(10, 10, 50, 30);
  auto draw = [&](IGraphics* g) { g->DrawBitmap(&bitmap, &dest, 1, nullptr); };
  Raster_MemBitmap nothing(200, 100);
  Raster_Clear(&nothing, 0);
  Canvas outside;
  // A repaint region that misses the destination leaves the screen unchanged.
  outside.Paint(draw, IRECT(150, 50, 200, 100));
  EXPECT_EQ(CountDifferences(outside.gui->GetScreenBitmap(), &nothing, 0, 0, 200, 100), 0);

  // The right half only, taken from the source's right half.
  Canvas half;
  half.Paint(draw, IRECT(30, 0, 200, 100));
  Raster_MemBitmap expected(200, 100);
  Raster_Clear(&expected, 0);
  // The region starts at x = 30, 20 pixels into the 10..50 destination, so only source columns
  // 20..39 land, at x = 30.
  Raster_Blit(&expected, image.get(), 30, 10, 20, 0, 20, 20, 1.0f, RASTER_BLIT_USE_ALPHA);
  EXPECT_EQ(CountDifferences(half.gui->GetScreenBitmap(), &expected, 0, 0, 200, 100), 0);
  // Checks the drawn part differs from a blank screen, so the match above is not trivially met.
  EXPECT_NE(CountDifferences(half.gui->GetScreenBitmap(), &nothing, 30, 10, 20, 20), 0);
}

TEST(Drawing, OutlinesForcedPixelsAndReadingBack) {
  Canvas c;
  const IColor red(255, 255, 0, 0);
  const IColor clear(0, 1, 2, 3);
  c.Paint([&](IGraphics* g) {
    IRECT r(0, 0, 10, 10);
    // The outline includes both edges: corners (0, 0) and (10, 10) and the edge midpoints are red,
    // while (5, 5) and (11, 0) stay clear.
    g->DrawRect(&red, &r);
    EXPECT_TRUE(g->ForcePixel(&clear, 50, 50));
    // ForcePixel refuses points off the 200 x 100 screen, negative or very large.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {200, 0}, {0, 100}, {1 << 30, 1 << 30}}) {
      EXPECT_FALSE(g->ForcePixel(&red, x, y));
    }
  });
  for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 10}, {10, 5}}) {
    EXPECT_EQ(c.gui->GetPoint(x, y), red) << x << "," << y;
  }
  EXPECT_EQ(c.gui->GetPoint(11, 0), COLOR_TRANSPARENT);
  EXPECT_EQ(c.gui->GetPoint(5, 5), COLOR_TRANSPARENT);
  EXPECT_EQ(c.gui->GetPoint(50, 50), clear); // as given: no blending
  // Reading outside the screen gives transparent.
  EXPECT_EQ(c.gui->GetPoint(-5, 500), COLOR_TRANSPARENT);
}

// A strip of 96 characters (space to DEL), 8 x 10 each, frame i one colour.
Raster_PixelValue FontStripColour(int /*x*/, int y) {
  // The red channel holds the frame index y / 10 with the other channels fixed, so a pixel tells
  // which character frame was drawn.
  return Raster_RGBA(y / 10, 100, 200, 255);
}

TEST(Drawing, BitmapFontText) {
  auto font = MakeImage(8, 960, FontStripColour);
  IBitmap strip(font.get(), 8, 960, 96);
  IText left;
  left.mAlign = IText::kTextLeft;
  struct Case {
    const char* name;
    const char* text;
    IRECT rect;
    bool multiline;
    int charWidth;
    // Expected frame index (character - 32) in cells (0, 0), (8, 0), (0, 10); -1: empty.
    int cells[3];
  };
  // Cells are 8 wide: a 10-wide single-line rectangle keeps only "A" (frame 65 - 32 = 33),
  // multiline puts "B" on the second row, and a 20-wide one fits both. A zero-width rectangle or
  // zero character width draws nothing.
  const Case cases[] = {
      {"single line keeps what fits", "AB", IRECT(0, 0, 10, 40), false, 8, {33, -1, -1}},
      {"multiline wraps", "AB", IRECT(0, 0, 10, 40), true, 8, {33, -1, 34}},
      {"wide enough", "AB", IRECT(0, 0, 20, 40), false, 8, {33, 34, -1}},
      {"bytes without a frame stay empty",
       "\x01"
       "A",
       IRECT(0, 0, 20, 40),
       false,
       8,
       {-1, 33, -1}},
      {"a byte past the strip",
       "\xF0"
       "A",
       IRECT(0, 0, 20, 40),
       false,
       8,
       {-1, 33, -1}},
      {"no room", "AB", IRECT(5, 0, 5, 40), true, 8, {-1, -1, -1}},
      {"no character width", "AB", IRECT(0, 0, 20, 40), true, 0, {-1, -1, -1}},
  };
  for (const Case& t : cases) {
    Canvas c;
    IRECT r = t.rect;
    c.Paint([&](IGraphics* g) {
      DrawBitmapedText(g, &strip, &r, &left, nullptr, t.text, false, t.multiline, t.charWidth, 10,
                       0);
    });
    const std::pair<int, int> at[] = {{2, 2}, {10, 2}, {2, 12}};
    for (int k = 0; k < 3; ++k) {
      const Raster_PixelValue expected =
          t.cells[k] < 0 ? 0u : Raster_RGBA(t.cells[k], 100, 200, 255);
      EXPECT_EQ(c.At(at[k].first, at[k].second), expected) << t.name << " cell " << k;
    }
  }
}

TEST(Text, EmptyTextNeedsNoFont) {
  Canvas c;
  IText style(31, &COLOR_RED, "Sans");
  const int fonts = FontStorage::Instance().Size();
  IRECT r(0, 0, 50, 20);
  // Empty and null strings return true without loading a font or caching one on the style.
  EXPECT_TRUE(c.gui->DrawIText(&style, "", &r));
  EXPECT_TRUE(c.gui->DrawIText(&style, nullptr, &r));
  EXPECT_EQ(FontStorage::Instance().Size(), fonts);
  EXPECT_EQ(style.mCached, nullptr);
}

TEST(Text, MeasuringFollowsTheAlignment) {
  Canvas c;
  IText style(14, &COLOR_WHITE, "Monaco", IText::kTextRegular, IText::kTextLeft);
  IRECT near(0, 10, 100, 30);
  // Measuring shrinks the rectangle to the text's size, placed by the alignment within it.
  ASSERT_TRUE(c.gui->MeasureIText(&style, "Version 3.1.0", &near));
  const int w = near.W();
  const int h = near.H();
  EXPECT_GT(w, 40);
  EXPECT_GE(h, 14);
  EXPECT_EQ(near.L, 0);
  struct Case {
    IText::EAlign align;
    IRECT expected;
  };
  // Centred text starts at 50 - w / 2 inside 0..100; right-aligned text ends at 100.
  const Case cases[] = {{IText::kTextLeft, IRECT(0, 10, w, 10 + h)},
                        {IText::kTextCentred, IRECT(50 - w / 2, 10, 50 - w / 2 + w, 10 + h)},
                        {IText::kTextRight, IRECT(100 - w, 10, 100, 10 + h)}};
  for (const Case& t : cases) {
    style.mAlign = t.align;
    IRECT r(0, 10, 100, 30);
    ASSERT_TRUE(c.gui->MeasureIText(&style, "Version 3.1.0", &r));
    EXPECT_EQ(r, t.expected) << t.align;
  }
}

TEST(Text, OneFontPerFaceSizeStyleAndOrientationWhateverTheThread) {
  Canvas c;
  IText a(23, &COLOR_RED, "Monaco", IText::kTextRegular, IText::kTextLeft);
  IText b(23, &COLOR_BLUE, "Monaco", IText::kTextRegular, IText::kTextRight, 0,
          IText::kRenderAliased);
  IText bold(23, &COLOR_RED, "Monaco", IText::kTextBold);
  Raster_IFont* fa = c.gui->CacheFont(&a);
  ASSERT_NE(fa, nullptr);
  // Colour, alignment and render mode do not split the cache, so b shares a's font; bold does.
  EXPECT_EQ(c.gui->CacheFont(&b), fa);
  EXPECT_NE(c.gui->CacheFont(&bold), fa);

  // Two editors asking at once for a style nobody has used: one font.
  for (int size = 40; size < 48; ++size) {
    const int before = FontStorage::Instance().Size();
    Raster_IFont* got[2] = {};
    auto ask = [&](int k) {
      IText style(size, &COLOR_RED, "Monaco");
      got[k] = c.gui->CacheFont(&style);
    };
    std::thread t0(ask, 0), t1(ask, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(got[0], got[1]) << size;
    EXPECT_EQ(FontStorage::Instance().Size(), before + 1) << size;
  }
}

TEST(Text, TranslucentColoursDrawFainter) {
  auto brightest = [](int alpha) {
    Canvas c;
    // The first component acts as alpha, so 128 draws the white about half as bright.
    const IColor colour(alpha, 255, 255, 255);
    IText style(20, &colour, "Monaco", IText::kTextRegular, IText::kTextLeft);
    c.Paint([&](IGraphics* g) {
      IRECT r(0, 0, 200, 40);
      g->DrawIText(&style, "HHHH", &r);
    });
    int most = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 200; ++x) {
        most = std::max(most, Raster_GETG(c.At(x, y)));
      }
    }
    return most;
  };
  // Full alpha reaches 255 green somewhere; half alpha peaks between 90 and 160.
  EXPECT_EQ(brightest(255), 255);
  EXPECT_LT(brightest(128), 160);
  EXPECT_GT(brightest(128), 90);
}

TEST(BitmapStorage, ASharedImageOutlivesOneEditorsRelease) {
  ScratchDir dir;
  auto image = MakeImage(6, 4, Pattern);
  ASSERT_TRUE(WriteImage(dir.File("shared.png"), image.get()));
  RecordingPlug plug(1);
  auto first = MakeEditor(&plug, 10, 10, dir.Path());
  auto second = MakeEditor(&plug, 10, 10, dir.Path());
  // The cache is keyed by id: the second load, with another name and frame count, gets the same
  // pixels, while each IBitmap keeps its own frame count, 0 becoming 1. Directory and case in the
  // name still find shared.png.
  IBitmap a = first->LoadIBitmap(9001, "img/shared.PNG", 2);
  IBitmap b = second->LoadIBitmap(9001, "ignored once cached.png", 0);
  ASSERT_NE(a.mData, nullptr);
  EXPECT_EQ(a.mData, b.mData);
  EXPECT_EQ(a.W, 6);
  EXPECT_EQ(a.H, 4);
  EXPECT_EQ(a.N, 2);
  EXPECT_EQ(b.N, 1);
  EXPECT_EQ(PixelAt(a.mData, 5, 3), Pattern(5, 3));

  // The cache counts holders: after one release the image stays for the other editor, after both
  // it is gone.
  first->ReleaseBitmap(&a);
  EXPECT_TRUE(BitmapStorage::Instance().Holds(b.mData));
  second->ReleaseBitmap(&b);
  EXPECT_FALSE(BitmapStorage::Instance().Holds(b.mData));

  // Scaled and cropped copies are cached too, and released alike.
  IBitmap c = first->LoadIBitmap(9001, "shared.png");
  // Scaling to 3 x 2 and cropping (4, 2)-(6, 4) both add cache entries; the crop's pixel (1, 1) is
  // source (5, 3).
  IBitmap half = first->ScaleBitmap(&c, 3, 2);
  IRECT r(4, 2, 6, 4);
  IBitmap corner = first->CropBitmap(&c, &r);
  EXPECT_EQ(corner.W, 2);
  EXPECT_EQ(PixelAt(corner.mData, 1, 1), Pattern(5, 3));
  for (IBitmap* copy : {&half, &corner}) {
    EXPECT_TRUE(BitmapStorage::Instance().Holds(copy->mData));
    Raster_IBitmap* pData = copy->mData;
    first->ReleaseBitmap(copy);
    EXPECT_FALSE(BitmapStorage::Instance().Holds(pData));
  }
}

TEST(BitmapStorage, AnImageThatFailsToLoadIsEmptyAndNotCached) {
  ScratchDir dir;
  RecordingPlug plug(1);
  auto gui = MakeEditor(&plug, 10, 10, dir.Path());
  // A failed load gives no data and width 0 but keeps the asked frame count; it is not cached, so
  // once the file exists the same id loads.
  IBitmap missing = gui->LoadIBitmap(9101, "missing.png", 21);
  EXPECT_EQ(missing.mData, nullptr);
  EXPECT_EQ(missing.W, 0);
  EXPECT_EQ(missing.N, 21);
  ASSERT_TRUE(WriteImage(dir.File("missing.png"), MakeImage(3, 42, Pattern).get()));
  IBitmap found = gui->LoadIBitmap(9101, "missing.png", 21);
  EXPECT_NE(found.mData, nullptr);
  // The failure list names the missing file once.
  EXPECT_EQ(gui->FailedImageLoads(), std::vector<std::string>{"missing.png"});
  // Names without a usable .png base name, and null, load nothing.
  for (const char* name :
       std::initializer_list<const char*>{"missing.jpg", "missing", ".png", "../x/", nullptr}) {
    EXPECT_EQ(gui->LoadIBitmap(9102, name).mData, nullptr) << (name ? name : "null");
  }
  // Controls over an image that is not there draw nothing and take no clicks.
  gui->AttachBackground(9103, "nowhere.png");
  gui->AttachControl(new IBitmapControl(&plug, 2, 2, 0, &missing));
  IRECT whole(0, 0, 10, 10);
  EXPECT_TRUE(gui->Draw(&whole));
  IMouseMod left(true);
  // A press over a control with no image captures nothing.
  gui->OnMouseDown(2, 2, &left);
  EXPECT_EQ(gui->GetMouseCapture(), -1);
}

TEST(ImageResourceFileName, OnlyPngNamesAndOnlyTheirBaseName) {
  struct Case {
    const char* name;
    const char* file; // null: refused
  };
  // Only names ending in .png, in any case, are accepted; the part after the last slash is kept
  // with its extension lowercased, and a bare ".png", a trailing slash or a longer extension is
  // refused.
  const Case cases[] = {{"resources/img/BG.png", "BG.png"},
                        {"LGL.PNG", "LGL.png"},
                        {"a/b/../../c.Png", "c.png"},
                        {"knob.jpg", nullptr},
                        {"png", nullptr},
                        {"dir/.png", nullptr},
                        {"x.png/", nullptr},
                        {"x.pngx", nullptr}};
  for (const Case& c : cases) {
    Core_String file;
    const bool ok = ImageResourceFileName(c.name, &file);
    EXPECT_EQ(ok, c.file != nullptr) << c.name;
    if (c.file) {
      EXPECT_STREQ(file.Get(), c.file) << c.name;
    }
  }
}

} // namespace
