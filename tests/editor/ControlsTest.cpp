// The controls: the value protocol, knob and wheel gearing, switches, text,
// and the rest of the family.
#include "EditorTestSupport.h"
#include "IFaderControl.h"
#include "IFileSelectorControl.h"
#include "IKnobControls.h"
#include "IPanelControl.h"
#include "IPluginBase.h"
#include "ISwitchControls.h"
#include "ITextControl.h"
#include "IURLControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Each test or case builds its own Fixture, so no host log, attached control or parameter value
// carries over; the plug has four parameters and the editor is 200 x 100.
struct Fixture {
  RecordingPlug plug{4};
  std::unique_ptr<IGraphicsHeadless> gui = MakeEditor(&plug, 200, 100);

  // Hands the control to the editor, which attaches it, and gives back the typed pointer so the
  // test can keep calling that control's own methods.
  template <class C> C* Attach(C* pControl) {
    gui->AttachControl(pControl);
    return pControl;
  }
};

TEST(IKnobControl, ADragOverTheWholeKnobMovesItByOneOverTheGearing) {
  struct Case {
    const char* name;
    EDirection direction;
    double gearing;
    IMouseMod mod;
    int dX, dY;
    double from, to;
  };
  const IMouseMod none, shift(true, false, true), control(true, false, false, true);
  // A drag moves the value by the drag length over the knob's extent, divided by the gearing. For
  // "up" the height is 100 and the gearing 4, so -100 pixels give 0.5 + 100 / (4 * 100) = 0.75.
  // Shift or Control make it ten times finer (0.025), results are held to 0..1, gearing 0 acts as
  // 1 (25 / 100 = 0.25), and the horizontal case uses the width: 20 / (2 * 40) = 0.25.
  const Case cases[] = {
      {"up the whole height", kDragVertical, 4.0, none, 0, -100, 0.5, 0.75},
      {"with Shift", kDragVertical, 4.0, shift, 0, -100, 0.5, 0.525},
      {"with Control", kDragVertical, 4.0, control, 0, -100, 0.5, 0.525},
      {"down", kDragVertical, 4.0, none, 0, 100, 0.5, 0.25},
      {"sideways moves a vertical knob not at all", kDragVertical, 4.0, none, 30, 0, 0.5, 0.5},
      {"past the top", kDragVertical, 4.0, none, 0, -100, 0.9, 1.0},
      {"past the bottom", kDragVertical, 4.0, none, 0, 100, 0.1, 0.0},
      {"horizontal, right", kDragHorizontal, 2.0, none, 20, 0, 0.5, 0.75},
      {"gearing 0 counts as 1", kDragVertical, 0.0, none, 0, -25, 0.5, 0.75},
      {"negative gearing turns the other way", kDragVertical, -4.0, none, 0, -100, 0.5, 0.25},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case keeps the host log to this case alone, so back() is this drag's
    // change.
    Fixture f;
    auto* knob =
        f.Attach(new IKnobControl(&f.plug, IRECT(0, 0, 40, 100), 0, c.direction, c.gearing));
    knob->SetValue(c.from);
    IMouseMod mod = c.mod;
    knob->OnMouseDrag(0, 0, c.dX, c.dY, &mod);
    EXPECT_NEAR(knob->GetValue(), c.to, 1e-12) << c.name;
    // A drag that moves the value is passed on to the host as a change of parameter 0 with the new
    // normalized value.
    EXPECT_EQ(f.plug.mHost.Lines().back(), Change(0, c.to)) << c.name;
  }
  // A knob of no height has no travel to map a drag onto.
  Fixture f;
  // Top and bottom are both 10, so the knob's height is zero.
  auto* flat = f.Attach(new IKnobControl(&f.plug, IRECT(0, 10, 40, 10), 0));
  flat->SetValue(0.5);
  IMouseMod mod;
  flat->OnMouseDrag(0, 0, 0, -10, &mod);
  EXPECT_EQ(flat->GetValue(), 0.5);
  // The drag neither changed the value nor told the host anything.
  EXPECT_TRUE(f.plug.mHost.Lines().empty());
}

TEST(IKnobControl, WheelStepsAreAHundredthOrAThousandth) {
  struct Case {
    IMouseMod mod;
    int delta;
    double to;
  };
  // A wheel notch moves the value by 0.01, or by 0.001 with the fourth or the third modifier flag
  // set. For example -2 with the third flag gives 0.5 - 0.002 = 0.498, and 80 plain notches would
  // reach 1.3 but stop at 1.0.
  const Case cases[] = {{IMouseMod(), 1, 0.51},
                        {IMouseMod(false, false, false, true), 1, 0.501},
                        {IMouseMod(false, false, true), -2, 0.498},
                        {IMouseMod(), -3, 0.47},
                        {IMouseMod(), 80, 1.0}};
  for (const Case& c : cases) {
    Fixture f;
    auto* knob = f.Attach(new IKnobControl(&f.plug, IRECT(0, 0, 40, 100), 0));
    knob->SetValue(0.5);
    IMouseMod mod = c.mod;
    knob->OnMouseWheel(0, 0, &mod, c.delta);
    EXPECT_NEAR(knob->GetValue(), c.to, 1e-12) << c.delta;
  }
}

TEST(IControl, DoubleClickReturnsToTheValueFirstPushed) {
  Fixture f;
  auto* knob = f.Attach(new IKnobControl(&f.plug, IRECT(0, 0, 40, 100), 1));
  IMouseMod left(true);
  knob->OnMouseDblClick(0, 0, &left); // never given a value: nothing to return to
  EXPECT_TRUE(f.plug.mHost.Lines().empty());
  // The first value from the plug is kept as the value a double click restores; the later user
  // input does not replace it.
  knob->SetValueFromPlug(0.3);
  knob->SetValueFromUserInput(0.8);
  knob->OnMouseDblClick(0, 0, &left);
  EXPECT_EQ(knob->GetValue(), 0.3);
  // The return to 0.3 is reported to the host and the parameter follows; 6.0 is what parameter 1
  // holds at 0.3 in the test plug.
  EXPECT_EQ(f.plug.mHost.Lines().back(), Change(1, 0.3));
  EXPECT_EQ(f.plug.GetParam(1)->Value(), 6.0);
}

TEST(IControl, ValuesFromThePlugMarkOnlyChangesAndAreDrawnTwice) {
  Fixture f;
  auto* knob = f.Attach(new IKnobControl(&f.plug, IRECT(0, 0, 40, 100), 1));
  knob->SetValueFromPlug(0.4); // the first: the reset value, nothing to redraw
  EXPECT_EQ(knob->GetDefaultValue(), 0.4);
  knob->SetClean();
  EXPECT_FALSE(knob->IsDirty());
  // The same value again is no change, so nothing is marked for redrawing.
  knob->SetValueFromPlug(0.4);
  EXPECT_FALSE(knob->IsDirty());
  knob->SetValueFromPlug(0.6);
  EXPECT_TRUE(knob->IsDirty());
  knob->SetClean();
  EXPECT_TRUE(knob->IsDirty()); // the second pass
  knob->SetClean();
  EXPECT_FALSE(knob->IsDirty());
  EXPECT_TRUE(f.plug.mHost.Lines().empty()); // never echoed

  // The text control starts holding "abc", so the matching text below is no change.
  auto* text = f.Attach(new ITextControl(&f.plug, IRECT(0, 0, 40, 10), nullptr, "abc"));
  text->SetClean();
  text->SetTextFromPlug("abc");
  EXPECT_FALSE(text->IsDirty());
  // A null text leaves the held text as it was.
  text->SetTextFromPlug(nullptr);
  EXPECT_STREQ(text->GetTextForPlug(), "abc");
  text->SetTextFromPlug("abd");
  EXPECT_TRUE(text->IsDirty());
  EXPECT_STREQ(text->GetTextForPlug(), "abd");
}

TEST(IControl, CaptionsBesideAControlShowItsValueAndName) {
  Fixture f;
  auto* knob = f.Attach(new IKnobControl(&f.plug, IRECT(0, 0, 40, 100), 2));
  auto* value = f.Attach(new ITextControl(&f.plug, IRECT(0, 0, 40, 10), nullptr));
  auto* name = f.Attach(new ITextControl(&f.plug, IRECT(0, 0, 40, 10), nullptr));
  knob->SetValDisplayControl(value);
  knob->SetNameDisplayControl(name);
  knob->SetValueFromUserInput(0.55);
  // Setting the knob writes its value's display text and its parameter's name into the two caption
  // controls; "11 %" and "P2" are what the test plug reports for parameter 2 at 0.55.
  EXPECT_STREQ(value->GetTextForPlug(), "11 %");
  EXPECT_STREQ(name->GetTextForPlug(), "P2");
}

TEST(IControl, ClampRangeAndValuesThatAreNoNumber) {
  Fixture f;
  auto* knob = f.Attach(new IKnobControl(&f.plug, IRECT(0, 0, 40, 100), 0));
  // Clamping parameter 0 to 5..15 appears here as the normalized range 0.25..0.75, so 0.9 is held
  // to 0.75.
  f.gui->ClampControl(0, 5.0, 15.0, false);
  knob->SetValueFromUserInput(0.9);
  EXPECT_EQ(knob->GetValue(), 0.75);
  // A NaN from user input lands on the low end of the clamp, 0.25, and the parameter on its plain
  // value 5.0.
  knob->SetValueFromUserInput(std::nan(""));
  EXPECT_EQ(knob->GetValue(), 0.25);
  EXPECT_EQ(f.plug.GetParam(0)->Value(), 5.0);
}

TEST(ISwitchControl, EachClickStepsAndThePastTheLastFrameWraps) {
  struct Case {
    int frames;
    std::vector<double> values; // after each click
  };
  // Each click advances by one frame's share, 1 / (frames - 1), and wraps to 0 after 1: three
  // frames give 0.5, 1.0, 0.0, 0.5. A single frame still toggles between 1 and 0.
  const Case cases[] = {{2, {1.0, 0.0, 1.0}}, {3, {0.5, 1.0, 0.0, 0.5}}, {1, {1.0, 0.0}}};
  auto image = MakeImage(4, 12, Pattern);
  for (const Case& c : cases) {
    Fixture f;
    IBitmap strip(image.get(), 4, 12, c.frames);
    // The switch is bound to parameter 3, the one the host log below names.
    auto* sw = f.Attach(new ISwitchControl(&f.plug, 0, 0, 3, &strip));
    IMouseMod right(false, true); // the right button changes nothing: no prompt
    for (double v : c.values) {
      sw->OnMouseDown(1, 1, &right);
      EXPECT_NEAR(sw->GetValue(), v, 1e-12) << c.frames;
    }
    // The right-button clicks stepped the value but opened no text entry.
    EXPECT_FALSE(f.gui->TextEntryOpen());
  }
  // A double click arrives after its first click's press: it steps twice.
  Fixture f;
  IBitmap strip(image.get(), 4, 12, 2);
  f.Attach(new ISwitchControl(&f.plug, 0, 0, 3, &strip));
  IMouseMod left(true);
  // The press steps to 1 and the double click steps back to 0; the host hears each as its own
  // begin, change, end gesture on parameter 3.
  f.gui->OnMouseDown(1, 1, &left);
  f.gui->OnMouseUp(1, 1, &left);
  f.gui->OnMouseDblClick(1, 1, &left);
  f.gui->OnMouseUp(1, 1, &left);
  EXPECT_EQ(f.gui->GetControl(0)->GetValue(), 0.0);
  EXPECT_EQ(f.plug.mHost.Lines(), (std::vector<std::string>{"begin 3", Change(3, 1.0), "end 3",
                                                            "begin 3", Change(3, 0.0), "end 3"}));
}

TEST(IKnobMultiControl, RightClickPromptsOnlyWhenThePromptIsOn) {
  Fixture f;
  auto image = MakeImage(4, 21 * 4, Pattern);
  // 84 rows in 21 frames give 4-row frames, so the control is 4 x 4.
  IBitmap strip(image.get(), 4, 84, 21);
  auto* knob = f.Attach(new IKnobMultiControl(&f.plug, 0, 0, 0, &strip));
  EXPECT_EQ(knob->GetRECT(), IRECT(0, 0, 4, 4));
  IMouseMod right(false, true);
  // With the prompt off, a right click opens no text entry.
  f.gui->OnMouseDown(1, 1, &right);
  f.gui->OnMouseUp(1, 1, &right);
  EXPECT_FALSE(f.gui->TextEntryOpen());
  knob->SetPromptEnabled(true);
  f.gui->OnMouseDown(1, 1, &right);
  EXPECT_TRUE(f.gui->TextEntryOpen());
  // Once enabled, the prompt opens holding parameter 0's current value as text.
  EXPECT_EQ(f.gui->TextEntryInitialText(), "10");
}

TEST(IControl, GreyControlsDrawAtAQuarterAndTakeNoClicks) {
  Fixture f;
  auto white = MakeImage(4, 4, [](int, int) { return Raster_RGBA(255, 255, 255, 255); });
  IBitmap strip(white.get(), 4, 4, 1);
  auto* knob = f.Attach(new IKnobMultiControl(&f.plug, 0, 0, 0, &strip));
  // Greying sets the blend weight to GREYED_ALPHA; white drawn at that weight over a cleared
  // screen gives red near 255 / 4 = 63.75, hence the 62..65 window.
  f.gui->GrayOutControl(0, true);
  EXPECT_EQ(knob->GetBlend().mWeight, GREYED_ALPHA);
  IRECT whole(0, 0, 200, 100);
  f.gui->Draw(&whole);
  const int red = Raster_GETR(PixelAt(f.gui->GetScreenBitmap(), 1, 1));
  EXPECT_GE(red, 62);
  EXPECT_LE(red, 65);
  IMouseMod left(true);
  f.gui->OnMouseDown(1, 1, &left);
  // A greyed control does not take the press, so nothing captures the mouse (-1).
  EXPECT_EQ(f.gui->GetMouseCapture(), -1);
  f.gui->GrayOutControl(0, false);
  // Un-greying restores a full weight of 1.
  EXPECT_EQ(knob->GetBlend().mWeight, 1.0f);
}

TEST(Controls, ChoosingByWhereTheClickLands) {
  Fixture f;
  auto image = MakeImage(30, 20, Pattern);
  // Two parts side by side in one 30 x 10 frame of a two-frame image.
  IBitmap frames(image.get(), 30, 20, 2);
  // With the last argument true, the 30-pixel frame is split across its width into equal parts of
  // 15; x = 20 falls in part 1, and with two parts that is 1 / (2 - 1) = 1.0.
  auto* byFrame = f.Attach(new ISwitchFramesControl(&f.plug, 0, 0, 0, &frames, true));
  ASSERT_EQ(byFrame->GetParts().size(), 2u);
  EXPECT_EQ(byFrame->GetParts()[1], IRECT(15, 0, 30, 10));
  IMouseMod left(true);
  byFrame->OnMouseDown(20, 5, &left);
  EXPECT_EQ(byFrame->GetValue(), 1.0);
  IBitmap one(image.get(), 30, 20, 1);
  auto* single = f.Attach(new ISwitchFramesControl(&f.plug, 0, 0, 0, &one, true));
  single->OnMouseDown(5, 5, &left);
  EXPECT_EQ(single->GetValue(), 0.0); // one part: no division by zero

  // Radio buttons: 3 of 10 x 10 in a 10 x 50 column: gaps of 10.
  IBitmap button(image.get(), 10, 20, 2);
  // Three 10-pixel buttons in 50 pixels leave 20 spare, split over two gaps of 10, so button 1
  // starts at y = 20 and button 2 at 40; a click at y = 45 picks button 2, value 2 / (3 - 1) =
  // 1.0.
  auto* radio = f.Attach(
      new IRadioButtonsControl(&f.plug, IRECT(100, 0, 110, 50), 1, 3, &button, kDragVertical));
  EXPECT_EQ(radio->GetButtons()[1], IRECT(100, 20, 110, 30));
  radio->OnMouseDown(105, 45, &left);
  EXPECT_EQ(radio->GetValue(), 1.0);
  auto* reversed = f.Attach(new IRadioButtonsControl(&f.plug, IRECT(100, 0, 110, 50), 1, 3, &button,
                                                     kDragVertical, true));
  // The reversed order puts button 0 at the bottom.
  EXPECT_EQ(reversed->GetButtons()[0], IRECT(100, 40, 110, 50));
  // A count of one, zero or below all leave a single button; clicking it gives 0, and drawing
  // still succeeds.
  for (int n : {1, 0, -2}) {
    auto* lone = f.Attach(
        new IRadioButtonsControl(&f.plug, IRECT(0, 0, 10, 50), 1, n, &button, kDragVertical));
    ASSERT_EQ(lone->GetButtons().size(), 1u) << n;
    lone->SetValue(0.7);
    lone->OnMouseDown(5, 5, &left);
    EXPECT_EQ(lone->GetValue(), 0.0) << n;
    IRECT whole(0, 0, 200, 100);
    EXPECT_TRUE(f.gui->Draw(&whole));
  }
}

TEST(Controls, FadersPutTheHandleUnderTheMouse) {
  Fixture f;
  auto image = MakeImage(10, 20, Pattern);
  IBitmap handle(image.get(), 10, 20, 1);
  // A vertical fader 120 long with a 20-high handle has 100 pixels of travel, with the top meaning
  // 1.
  auto* fader = f.Attach(new IFaderControl(&f.plug, 0, 0, 120, 0, &handle, kDragVertical));
  EXPECT_EQ(fader->GetRECT(), IRECT(0, 0, 10, 120));
  IMouseMod left(true);
  fader->OnMouseDown(5, 10, &left); // the handle's middle at the top
  EXPECT_EQ(fader->GetValue(), 1.0);
  // The mouse at y = 60 puts the handle's middle there, so its top is 50: value 1 - 50 / 100 =
  // 0.5, handle rows 50..70.
  fader->OnMouseDrag(5, 60, 0, 50, &left);
  EXPECT_EQ(fader->GetValue(), 0.5);
  EXPECT_EQ(fader->GetHandleRECT(), IRECT(0, 50, 10, 70));
  // Dragged far past either end: the handle stops at that end.
  fader->OnMouseDrag(5, std::numeric_limits<int>::min(), 0, 0, &left);
  EXPECT_EQ(fader->GetValue(), 1.0);
  fader->OnMouseDrag(5, std::numeric_limits<int>::max(), 0, 0, &left);
  EXPECT_EQ(fader->GetValue(), 0.0);
  auto* sideways =
      f.Attach(new IFaderControl(&f.plug, 0, 0, 110, 1, &handle, kDragHorizontal, true));
  sideways->OnMouseDown(105, 10, &left);
  EXPECT_EQ(sideways->GetValue(), 1.0);
  EXPECT_TRUE(sideways->IsHit(105, 10));
  EXPECT_FALSE(sideways->IsHit(5, 10)); // only the handle takes clicks

  // A track no longer than the handle has no travel: the value stays.
  auto* stuck = f.Attach(new IFaderControl(&f.plug, 0, 0, 20, 2, &handle, kDragVertical));
  stuck->SetValue(0.3);
  // Neither the press nor the drag may divide by the zero travel, so 0.3 stays.
  stuck->OnMouseDown(5, 5, &left);
  stuck->OnMouseDrag(5, 15, 0, 10, &left);
  EXPECT_EQ(stuck->GetValue(), 0.3);
  IRECT whole(0, 0, 200, 100);
  EXPECT_TRUE(f.gui->Draw(&whole));
}

TEST(Controls, TogglesContactsAndOverlays) {
  Fixture f;
  IMouseMod left(true);
  // An invisible switch flips between 0 and 1 on each press.
  auto* invisible = f.Attach(new IInvisibleSwitchControl(&f.plug, IRECT(0, 0, 10, 10), 0));
  invisible->OnMouseDown(1, 1, &left);
  EXPECT_EQ(invisible->GetValue(), 1.0);
  invisible->OnMouseDown(1, 1, &left);
  EXPECT_EQ(invisible->GetValue(), 0.0);

  auto image = MakeImage(10, 20, Pattern);
  IBitmap strip(image.get(), 10, 20, 2);
  // A contact control is 1 only while the button is held.
  auto* contact = f.Attach(new IContactControl(&f.plug, 20, 0, 1, &strip));
  contact->OnMouseDown(21, 1, &left);
  EXPECT_EQ(contact->GetValue(), 1.0);
  contact->OnMouseUp(21, 1, &left);
  EXPECT_EQ(contact->GetValue(), 0.0);

  auto* overlay =
      f.Attach(new IBitmapOverlayControl(&f.plug, 40, 0, 2, &strip, IRECT(100, 0, 110, 10)));
  IRECT whole(0, 0, 200, 100);
  f.gui->Draw(&whole);
  EXPECT_TRUE(overlay->IsHit(105, 5)); // off: hit in the target area
  EXPECT_FALSE(overlay->IsHit(45, 5));
  overlay->SetValue(1.0);
  f.gui->Draw(&whole);
  EXPECT_TRUE(overlay->IsHit(45, 5));
  EXPECT_NE(PixelAt(f.gui->GetScreenBitmap(), 45, 5), 0u);
}

// A display-free editor that records the addresses it is asked to open.
class UrlRecorder : public IGraphicsHeadless {
public:
  explicit UrlRecorder(IPluginBase* pPlug) : IGraphicsHeadless(pPlug, 100, 100, 0, "") {}
  bool OpenURL(const char* url, const char* title, const char*, const char*) override {
    mOpened.push_back(std::string(url) + " | " + title);
    return std::string(url).starts_with("https://good");
  }
  std::vector<std::string> mOpened;
};

TEST(Controls, AddressesOfAnyLengthOpenAndFallBack) {
  RecordingPlug plug(1);
  UrlRecorder gui(&plug);
  std::string longAddress = "https://bad.example/";
  longAddress.append(400, 'x');
  // The long address fails, so the control tries the fallback address next; both attempts carry
  // the error text as their title.
  gui.AttachControl(new IURLControl(&plug, IRECT(0, 0, 10, 10), longAddress.c_str(),
                                    "https://good.example/", "could not open"));
  gui.AttachControl(new IURLControl(&plug, IRECT(20, 0, 30, 10), "https://good.example/a"));
  // A control given no address opens nothing and adds no entry.
  gui.AttachControl(new IURLControl(&plug, IRECT(40, 0, 50, 10), nullptr, nullptr, nullptr));
  IMouseMod left(true);
  for (int x : {1, 21, 41}) {
    // x / 20 maps 1, 21 and 41 to the control indices 0, 1 and 2.
    gui.GetControl(x / 20)->OnMouseDown(x, 1, &left);
  }
  EXPECT_EQ(gui.mOpened, (std::vector<std::string>{longAddress + " | could not open",
                                                   "https://good.example/ | could not open",
                                                   "https://good.example/a | "}));
}

TEST(Controls, FileSelectorsStepWhenAChoiceIsMade) {
  Fixture f;
  auto image = MakeImage(10, 10, Pattern);
  IBitmap busy(image.get(), 10, 10, 1);
  auto* selector = f.Attach(new IFileSelectorControl(&f.plug, IRECT(0, 0, 10, 10), 0, &busy,
                                                     kFileOpen, "/tmp", "wav aiff"));
  selector->SetLastSelectedFileFromPlug("old.wav");
  selector->SetClean();
  IMouseMod left(true);
  // With no one to pick a file, the click still completes the selection: the last file becomes
  // empty, the value steps to 1 and the state is kFSDone.
  selector->OnMouseDown(1, 1, &left);
  Core_String file;
  selector->GetLastSelectedFileForPlug(&file);
  EXPECT_STREQ(file.Get(), ""); // nobody chose: the display-free editor asks no one
  EXPECT_EQ(selector->GetValue(), 1.0);
  EXPECT_EQ(selector->GetState(), IFileSelectorControl::kFSDone);
  selector->SetClean();
  selector->SetClean();
  EXPECT_TRUE(selector->IsDirty()); // once after the selection
  EXPECT_FALSE(selector->IsDirty());
  // The next click steps the value back to 0.
  selector->OnMouseDown(1, 1, &left);
  EXPECT_EQ(selector->GetValue(), 0.0);
}

TEST(Controls, PanelsFillTheirRectangle) {
  Fixture f;
  // The background panel fills the whole editor and the blue panel only its 10 x 10 rectangle, so
  // (15, 15) is blue and both corners orange.
  f.gui->AttachPanelBackground(&COLOR_ORANGE);
  f.Attach(new IPanelControl(&f.plug, IRECT(10, 10, 20, 20), &COLOR_BLUE));
  IRECT whole(0, 0, 200, 100);
  f.gui->Draw(&whole);
  EXPECT_EQ(f.gui->GetPoint(5, 5), COLOR_ORANGE);
  EXPECT_EQ(f.gui->GetPoint(15, 15), COLOR_BLUE);
  EXPECT_EQ(f.gui->GetPoint(199, 99), COLOR_ORANGE);
}

} // namespace
