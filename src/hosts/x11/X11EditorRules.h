// The window-system rules of the X11 editor that need no display: where a
// rectangle lands in the window, which buttons and modifiers an event means,
// which keys the editor takes, what a text field accepts, what a message box
// answers, when a click is a double-click and what the timer repaints.
// X11Editor applies them; tests drive them without an X server.
//
// Everything here is pure and thread-agnostic.
#pragma once

#include "IMouseMod.h"
#include "IRECT.h"

#include <string>
#include <vector>

// ---- Rectangles ----

// A window rectangle: origin top left, y down, like the editor, so an editor
// rectangle lands on the same pixels (no offsets). Width and height 0: nothing.
struct X11Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const X11Rect& other) const = default;
};

// The part of the editor rectangle inside a w x h editor, as a window
// rectangle; empty when none of it is inside (or the sides are reversed).
X11Rect ToWindowRect(const IRECT& r, int editorW, int editorH);
// The editor rectangle an exposed window rectangle covers.
IRECT FromWindowRect(int x, int y, int w, int h);

// ---- Mouse ----

// X modifier and button state bits (as in X.h), so this header needs no X.
inline constexpr unsigned kX11ShiftMask = 1u << 0;
inline constexpr unsigned kX11ControlMask = 1u << 2;
inline constexpr unsigned kX11AltMask = 1u << 3;   // Mod1
inline constexpr unsigned kX11SuperMask = 1u << 6; // Mod4

enum EX11Button { kX11ButtonLeft = 1, kX11ButtonMiddle = 2, kX11ButtonRight = 3 };

// The editor's view of a button event (or, with button 0, a motion or wheel
// event: then the left flag is set as for a left-button event). A left
// button with Super held also sets the right flag: that is the "secondary
// click" role (a prompt for the value) for people with a one-button habit;
// Control and Shift already mean fine adjustment and Alt stays Alt.
IMouseMod MouseModFromX(unsigned state, unsigned button);
// Whether the button press is one the editor takes as a click (left, right).
bool IsClickButton(unsigned button);

// Wheel: buttons 4 and 5 are one step up and down; every other button is no
// wheel at all (0). Horizontal buttons 6 and 7 are left to the host.
double WheelStepsFromButton(unsigned button);

// Gathers wheel motion in steps, which may be fractional, and hands the
// editor whole steps: the fractions are kept for the next event rather than
// dropped, so slow smooth scrolling still moves a control.
class WheelAccumulator {
public:
  // The whole steps to deliver now, toward zero; the rest waits.
  int Add(double steps);
  double Pending() const { return mPending; }
  void Reset() { mPending = 0.0; }

private:
  double mPending = 0.0;
};

// Our own double-click detection (X has none): a press of the same button
// within the interval and the distance of the previous press.
class ClickCounter {
public:
  static constexpr unsigned long kIntervalMs = 400;
  static constexpr int kSlopPixels = 4;

  // Registers a press; whether it completes a double-click. A third press
  // starts counting again, so a triple-click is a double-click and a click.
  bool Press(unsigned button, int x, int y, unsigned long timeMs);
  void Reset() { mCount = 0; }

private:
  unsigned mButton = 0;
  int mX = 0;
  int mY = 0;
  unsigned long mTime = 0;
  int mCount = 0;
};

// ---- Keys ----

// The editor's key code of an X keysym: space 0, the arrows up, down, left,
// right 1..4, digits (main row or keypad) 5..14, letters of either case
// 15..40; -1 for every other key, which goes back to the host.
int EditorKeyFromKeysym(unsigned long keysym);

// ---- Text entry ----

// What a text field accepts: characters from a set (empty: any), at most a
// number of characters (0: no limit) and an integer value at most a limit
// (0: no limit).
struct TextEntryFilter {
  std::string allowed;
  int maxLength = 0;
  int maxValue = 0;

  // Digits and signs for boolean, integer and enumerated parameters, with the
  // decimal point for double ones, anything without a parameter (or for
  // parameters of no type). paramType is IParam::EParamType; -1: no parameter.
  static TextEntryFilter ForParam(int paramType, int maxLength);

  // Whether the whole text may stand in the field.
  bool Accepts(const std::string& text) const;
  // The field after inserting the typed or pasted text at the end: the
  // characters the field refuses are dropped one by one and insertion stops
  // at the length limit, so a paste can never smuggle in what typing could
  // not. Line breaks are dropped too: the field has one line.
  std::string Insert(const std::string& current, const std::string& typed) const;
};

// ---- Message boxes ----

// The buttons of a message box of the type (EMessageBoxType), first the
// default one.
std::vector<std::string> MessageBoxButtons(int type);
// What ShowMessageBox answers when the button at the index was pressed: the
// default 1, the second 7, the third 2; anything else (closed, no answer) 0.
int MessageBoxResult(int type, int pressedIdx);

// ---- Timer ----

// The repaint a timer tick asks for: the dirty rectangle IGraphics::IsDirty
// reported, kept inside the editor; empty when nothing is dirty.
X11Rect TimerRepaint(bool dirty, const IRECT& dirtyRect, int editorW, int editorH);
// The timer period of a frame rate (25 per second: 40 ms).
int TimerPeriodMs(int fps);
