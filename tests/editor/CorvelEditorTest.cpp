// Corvel's editor as a user meets it: the default picture, a knob turned by
// the mouse, double-click and wheel, the oversampling switch, and the host
// moving a parameter.
#include "CorvelEditor.h"
#include "CorvelHarness.h"
#include "CorvelMapping.h"
#include "EditorTestSupport.h"
#include "PlaceholderArt.h"
#include "Raster_Blit.h"
#include "Raster_PNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The stand-in images, written once for the whole program (the image cache
// is process-wide, so every test sees the same ones).
const std::string& ArtDir() {
  static const ScratchDir dir;
  static const bool written = WritePlaceholderArt(dir.Path());
  if (!written) {
    ADD_FAILURE() << "cannot write the placeholder images into " << dir.Path();
  }
  return dir.Path();
}

std::string FileName(const char* layoutName) {
  const std::string name = layoutName;
  return name.substr(name.find_last_of('/') + 1);
}

// Corvel with a host that writes down what the editor tells it.
class RecordingCorvel : public Corvel {
public:
  RecordingCorvel() : Corvel(IPluginInstanceInfo{}) {}
  void BeginInformHostOfParamChange(int idx) override { mHost.Add(Gesture("begin", idx)); }
  void InformHostOfParamChange(int idx, double normalized) override {
    mHost.Add(Change(idx, normalized));
  }
  void EndInformHostOfParamChange(int idx) override { mHost.Add(Gesture("end", idx)); }
  HostLog mHost;
};

struct CorvelEditor {
  std::unique_ptr<RecordingCorvel> plug = std::make_unique<RecordingCorvel>();
  IGraphicsHeadless* gui = nullptr; // owned by the plug-in
  IMouseMod left{true};

  CorvelEditor() {
    gui = new IGraphicsHeadless(plug.get(), CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                CORVEL_EDITOR_FPS, ArtDir());
    CreateCorvelEditor(plug.get(), gui);
    DrawWhole();
  }
  void DrawWhole() {
    IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
    gui->Draw(&whole);
  }
  // What the editor should show: the background with every control's
  // frame, the frame its parameter implies, drawn over it.
  std::unique_ptr<Raster_MemBitmap> ExpectedPicture() {
    auto picture = std::make_unique<Raster_MemBitmap>(CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
    for (const CorvelEditorImage& image : CORVEL_EDITOR_LAYOUT) {
      std::unique_ptr<Raster_IBitmap> strip(
          Raster_LoadPNG((ArtDir() + "/" + FileName(image.name)).c_str()));
      if (!strip) {
        ADD_FAILURE() << image.name;
        continue;
      }
      const int frameHeight = strip->getHeight() / image.frames;
      int frame = 0;
      if (image.paramIdx >= 0) {
        const double v = plug->GetParam(image.paramIdx)->GetNormalized();
        frame = FrameStateForValue(image.frames, v) - 1;
      }
      const int srcY =
          static_cast<int>(frame * static_cast<double>(strip->getHeight()) / image.frames + 0.5);
      Raster_Blit(picture.get(), strip.get(), image.x, image.y, 0, srcY, strip->getWidth(),
                  frameHeight, 1.0f,
                  image.paramIdx < 0 ? RASTER_BLIT_MODE_COPY : RASTER_BLIT_USE_ALPHA);
    }
    return picture;
  }
  // Differences from the expected picture in a rectangle.
  int Wrong(const IRECT& r) {
    auto expected = ExpectedPicture();
    return CountDifferences(gui->GetScreenBitmap(), expected.get(), r.L, r.T, r.W(), r.H());
  }
  IRECT Rect(int controlIdx) { return gui->GetControl(controlIdx)->GetRECT(); }
};

TEST(CorvelEditor, TheDefaultEditorShowsTheFrameEachParameterImplies) {
  CorvelEditor e;
  EXPECT_TRUE(e.gui->FailedImageLoads().empty());
  EXPECT_EQ(e.plug->GetGUI(), e.gui);
  ASSERT_EQ(e.gui->NControls(), 15);
  // The frames the defaults imply: the gain and output knobs at their
  // centre, the selectors at 0, bypass and oversampling off, mid/side on.
  const int expectedFrame[] = {0, 10, 10, 10, 10, 0, 0, 0, 0, 10, 10, 0, 1, 0};
  for (const CorvelEditorImage& image : CORVEL_EDITOR_LAYOUT) {
    const IControl* c = e.gui->GetControl(image.controlIdx);
    EXPECT_EQ(c->ParamIdx(), image.paramIdx) << image.name;
    const int frameHeight = image.kind == CorvelEditorImage::Kind::kBackground
                                ? CORVEL_EDITOR_HEIGHT
                            : image.kind == CorvelEditorImage::Kind::kKnob ? PLACEHOLDER_KNOB_SIZE
                                                                           : PLACEHOLDER_SWITCH_H;
    EXPECT_EQ(c->GetRECT().T, image.y);
    EXPECT_EQ(c->GetRECT().L, image.x);
    EXPECT_EQ(c->GetRECT().H(), frameHeight) << image.name;
    EXPECT_EQ(FrameStateForValue(image.frames, c->GetValue()) - 1, expectedFrame[image.controlIdx])
        << image.name;
    if (image.paramIdx >= 0) {
      EXPECT_EQ(e.Wrong(c->GetRECT()), 0) << image.name;
    }
  }
  // The caption, white, centred in the 100 x 20 rectangle at the top left.
  const IRECT caption = e.Rect(CORVEL_CAPTION_CONTROL);
  EXPECT_EQ(caption, IRECT(0, 10, 100, 30));
  int leftmost = 1000, rightmost = -1;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 139; ++x) {
      if (Raster_GETR(PixelAt(e.gui->GetScreenBitmap(), x, y)) > 200) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
  }
  ASSERT_LE(leftmost, rightmost) << "no caption drawn";
  EXPECT_LE(std::abs(leftmost - (99 - rightmost)), 3) << leftmost << " " << rightmost;
  // Nothing else was drawn anywhere.
  EXPECT_EQ(e.Wrong(IRECT(0, 40, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT)), 0);
  EXPECT_EQ(e.Wrong(IRECT(139, 0, CORVEL_EDITOR_WIDTH, 40)), 0);
}

TEST(CorvelEditor, DraggingTheLowLeftGainKnobUpOneStep) {
  CorvelEditor e;
  const IRECT knob = e.Rect(1);
  const int cx = static_cast<int>(knob.MW());
  const int cy = static_cast<int>(knob.MH());
  // Gearing 4: the whole height is a quarter of the travel, a step a
  // twentieth; this is the shortest drag that reaches the next step.
  const int dy = static_cast<int>(std::ceil(knob.H() * 4 / 20.0));
  e.gui->OnMouseDown(cx, cy, &e.left);
  e.gui->OnMouseDrag(cx, cy - dy, &e.left);
  e.gui->OnMouseUp(cx, cy - dy, &e.left);
  EXPECT_EQ(e.plug->GetParam(kLowGainL)->Value(), 11.0);
  const double sent = 0.5 + dy / (4.0 * knob.H());
  EXPECT_EQ(e.plug->mHost.Lines(), (std::vector<std::string>{"begin 0", Change(0, sent), "end 0"}));
  EXPECT_EQ(e.plug->GetTargets().lowGainL, CORVEL_POT_VALUES[11]);

  // The knob, and only the knob, is redrawn, showing step 11.
  IRECT dirty;
  ASSERT_TRUE(e.gui->IsDirty(&dirty));
  EXPECT_EQ(dirty, knob);
  e.gui->Draw(&dirty);
  EXPECT_EQ(FrameStateForValue(21, e.gui->GetControl(1)->GetValue()), 12);
  EXPECT_EQ(e.Wrong(knob), 0);

  // A double click goes back to where the editor found it.
  e.plug->mHost.Clear();
  e.gui->OnMouseDblClick(cx, cy, &e.left);
  e.gui->OnMouseUp(cx, cy, &e.left);
  EXPECT_EQ(e.plug->GetParam(kLowGainL)->Value(), 10.0);
  EXPECT_EQ(e.plug->mHost.Lines(), (std::vector<std::string>{"begin 0", Change(0, 0.5), "end 0"}));

  // A wheel step moves the knob by a hundredth: less than a step, so the
  // parameter stays, but the host hears the move.
  e.plug->mHost.Clear();
  IMouseMod none;
  e.gui->OnMouseWheel(cx, cy, &none, 1);
  EXPECT_NEAR(e.gui->GetControl(1)->GetValue(), 0.51, 1e-12);
  EXPECT_EQ(e.plug->GetParam(kLowGainL)->Value(), 10.0);
  EXPECT_EQ(e.plug->mHost.Lines(), (std::vector<std::string>{"begin 0", Change(0, 0.51), "end 0"}));
}

TEST(CorvelEditor, TheOversamplingSwitchChangesWhatIsRendered) {
  auto clicked = MakeCorvel();
  auto* gui =
      new IGraphicsHeadless(clicked.get(), CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT, 0, ArtDir());
  CreateCorvelEditor(clicked.get(), gui);
  const IRECT over = gui->GetControl(13)->GetRECT();
  ASSERT_EQ(over.L, 0);
  ASSERT_EQ(over.T, 286);
  IMouseMod left(true);
  gui->OnMouseDown(over.L + 1, over.T + 1, &left);
  gui->OnMouseUp(over.L + 1, over.T + 1, &left);
  ASSERT_EQ(clicked->GetParam(kOversampling)->Value(), 1.0);

  auto untouched = MakeCorvel();
  const Stereo loud = Sine(7000.0, 0.9, 44100.0, 8192);
  const Stereo a = Render(*clicked, loud, 512);
  const Stereo b = Render(*untouched, loud, 512);
  double most = 0.0;
  for (size_t i = 4096; i < a.l.size(); ++i) {
    most = std::max(most, std::abs(a.l[i] - b.l[i]));
  }
  EXPECT_GT(most, 1e-4);

  gui->OnMouseDown(over.L + 1, over.T + 1, &left);
  gui->OnMouseUp(over.L + 1, over.T + 1, &left);
  EXPECT_EQ(clicked->GetParam(kOversampling)->Value(), 0.0);
}

TEST(CorvelEditor, AParameterTheHostSetsIsRedrawnAndNotEchoed) {
  CorvelEditor e;
  IRECT none;
  ASSERT_FALSE(e.gui->IsDirty(&none));
  e.plug->SetParameterFromHost(kLowFreq, 5.0);
  EXPECT_TRUE(e.plug->mHost.Lines().empty());
  for (int pass = 0; pass < 2; ++pass) { // a change from outside is drawn twice
    IRECT dirty;
    ASSERT_TRUE(e.gui->IsDirty(&dirty)) << pass;
    EXPECT_EQ(dirty, e.Rect(5)) << pass;
    e.gui->Draw(&dirty);
  }
  EXPECT_FALSE(e.gui->IsDirty(&none));
  EXPECT_EQ(FrameStateForValue(8, e.gui->GetControl(5)->GetValue()), 6);
  EXPECT_EQ(e.Wrong(e.Rect(5)), 0);
  EXPECT_TRUE(e.plug->mHost.Lines().empty());
}

TEST(CorvelEditor, NothingIsLaidOutWithoutAPlugInOrAnEditor) {
  RecordingCorvel plug;
  EXPECT_EQ(plug.GetGUI(), nullptr); // the effect makes no editor of its own
  EXPECT_FALSE(plug.CanMakeEditor());
  EXPECT_EQ(plug.MakeEditor(), nullptr);
  EXPECT_EQ(CreateCorvelEditor(&plug, nullptr), nullptr);
  auto* orphan = new IGraphicsHeadless(&plug, 10, 10, 0, ArtDir());
  EXPECT_EQ(CreateCorvelEditor(nullptr, orphan), nullptr);
  delete orphan;
  EXPECT_EQ(plug.GetGUI(), nullptr);
}

TEST(CorvelEditor, AnEditorIsMadeOnceWhenAsked) {
  RecordingCorvel plug;
  plug.SetEditorMaker([](IPluginBase* p) -> IEditor* {
    return CreateCorvelEditor(
        p, new IGraphicsHeadless(p, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT, 0, ArtDir()));
  });
  EXPECT_TRUE(plug.CanMakeEditor());
  EXPECT_EQ(plug.GetGUI(), nullptr);
  IEditor* made = plug.MakeEditor();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(plug.MakeEditor(), made);
  EXPECT_EQ(plug.GetGUI(), made);
  EXPECT_EQ(made->OpenWindow(nullptr), nullptr); // no display: no window
  made->CloseWindow();
}

// Every mouse, wheel and key event, at the edges, beyond them and on every
// control, mixed with the host setting values and loading a preset: every
// parameter stays in its range and on its steps, every control in 0..1, and
// every gesture the host hears ends.
TEST(CorvelEditor, EventsAnywhereKeepParametersInRangeAndGesturesClosed) {
  CorvelEditor e;
  const int lo = std::numeric_limits<int>::min();
  const int hi = std::numeric_limits<int>::max();
  std::vector<std::pair<int, int>> points = {
      {-1, -1}, {0, 0}, {CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT}, {lo, lo}, {hi, hi}, {lo, hi}};
  for (int c = 1; c < e.gui->NControls(); ++c) {
    const IRECT r = e.Rect(c);
    points.insert(points.end(), {{r.L, r.T}, {r.R - 1, r.B - 1}, {r.R, r.B}});
  }
  IMouseMod mods[] = {IMouseMod(true), IMouseMod(false, true), IMouseMod(true, false, true, true)};
  for (auto [x, y] : points) {
    for (IMouseMod& m : mods) {
      e.gui->OnMouseDown(x, y, &m);
      e.gui->OnMouseDrag(x, y == lo ? hi : lo, &m);
      e.plug->SetParameterFromHost(kLowGainL, 1e9);
      e.plug->SetParameterFromHost(kLowGainL, std::nan(""));
      e.plug->RestorePreset(0);
      e.gui->OnMouseDrag(x == lo ? hi : lo, y, &m);
      e.gui->OnMouseDblClick(x, y, &m);
      for (int delta : {1, -1, hi, lo}) {
        e.gui->OnMouseWheel(x, y, &m, delta);
      }
      e.gui->OnKeyDown(x, y, 'A');
      e.gui->OnMouseUp(x, y, &m);
      e.gui->OnMouseUp(x, y, &m);
      e.gui->OnMouseDown(x, y, &m);
      e.gui->CloseWindow();
      e.gui->OnMouseUp(x, y, &m);
      for (int p = 0; p < e.plug->NParams(); ++p) {
        const IParam* pParam = e.plug->GetParam(p);
        const double v = pParam->Value();
        ASSERT_TRUE(v >= pParam->GetMin() && v <= pParam->GetMax()) << p << " " << v;
        ASSERT_EQ(v, std::round(v)) << p;
      }
      for (int c = 0; c < e.gui->NControls(); ++c) {
        const double v = e.gui->GetControl(c)->GetValue();
        ASSERT_TRUE(v >= 0.0 && v <= 1.0) << c << " " << v;
      }
    }
  }
  EXPECT_TRUE(e.plug->mHost.Balanced());
  EXPECT_EQ(e.gui->GetGestureParam(), -1);
}

// A window system repaints what was uncovered, which may cut through the
// caption: the text must not be blended a second time over the pixels
// outside that region, which still hold it.
TEST(CorvelEditor, ARepaintThatCutsTheCaptionChangesNothingOutsideIt) {
  CorvelEditor e;
  Raster_MemBitmap before(CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  Raster_Copy(&before, e.gui->GetScreenBitmap());
  IRECT leftHalf(0, 0, 50, 40);
  e.gui->Draw(&leftHalf);
  EXPECT_EQ(CountDifferences(e.gui->GetScreenBitmap(), &before, 0, 0, CORVEL_EDITOR_WIDTH,
                             CORVEL_EDITOR_HEIGHT),
            0);
}

} // namespace
