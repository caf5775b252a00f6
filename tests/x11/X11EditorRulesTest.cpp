// The X11 editor's display-free rules, as tables of cases.
#include "X11EditorRules.h"

#include "IGraphicsPlatform.h"
#include "IParam.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each IRECT (left, top, right, bottom) becomes an X11Rect (x, y, width, height) clipped to a 1096
// by 314 editor; for example (10, 20, 49, 39) gives width 49 - 10 = 39 and height 39 - 20 = 19,
// while (1090, 300, 1200, 400) keeps only 1096 - 1090 = 6 by 314 - 300 = 14.
TEST(X11Rects, EditorRectanglesLandOnTheSamePixelsClippedToTheEditor) {
  struct Case {
    IRECT r;
    X11Rect want;
  };
  // The last three cases give an empty X11Rect: one lies wholly right of the editor, one has its
  // left past its right, and one is a default IRECT.
  const Case cases[] = {
      {IRECT(10, 20, 49, 39), {10, 20, 39, 19}},
      {IRECT(0, 0, 1096, 314), {0, 0, 1096, 314}},
      {IRECT(-5, -5, 10, 10), {0, 0, 10, 10}},
      {IRECT(1090, 300, 1200, 400), {1090, 300, 6, 14}},
      {IRECT(2000, 0, 2100, 10), {}},
      {IRECT(30, 30, 20, 40), {}},
      {IRECT(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWindowRect(c.r, 1096, 314), c.want) << c.r.L << "," << c.r.T;
  }
  EXPECT_EQ(FromWindowRect(10, 20, 39, 19), IRECT(10, 20, 49, 39));
  // A negative width is taken as zero, so the right edge stays at x: 5 + 0 = 5, while the bottom
  // is 5 + 2 = 7.
  EXPECT_EQ(FromWindowRect(5, 5, -3, 2), IRECT(5, 5, 5, 7));
}

// Shown here, the Super mask adds the right flag to a left press, while Control sets only its own
// flag; button 0 (no button) still counts as left.
TEST(X11Mouse, ButtonsAndModifiersMapToTheEditorsFlags) {
  struct Case {
    unsigned state;
    unsigned button;
    bool l, r, s, c, a;
  };
  const Case cases[] = {
      {0, kX11ButtonLeft, true, false, false, false, false},
      {kX11SuperMask, kX11ButtonLeft, true, true, false, false, false},
      {0, kX11ButtonRight, false, true, false, false, false},
      {kX11ShiftMask | kX11AltMask, kX11ButtonRight, false, true, true, false, true},
      {kX11ControlMask, kX11ButtonLeft, true, false, false, true, false},
      {kX11ShiftMask, 0, true, false, true, false, false},
      {kX11SuperMask | kX11ControlMask, 0, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    const IMouseMod m = MouseModFromX(c.state, c.button);
    EXPECT_EQ(m.L, c.l) << c.state << "/" << c.button;
    EXPECT_EQ(m.R, c.r) << c.state << "/" << c.button;
    EXPECT_EQ(m.S, c.s) << c.state << "/" << c.button;
    EXPECT_EQ(m.C, c.c) << c.state << "/" << c.button;
    EXPECT_EQ(m.A, c.a) << c.state << "/" << c.button;
  }
  // Only buttons 1 and 3 count as clicks; the middle button and wheel button 4 do not.
  EXPECT_TRUE(IsClickButton(1));
  EXPECT_TRUE(IsClickButton(3));
  EXPECT_FALSE(IsClickButton(2));
  EXPECT_FALSE(IsClickButton(4));
}

// Button 4 is one step up and 5 one step down; a horizontal wheel button (6) or a plain click
// gives no step.
TEST(X11Wheel, ButtonsGiveStepsAndFractionsAreKeptForLater) {
  EXPECT_EQ(WheelStepsFromButton(4), 1.0);
  EXPECT_EQ(WheelStepsFromButton(5), -1.0);
  EXPECT_EQ(WheelStepsFromButton(6), 0.0);
  EXPECT_EQ(WheelStepsFromButton(1), 0.0);

  WheelAccumulator wheel;
  EXPECT_EQ(wheel.Add(0.6), 0);
  EXPECT_EQ(wheel.Add(0.6), 1); // 1.2: a step, 0.2 kept
  EXPECT_NEAR(wheel.Pending(), 0.2, 1e-12);
  // Whole steps are cut toward zero, so -2.7 yields -2 and the sign of the remainder follows the
  // total.
  EXPECT_EQ(wheel.Add(-2.9), -2); // -2.7: two steps down, -0.7 kept
  EXPECT_NEAR(wheel.Pending(), -0.7, 1e-12);
  // A non-finite amount is dropped and leaves the pending fraction as it was.
  EXPECT_EQ(wheel.Add(std::numeric_limits<double>::infinity()), 0);
  EXPECT_NEAR(wheel.Pending(), -0.7, 1e-12);
}

// From the cases, the limits are 400 ms and 4 pixels, both inclusive: the press at 2600 comes 400
// ms and 4 pixels after the one at 2200 and still counts.
TEST(X11Clicks, ADoubleClickIsASecondNearbyPressOfTheSameButtonInTime) {
  struct Press {
    unsigned button;
    int x, y;
    unsigned long t;
    bool dbl;
  };
  // Each press is judged against the one before it; a press that completes a double-click is not
  // the first of a new pair.
  const Press presses[] = {
      {1, 100, 100, 1000, false}, {1, 102, 97, 1300, true}, // near and in time
      {1, 102, 97, 1400, false},                            // a third press starts again
      {1, 102, 97, 1900, false},                            // too late after the last
      {3, 102, 97, 2000, false},                            // another button
      {1, 102, 97, 2100, false},                            // button changed in between
      {1, 110, 97, 2200, false},                            // too far
      {1, 110, 101, 2600, true},                            // exactly the interval and the slop
      {1, 110, 101, 1000, false},                           // clock went back: not a double-click
  };
  ClickCounter counter;
  for (const Press& p : presses) {
    EXPECT_EQ(counter.Press(p.button, p.x, p.y, p.t), p.dbl) << p.t;
  }
}

// Space is 0, arrows 1 to 4, digits 5 to 14 (keypad digits too), and letters 15 to 40 whatever
// their case; any other key gives -1, keypad arrows included.
TEST(X11Keys, TheEditorTakesSpaceArrowsDigitsAndLetters) {
  struct Case {
    unsigned long keysym;
    int code;
  };
  const Case cases[] = {
      {XK_space, 0}, {XK_Up, 1},     {XK_Down, 2}, {XK_Left, 3},        {XK_Right, 4},
      {XK_0, 5},     {XK_7, 12},     {XK_9, 14},   {XK_KP_7, 12},       {XK_a, 15},
      {XK_q, 31},    {XK_Q, 31},     {XK_Z, 40},   {XK_Escape, -1},     {XK_Return, -1},
      {XK_F1, -1},   {XK_KP_Up, -1}, {XK_Tab, -1}, {XK_adiaeresis, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorKeyFromKeysym(c.keysym), c.code) << std::hex << c.keysym;
  }
}

// A maximum length of 0 sets no length limit ("+12" passes), and a type of -1 leaves only the
// length limit.
TEST(X11TextEntry, TheFilterFollowsTheParameterType) {
  struct Case {
    int type;
    int maxLength;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {IParam::kTypeDouble, 4, "-1.5", true},
      {IParam::kTypeDouble, 4, "1e5", false},
      {IParam::kTypeDouble, 4, "-1.55", false},
      {IParam::kTypeInt, 0, "+12", true},
      {IParam::kTypeInt, 0, "1.5", false},
      {IParam::kTypeEnum, 0, "3", true},
      {IParam::kTypeBool, 0, "x", false},
      {IParam::kTypeNone, 0, "any text at all", true},
      {-1, 3, "abc", true},
      {-1, 3, "abcd", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextEntryFilter::ForParam(c.type, c.maxLength).Accepts(c.text), c.ok) << c.text;
  }

  // A value above 127 is refused, as is a number too long to parse.
  TextEntryFilter limit{"", 0, 127};
  EXPECT_TRUE(limit.Accepts("127"));
  EXPECT_FALSE(limit.Accepts("128"));
  EXPECT_FALSE(limit.Accepts("99999999999999999999999"));
}

// Insert drops each character the filter refuses and stops adding at the length limit; "-1.5e3 dB"
// loses the letters and space and yields "-1.53".
TEST(X11TextEntry, PastedTextIsFilteredAndCutAtTheLimit) {
  const TextEntryFilter number = TextEntryFilter::ForParam(IParam::kTypeDouble, 6);
  EXPECT_EQ(number.Insert("", "-1.5e3 dB"), "-1.53");
  EXPECT_EQ(number.Insert("12", "3\n4"), "1234");
  EXPECT_EQ(number.Insert("123456", "7"), "123456");
  const TextEntryFilter free = TextEntryFilter::ForParam(-1, 0);
  // Line breaks are dropped even when no other character is refused.
  EXPECT_EQ(free.Insert("a", "b\r\nc"), "abc");
}

// The pressed index counts the type's buttons from the left: for OK/Cancel, 0 is the default, 1
// the alternate, and any index with no button (2 or -1) gives no answer.
TEST(X11MessageBox, ButtonsAndAnswersByType) {
  struct Case {
    int type;
    int pressed;
    int result;
  };
  const Case cases[] = {
      {kMB_OKCANCEL, 0, kMBDefault},  {kMB_OKCANCEL, 1, kMBAlternate},
      {kMB_OKCANCEL, 2, kMBNoAnswer}, {kMB_YESNOCANCEL, 2, kMBOther},
      {kMB_YESNO, 1, kMBAlternate},   {kMB_OK, 0, kMBDefault},
      {kMB_OK, -1, kMBNoAnswer},      {99, 1, kMBNoAnswer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxResult(c.type, c.pressed), c.result) << c.type << "/" << c.pressed;
  }
  EXPECT_EQ(MessageBoxButtons(kMB_YESNOCANCEL), (std::vector<std::string>{"Yes", "No", "Cancel"}));
  EXPECT_EQ(MessageBoxButtons(kMB_OKCANCEL), (std::vector<std::string>{"OK", "Cancel"}));
  // An unknown type shows a single OK button.
  EXPECT_EQ(MessageBoxButtons(7), (std::vector<std::string>{"OK"}));
}

// Nothing is drawn unless the editor is dirty, and the dirty part is clipped to the 100 by 50
// editor: (90, 40, 120, 80) leaves 10 by 10.
TEST(X11Timer, RepaintsOnlyTheDirtyPartInsideTheEditor) {
  EXPECT_EQ(TimerRepaint(false, IRECT(0, 0, 10, 10), 100, 50), X11Rect{});
  EXPECT_EQ(TimerRepaint(true, IRECT(5, 6, 20, 30), 100, 50), (X11Rect{5, 6, 15, 24}));
  EXPECT_EQ(TimerRepaint(true, IRECT(90, 40, 120, 80), 100, 50), (X11Rect{90, 40, 10, 10}));
  EXPECT_EQ(TimerRepaint(true, IRECT(), 100, 50), X11Rect{});
  // 25 frames a second gives 1000 / 25 = 40 ms; a rate of 0 also falls back to 40 ms.
  EXPECT_EQ(TimerPeriodMs(25), 40);
  EXPECT_EQ(TimerPeriodMs(0), 40);
}

} // namespace
