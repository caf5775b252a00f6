// The editor core: where events go, the host gestures around every change
// the user makes, values both ways, prompts, dirty tracking and the drawing
// pass, resizing.
#include "EditorTestSupport.h"
#include "IBitmapControl.h"
#include "IKnobControls.h"
#include "IPanelControl.h"
#include "IPluginBase.h"
#include "ISwitchControls.h"
#include "ITextControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A control that records the events it gets, bound or not.
class ProbeControl : public IControl {
public:
  // A paramIdx of -1 makes an unbound probe. The log vector belongs to the test and must outlive
  // the control.
  ProbeControl(IPluginBase* pPlug, const IRECT& r, int paramIdx, std::vector<std::string>* pLog,
               std::string name)
      : IControl(pPlug, r, paramIdx), mLog(pLog), mName(std::move(name)) {}
  void OnMouseDown(int, int, IMouseMod*) override { mLog->push_back(mName + " down"); }
  void OnMouseUp(int, int, IMouseMod*) override { mLog->push_back(mName + " up"); }
  // Only the deltas are logged: a drag from a press at (40,40) to (150,90) reads "drag 110,50".
  void OnMouseDrag(int, int, int dX, int dY, IMouseMod*) override {
    mLog->push_back(mName + " drag " + std::to_string(dX) + "," + std::to_string(dY));
  }
  // Returning true tells the editor the key was taken.
  bool OnKeyDown(int, int, int key) override {
    mLog->push_back(mName + " key " + std::to_string(key));
    return true;
  }
  // Counts calls instead of painting, so a probe leaves the screen bitmap alone.
  bool Draw(IGraphics*) override {
    ++mDraws;
    return true;
  }
  int mDraws = 0;

private:
  // Not owned; the test's vector, shared by every probe in a test.
  std::vector<std::string>* mLog;
  std::string mName;
};

// A fresh fixture for each test or case. plug is declared before gui, so it is built first and
// destroyed last, after the editor that points to it.
struct Editor {
  // The plug is built with four parameters and one of them untyped.
  RecordingPlug plug{4, 1}; // parameter 3 is left for a test to initialise
  std::unique_ptr<IGraphicsHeadless> gui = MakeEditor(&plug);
  // A left-button modifier, passed to every press, drag and release.
  IMouseMod left{true};

  // A knob on parameter p over r; returns its index.
  int Knob(const IRECT& r, int p) {
    // Vertical drag with gearing 1.0: in GesturesBalance, a 10-pixel move on the 50-high knob
    // changes the value by 10/50 = 0.2.
    auto* pKnob = new IKnobControl(&plug, r, p, kDragVertical, 1.0);
    const int idx = gui->AttachControl(pKnob);
    // The knob starts from the parameter's normalized value, 0.5 for an int at 10 of 0..20.
    pKnob->SetValueFromPlug(plug.GetParam(p)->GetNormalized());
    return idx;
  }
};

// Two knobs bound to parameter 1 and a third holding it as an auxiliary parameter must all follow
// a push from the plug, and that push must add nothing to the host log.
TEST(IGraphics, PushesFromThePlugReachEveryBoundControlAndAreNeverEchoed) {
  Editor e;
  auto* a = new IKnobControl(&e.plug, IRECT(0, 0, 10, 10), 1);
  auto* b = new IKnobControl(&e.plug, IRECT(20, 0, 30, 10), 1);
  auto* aux = new IKnobControl(&e.plug, IRECT(40, 0, 50, 10), 0);
  aux->AddAuxParam(1);
  e.gui->AttachControl(a);
  e.gui->AttachControl(b);
  e.gui->AttachControl(aux);

  e.gui->SetParameterFromPlug(1, 0.3, true);
  EXPECT_EQ(a->GetValue(), 0.3);
  EXPECT_EQ(b->GetValue(), 0.3);
  EXPECT_EQ(aux->GetAuxParam(0)->mValue, 0.3);
  e.gui->SetParameterFromPlug(1, 15.0, false); // plain: 15 of 0..20
  // 15 of 0..20 normalizes to 15/20 = 0.75 in both controls.
  EXPECT_EQ(a->GetValue(), 0.75);
  EXPECT_EQ(b->GetValue(), 0.75);

  // A parameter the plug-in lacks, or a value that is no number: nothing.
  e.gui->SetParameterFromPlug(99, 5.0, false);
  // Index 99 is past the four parameters, and -1 is no index at all.
  e.gui->SetParameterFromPlug(-1, 5.0, false);
  e.gui->SetParameterFromPlug(1, std::numeric_limits<double>::quiet_NaN(), true);
  EXPECT_EQ(a->GetValue(), 0.75);
  // SetControlFromPlug takes a control index; 17 and -1 lie outside the three attached controls.
  e.gui->SetControlFromPlug(17, 0.5);
  e.gui->SetControlFromPlug(-1, 0.5);

  // Through the editor both follow, and each push reaches the plug-in.
  e.gui->SetParameterFromGUI(1, 0.5);
  EXPECT_EQ(a->GetValue(), 0.5);
  EXPECT_EQ(b->GetValue(), 0.5);
  // Normalized 0.5 of 0..20 is plain 10.
  EXPECT_EQ(e.plug.GetParam(1)->Value(), 10.0);
  // Two change lines are expected, one per bound control, and no begin or end around them.
  EXPECT_EQ(e.plug.mHost.Lines(), (std::vector<std::string>{Change(1, 0.5), Change(1, 0.5)}));
}

TEST(IGraphics, TheTopmostControlThatIsNeitherHiddenNorGreyGetsTheMouse) {
  Editor e;
  std::vector<std::string> log;
  // Attach order is stacking order. "over" (index 2) is attached last, so at (40,40) it covers
  // "under" (index 1) and "bg" (index 0).
  e.gui->AttachControl(new ProbeControl(&e.plug, IRECT(0, 0, 200, 100), -1, &log, "bg"));
  e.gui->AttachControl(new ProbeControl(&e.plug, IRECT(10, 10, 60, 60), -1, &log, "under"));
  e.gui->AttachControl(new ProbeControl(&e.plug, IRECT(30, 30, 80, 80), -1, &log, "over"));
  // The key catcher has an empty rectangle, so position never selects it; it only gets keys that
  // no control under the mouse takes.
  e.gui->AttachKeyCatcher(new ProbeControl(&e.plug, IRECT(), -1, &log, "catcher"));

  e.gui->OnMouseDown(40, 40, &e.left);
  e.gui->OnMouseUp(40, 40, &e.left);
  // With "over" hidden, the next press at (40,40) falls through to "under".
  e.gui->GetControl(2)->Hide(true);
  e.gui->OnMouseDown(40, 40, &e.left);
  e.gui->OnMouseUp(40, 40, &e.left);
  // With "under" grey, the next press reaches the background.
  e.gui->GetControl(1)->GrayOut(true);
  e.gui->OnMouseDown(40, 40, &e.left);
  // A drag that does not move calls nothing; one outside the control keeps
  // going to the captured control.
  e.gui->OnMouseDrag(40, 40, &e.left);
  // Capture keeps "bg" as the target. The delta is from the press point: 150-40 = 110 and 90-40 =
  // 50.
  e.gui->OnMouseDrag(150, 90, &e.left);
  e.gui->OnMouseUp(150, 90, &e.left);
  // Keys: the control under the mouse, else the catcher; never the background.
  e.gui->GetControl(1)->GrayOut(false);
  // (20,20) lies inside "under", which takes keys again now that it is no longer grey.
  EXPECT_TRUE(e.gui->OnKeyDown(20, 20, 7));
  // (150,90) is over the background only; the background does not take keys, so key 8 goes to the
  // catcher.
  EXPECT_TRUE(e.gui->OnKeyDown(150, 90, 8));
  EXPECT_EQ(log,
            (std::vector<std::string>{"over down", "over up", "under down", "under up", "bg down",
                                      "bg drag 110,50", "bg up", "under key 7", "catcher key 8"}));
}

// Every change the user makes reaches the host inside a gesture, and every
// gesture that begins ends.
TEST(IGraphics, GesturesBalance) {
  const IRECT knob(10, 10, 60, 60); // parameter 2, height 50, gearing 1
  // Each case runs on a fresh Editor with one knob on parameter 2. host lists the exact lines
  // expected, in order.
  struct Case {
    const char* name;
    std::function<void(Editor&)> act;
    std::vector<std::string> host;
  };
  const std::vector<Case> cases = {
      {"press, drag, release",
       [](Editor& e) {
         // The press opens the gesture. The 10-pixel drag up adds 0.2 to 0.5, giving 0.7.
         e.gui->OnMouseDown(30, 30, &e.left);
         e.gui->OnMouseDrag(30, 20, &e.left); // up a fifth of the height
         e.gui->OnMouseUp(30, 20, &e.left);
       },
       {"begin 2", Change(2, 0.7), "end 2"}},
      {"a release nobody pressed", [](Editor& e) { e.gui->OnMouseUp(30, 30, &e.left); }, {}},
      {"a press on no parameter",
       [](Editor& e) {
         e.gui->OnMouseDown(150, 80, &e.left);
         e.gui->OnMouseUp(150, 80, &e.left);
       },
       {}},
      {"double-click reset, then its release",
       [](Editor& e) {
         // The value is moved away from the default first, so the double-click reset to 0.5 shows
         // as a change.
         e.gui->GetControl(0)->SetValue(0.9);
         e.gui->OnMouseDblClick(30, 30, &e.left);
         e.gui->OnMouseUp(30, 30, &e.left);
       },
       {"begin 2", Change(2, 0.5), "end 2"}},
      {"double-click taken as a press",
       [](Editor& e) {
         // With double-clicks taken as single clicks, the double-click starts a drag: 5 pixels up
         // adds 5/50 = 0.1, giving 0.6.
         e.gui->GetControl(0)->SetMouseDblAsSingleClick(true);
         e.gui->OnMouseDblClick(30, 30, &e.left);
         e.gui->OnMouseDrag(30, 25, &e.left);
         e.gui->OnMouseUp(30, 25, &e.left);
       },
       {"begin 2", Change(2, 0.6), "end 2"}},
      {"wheel step",
       [](Editor& e) {
         IMouseMod none;
         // One wheel step moves 0.5 to 0.51, inside a gesture of its own.
         e.gui->OnMouseWheel(30, 30, &none, 1);
       },
       {"begin 2", Change(2, 0.51), "end 2"}},
      {"wheel during a drag",
       [](Editor& e) {
         IMouseMod none;
         e.gui->OnMouseDown(30, 30, &e.left);
         // A wheel step during a drag is expected to join the open gesture, not add a second
         // begin.
         e.gui->OnMouseWheel(30, 30, &none, 1);
         e.gui->OnMouseUp(30, 30, &e.left);
       },
       {"begin 2", Change(2, 0.51), "end 2"}},
      {"a press the release never came for, then another",
       [](Editor& e) {
         e.gui->OnMouseDown(30, 30, &e.left);
         // The second press must end the first gesture before it begins another.
         e.gui->OnMouseDown(30, 30, &e.left);
         e.gui->OnMouseUp(30, 30, &e.left);
       },
       {"begin 2", "end 2", "begin 2", "end 2"}},
      {"a press the release never came for, then one on nothing",
       [](Editor& e) {
         e.gui->OnMouseDown(30, 30, &e.left);
         // A press on empty space still closes the gesture left open by the first.
         e.gui->OnMouseDown(150, 80, &e.left);
       },
       {"begin 2", "end 2"}},
      {"closed during a drag",
       [](Editor& e) {
         e.gui->OnMouseDown(30, 30, &e.left);
         // Closing the window must end the open gesture; the later release then finds nothing.
         e.gui->CloseWindow();
         e.gui->OnMouseUp(30, 30, &e.left);
       },
       {"begin 2", "end 2"}},
      {"resized during a drag",
       [](Editor& e) {
         e.gui->OnMouseDown(30, 30, &e.left);
         // Resizing must end the open gesture too.
         e.gui->Resize(300, 200);
         e.gui->OnMouseUp(30, 30, &e.left);
       },
       {"begin 2", "end 2"}},
      {"dragged far outside the editor, up and then down",
       [](Editor& e) {
         // The int extremes give the largest drag distances possible. The value is expected to
         // clamp at 1.0, then at 0.0.
         const int top = std::numeric_limits<int>::min();
         const int bottom = std::numeric_limits<int>::max();
         e.gui->OnMouseDown(30, 30, &e.left);
         e.gui->OnMouseDrag(30, top, &e.left);
         e.gui->OnMouseDrag(30, bottom, &e.left);
         e.gui->OnMouseUp(30, bottom, &e.left);
       },
       {"begin 2", Change(2, 1.0), Change(2, 0.0), "end 2"}},
      {"double-click on a caption that opens a menu",
       [](Editor& e) {
         IParam* pEnum = e.plug.GetParam(3);
         // Parameter 3 is the fixture's untyped one, so this case makes it a three-choice enum.
         // Choice 2 of 0..2 normalizes to 1.0.
         pEnum->InitEnum("Mode", 0, 3);
         for (int i = 0; i < 3; ++i) {
           pEnum->SetDisplayText(i, std::to_string(i).c_str());
         }
         auto* pCaption = new ICaptionControl(&e.plug, IRECT(100, 0, 150, 20), 3, nullptr, false);
         pCaption->SetPromptEnabled(true);
         e.gui->AttachControl(pCaption);
         // Queues item 2 as the headless editor's answer to the menu the double-click opens.
         e.gui->SetMenuChoice(2);
         e.gui->OnMouseDblClick(110, 10, &e.left);
         e.gui->OnMouseUp(110, 10, &e.left);
       },
       {"begin 3", Change(3, 1.0), "end 3"}},
      {"capture dropped by a popup, released elsewhere",
       [](Editor& e) {
         e.gui->OnMouseDown(30, 30, &e.left);
         // Dropping capture must still end the gesture, even though the release lands on nothing.
         e.gui->ReleaseMouseCapture();
         e.gui->OnMouseUp(150, 80, &e.left);
       },
       {"begin 2", "end 2"}},
  };
  for (const Case& c : cases) {
    Editor e;
    e.Knob(knob, 2);
    c.act(e);
    // Each case's name labels its failures. A gesture parameter of -1 means no gesture is left
    // open.
    EXPECT_EQ(e.plug.mHost.Lines(), c.host) << c.name;
    EXPECT_TRUE(e.plug.mHost.Balanced()) << c.name;
    EXPECT_EQ(e.gui->GetGestureParam(), -1) << c.name;
  }
}

TEST(IGraphics, PromptsApplyWhatTheUserChoseAndIgnoreTextThatIsNoValue) {
  Editor e;
  IParam* pEnum = e.plug.GetParam(3);
  // An enum of values 0..5 with default 2. Only 0, 2 and 5 get display texts, and the menu lists
  // those three in order.
  pEnum->InitEnum("Mode", 2, 6);
  pEnum->SetDisplayText(0, "low");
  pEnum->SetDisplayText(2, "mid");
  pEnum->SetDisplayText(5, "high");
  auto* pSwitch = new IKnobControl(&e.plug, IRECT(0, 0, 10, 10), 3);
  e.gui->AttachControl(pSwitch);
  IRECT r(0, 0, 10, 10);

  // The menu lists the display texts, the current one checked; the second
  // entry stands for value 2, not 1.
  e.gui->SetMenuChoice(1);
  // Setting 5 makes "high" the checked entry.
  pEnum->Set(5.0);
  e.gui->PromptUserInput(pSwitch, pEnum, &r);
  EXPECT_EQ(e.gui->LastMenuItems(), (std::vector<std::string>{"low", "mid", "high"}));
  EXPECT_EQ(e.gui->LastMenuChecks(), (std::vector<bool>{false, false, true}));
  // Choice 1 is the second listed entry, "mid", whose value is 2; normalized, that is 2/5 = 0.4.
  EXPECT_EQ(pEnum->Value(), 2.0);
  EXPECT_EQ(e.plug.mHost.Lines(), (std::vector<std::string>{"begin 3", Change(3, 0.4), "end 3"}));
  // Dismissed: nothing changes.
  e.plug.mHost.Clear();
  e.gui->PromptUserInput(pSwitch, pEnum, &r);
  EXPECT_EQ(pEnum->Value(), 2.0);
  EXPECT_TRUE(e.plug.mHost.Lines().empty());
  // Typed into a text entry: display texts, then numbers.
  for (const char* text : {"high", "4"}) {
    // "high" matches a display text and sets 5. "4" matches none, so it is read as a number and
    // leaves the value at 4.
    e.gui->SetFromStringAfterPrompt(pSwitch, pEnum, text);
  }
  EXPECT_EQ(pEnum->Value(), 4.0);

  // An int parameter prompts with its value as text.
  auto* pKnob = new IKnobControl(&e.plug, IRECT(20, 0, 30, 10), 0);
  e.gui->AttachControl(pKnob);
  e.gui->PromptUserInput(pKnob, e.plug.GetParam(0), &r);
  ASSERT_TRUE(e.gui->TextEntryOpen());
  // The text entry starts from the default 10, shown as text.
  EXPECT_EQ(e.gui->TextEntryInitialText(), "10");
  struct Typed {
    const char* text;
    double value; // what parameter 0 holds afterwards
  };
  // Text that is no finite number leaves 15. " +7" parses despite its leading space, -3 clamps to
  // 0, 12.6 rounds to 13, and "4dB" uses its leading number.
  const Typed typed[] = {{"15", 15.0},    {"abc", 15.0}, {"", 15.0},  {"nan", 15.0},  {"inf", 15.0},
                         {"1e999", 15.0}, {" +7", 7.0},  {"-3", 0.0}, {"12.6", 13.0}, {"4dB", 4.0}};
  for (const Typed& t : typed) {
    e.gui->PromptUserInput(pKnob, e.plug.GetParam(0), &r);
    ASSERT_TRUE(e.gui->CommitTextEntry(t.text));
    EXPECT_EQ(e.plug.GetParam(0)->Value(), t.value) << t.text;
  }
  // Every commit above must have reached the host inside a closed gesture.
  EXPECT_TRUE(e.plug.mHost.Balanced());
  // Missing arguments: nothing.
  e.gui->PromptUserInput(nullptr, e.plug.GetParam(0), &r);
  // Along with the calls around it, a null control, parameter, rectangle or string must do nothing
  // and open no text entry.
  e.gui->PromptUserInput(pKnob, nullptr, &r);
  e.gui->PromptUserInput(pKnob, e.plug.GetParam(0), nullptr);
  e.gui->SetFromStringAfterPrompt(pKnob, e.plug.GetParam(0), nullptr);
  EXPECT_FALSE(e.gui->TextEntryOpen());
}

TEST(IGraphics, IsDirtyGathersDirtyControlsHiddenOnesToo) {
  Editor e;
  // MakeEditor passes a rate of 0, which is expected to give FALLBACK_FRAME_RATE, as -3 does; a
  // positive 60 is kept.
  EXPECT_EQ(e.gui->FPS(), FALLBACK_FRAME_RATE);
  EXPECT_EQ(IGraphicsHeadless(&e.plug, 10, 10, -3, "").FPS(), FALLBACK_FRAME_RATE);
  EXPECT_EQ(IGraphicsHeadless(&e.plug, 10, 10, 60, "").FPS(), 60);

  IRECT r;
  // With no controls, Draw succeeds and counts no screen update.
  EXPECT_TRUE(e.gui->Draw(&r)); // no controls
  EXPECT_EQ(e.gui->ScreenUpdates(), 0);
  EXPECT_FALSE(e.gui->IsDirty(&r));

  std::vector<std::string> log;
  e.gui->AttachControl(new ProbeControl(&e.plug, IRECT(10, 10, 20, 20), -1, &log, "a"));
  e.gui->AttachControl(new ProbeControl(&e.plug, IRECT(50, 40, 70, 60), -1, &log, "b"));
  IRECT whole(0, 0, 200, 100);
  e.gui->Draw(&whole);
  r = IRECT(1, 2, 3, 4);
  // When nothing is dirty, IsDirty returns false and leaves the rectangle as it was.
  EXPECT_FALSE(e.gui->IsDirty(&r));
  EXPECT_EQ(r, IRECT(1, 2, 3, 4));
  e.gui->GetControl(1)->Hide(true);
  e.gui->GetControl(0)->SetDirty(false);
  r = IRECT();
  // Hiding "b" and SetDirty on "a" both mark them dirty. The result is the union of (10,10,20,20)
  // and (50,40,70,60), hidden control included.
  EXPECT_TRUE(e.gui->IsDirty(&r));
  EXPECT_EQ(r, IRECT(10, 10, 70, 60));
}

// Two bitmap controls side by side showing frames of a two-frame strip.
struct StripEditor : Editor {
  // The 20x40 image is a strip of two 20x20 frames stacked vertically; frame f is rows 20f to
  // 20f+19.
  std::unique_ptr<Raster_MemBitmap> image = MakeImage(20, 40, Pattern);
  IBitmap strip{image.get(), 20, 40, 2};
  IBitmapControl* leftStrip = nullptr;
  IBitmapControl* rightStrip = nullptr;
  StripEditor() {
    // Left on parameter 0 at (10,10), right on parameter 1 at (100,10), both overwriting what lies
    // beneath.
    leftStrip = new IBitmapControl(&plug, 10, 10, 0, &strip, IChannelBlend::kBlendOverwrite);
    rightStrip = new IBitmapControl(&plug, 100, 10, 1, &strip, IChannelBlend::kBlendOverwrite);
    gui->AttachControl(leftStrip);
    gui->AttachControl(rightStrip);
    // As attaching the editor does: the first values pushed.
    gui->SetParameterFromPlug(0, 0.0, true);
    gui->SetParameterFromPlug(1, 0.0, true);
  }
  // Whether the control's rectangle shows frame `frame` of the strip.
  bool Shows(const IControl* c, int frame) {
    // Compares every pixel of the control's 20x20 area on screen with the frame's rows in the
    // source image.
    const IRECT& r = c->GetRECT();
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (PixelAt(gui->GetScreenBitmap(), r.L + x, r.T + y) !=
            PixelAt(image.get(), x, frame * 20 + y)) {
          return false;
        }
      }
    }
    return true;
  }
};

TEST(IGraphics, StrictDrawingKeepsAChangeMadeBetweenTimerTicks) {
  StripEditor e;
  IRECT whole(0, 0, 200, 100);
  e.gui->Draw(&whole);
  ASSERT_TRUE(e.Shows(e.rightStrip, 0));

  // The plug-in changes the right control; before the next tick an unrelated
  // repaint of the left one's area arrives.
  e.gui->SetParameterFromPlug(1, 1.0, true);
  IRECT leftOnly = e.leftStrip->GetRECT();
  // Drawing only the left area must not clear the right control's dirty flag.
  e.gui->Draw(&leftOnly);
  EXPECT_TRUE(e.rightStrip->IsDirty());

  // The tick still finds it and the repaint shows it; it is drawn on two
  // passes (a change from the plug-in), then clean.
  for (int pass = 0; pass < 2; ++pass) {
    IRECT dirty;
    ASSERT_TRUE(e.gui->IsDirty(&dirty)) << pass;
    EXPECT_EQ(dirty, e.rightStrip->GetRECT()) << pass;
    e.gui->Draw(&dirty);
  }
  EXPECT_TRUE(e.Shows(e.rightStrip, 1));
  IRECT none;
  EXPECT_FALSE(e.gui->IsDirty(&none));

  // Half a control repainted is half drawn: it stays dirty for the rest.
  e.gui->SetParameterFromPlug(0, 1.0, true);
  // Covers x 10..20 of the left control's 10..30, that is, its left half.
  IRECT half(10, 10, 20, 30);
  e.gui->Draw(&half);
  EXPECT_TRUE(e.leftStrip->IsDirty());
  // (12,12) was repainted and shows frame 1 at (2, 20+2); (25,12) was not and still shows frame 0
  // at (15,2).
  EXPECT_EQ(PixelAt(e.gui->GetScreenBitmap(), 12, 12), PixelAt(e.image.get(), 2, 22));
  EXPECT_EQ(PixelAt(e.gui->GetScreenBitmap(), 25, 12), PixelAt(e.image.get(), 15, 2));
}

TEST(IGraphics, NonStrictDrawingRedrawsDirtyControlsOnly) {
  StripEditor e;
  // Without strict drawing, a whole-editor Draw is expected to redraw the dirty left control.
  e.gui->SetStrictDrawing(false);
  IRECT whole(0, 0, 200, 100);
  e.gui->Draw(&whole);
  EXPECT_TRUE(e.Shows(e.leftStrip, 0));
  e.gui->SetParameterFromPlug(0, 1.0, true);
  e.gui->Draw(&whole);
  EXPECT_TRUE(e.Shows(e.leftStrip, 1));
}

TEST(IGraphics, ResizeLeavesNoControlHoveredCapturedOrInAGesture) {
  StripEditor e;
  e.gui->HandleMouseOver(true);
  e.gui->OnMouseOver(15, 15, &e.left);
  EXPECT_EQ(e.gui->GetMouseOver(), 0);
  e.gui->OnMouseDown(15, 15, &e.left);
  // Resizing is expected to drop every control, reset hover and capture to -1, and report the new
  // size to the plug exactly once.
  e.gui->Resize(300, 150);
  EXPECT_EQ(e.gui->GetMouseOver(), -1);
  EXPECT_EQ(e.gui->GetMouseCapture(), -1);
  EXPECT_EQ(e.gui->NControls(), 0);
  EXPECT_EQ(e.gui->GetScreenBitmap()->getWidth(), 300);
  EXPECT_EQ(e.plug.mResizes, (std::vector<std::pair<int, int>>{{300, 150}}));
  // Events after the resize find nothing to call.
  e.gui->OnMouseOver(15, 15, &e.left);
  e.gui->OnMouseDrag(20, 20, &e.left);
  e.gui->OnMouseUp(15, 15, &e.left);
  EXPECT_TRUE(e.plug.mHost.Balanced());
}

TEST(IGraphics, HoverFollowsTheMouseOnlyWhenEnabled) {
  StripEditor e;
  // Hover handling is off by default: OnMouseOver returns false and nothing is hovered.
  EXPECT_FALSE(e.gui->OnMouseOver(15, 15, &e.left));
  EXPECT_EQ(e.gui->GetMouseOver(), -1);
  e.gui->HandleMouseOver(true);
  e.leftStrip->GrayOut(true);
  // Once hover is enabled, OnMouseOver returns true, but a grey control is skipped until
  // SetMOWhenGrayed allows it.
  EXPECT_TRUE(e.gui->OnMouseOver(15, 15, &e.left));
  EXPECT_EQ(e.gui->GetMouseOver(), -1); // grey, and not hoverable when grey
  e.leftStrip->SetMOWhenGrayed(true);
  e.gui->OnMouseOver(15, 15, &e.left);
  EXPECT_EQ(e.gui->GetMouseOver(), 0);
  // Leaving the editor clears hover back to -1.
  e.gui->OnMouseOut();
  EXPECT_EQ(e.gui->GetMouseOver(), -1);
}

} // namespace
