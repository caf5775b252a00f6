/*
 * Turns X11 event details and editor geometry into the editor's terms without a display. Button
 * and modifier bits become IMouseMod, wheel buttons become steps that WheelAccumulator hands on as
 * whole steps, and keysyms become editor key codes. TextEntryFilter::Insert checks each added
 * character with Accepts. ClickCounter and WheelAccumulator keep state between events; every other
 * function depends only on its arguments.
 */
#include "X11EditorRules.h"

#include "IGraphicsPlatform.h"
#include "IParam.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

// Clips to the editor, then measures. For L -10, T 5, R 50, B 300 in a 200 x 200 editor, the
// result is x 0, y 5, w 50, h 195.
X11Rect ToWindowRect(const IRECT& r, int editorW, int editorH) {
  const int l = std::max(r.L, 0);
  const int t = std::max(r.T, 0);
  const int rr = std::min(r.R, editorW);
  const int b = std::min(r.B, editorH);
  if (rr <= l || b <= t) {
    return {};
  }
  return {l, t, rr - l, b - t};
}

IRECT FromWindowRect(int x, int y, int w, int h) {
  return IRECT(x, y, x + std::max(w, 0), y + std::max(h, 0));
}

IMouseMod MouseModFromX(unsigned state, unsigned button) {
  IMouseMod mod;
  const bool shift = (state & kX11ShiftMask) != 0;
  const bool control = (state & kX11ControlMask) != 0;
  const bool alt = (state & kX11AltMask) != 0;
  if (button == kX11ButtonRight) {
    mod.R = true;
  } else {
    mod.L = true;
    mod.R = (state & kX11SuperMask) != 0;
  }
  mod.S = shift;
  mod.C = control;
  mod.A = alt;
  return mod;
}

bool IsClickButton(unsigned button) {
  return button == kX11ButtonLeft || button == kX11ButtonRight;
}

double WheelStepsFromButton(unsigned button) {
  switch (button) {
  case 4:
    return 1.0;
  case 5:
    return -1.0;
  default:
    return 0.0;
  }
}

int WheelAccumulator::Add(double steps) {
  if (!std::isfinite(steps)) {
    return 0;
  }
  // Fractions carry over and whole steps are taken toward zero. Three adds of 0.4 yield 0, 0, 1
  // with 0.2 left, and adding -1.5 yields -1 with -0.5 left. Non-finite input leaves the pending
  // amount untouched.
  mPending += steps;
  const double whole = std::trunc(mPending);
  mPending -= whole;
  // A burst of steps beyond int is no gesture anyone makes; clamp it.
  return static_cast<int>(std::clamp(whole, -1e6, 1e6));
}

bool ClickCounter::Press(unsigned button, int x, int y, unsigned long timeMs) {
  // Only a first press (count 1) can be completed. A press timed before the previous one never
  // counts, and the unsigned subtraction is reached only after that check.
  const bool close = mCount == 1 && button == mButton && timeMs >= mTime &&
                     timeMs - mTime <= kIntervalMs && std::abs(x - mX) <= kSlopPixels &&
                     std::abs(y - mY) <= kSlopPixels;
  mButton = button;
  mX = x;
  mY = y;
  mTime = timeMs;
  mCount = close ? 0 : 1;
  return close;
}

int EditorKeyFromKeysym(unsigned long keysym) {
  switch (keysym) {
  case XK_space:
    return 0;
  case XK_Up:
    return 1;
  case XK_Down:
    return 2;
  case XK_Left:
    return 3;
  case XK_Right:
    return 4;
  default:
    break;
  }
  // Keypad and main-row digits share codes: XK_7 and XK_KP_7 both give 12.
  if (keysym >= XK_0 && keysym <= XK_9) {
    return 5 + static_cast<int>(keysym - XK_0);
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    return 5 + static_cast<int>(keysym - XK_KP_0);
  }
  if (keysym >= XK_a && keysym <= XK_z) {
    return 15 + static_cast<int>(keysym - XK_a);
  }
  if (keysym >= XK_A && keysym <= XK_Z) {
    return 15 + static_cast<int>(keysym - XK_A);
  }
  return -1;
}

TextEntryFilter TextEntryFilter::ForParam(int paramType, int maxLength) {
  TextEntryFilter filter;
  filter.maxLength = std::max(maxLength, 0);
  switch (paramType) {
  case IParam::kTypeBool:
  case IParam::kTypeInt:
  case IParam::kTypeEnum:
    filter.allowed = "0123456789-+";
    break;
  case IParam::kTypeDouble:
    filter.allowed = "0123456789.-+";
    break;
  default:
    break;
  }
  return filter;
}

bool TextEntryFilter::Accepts(const std::string& text) const {
  if (!allowed.empty() && text.find_first_not_of(allowed) != std::string::npos) {
    return false;
  }
  if (maxLength > 0 && text.size() > static_cast<std::size_t>(maxLength)) {
    return false;
  }
  // strtol reads only the leading number, so "12.5" is checked as 12 and a lone sign as 0. Text
  // beyond long's range is refused through ERANGE.
  if (maxValue > 0 && !text.empty()) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > maxValue) {
      return false;
    }
  }
  return true;
}

std::string TextEntryFilter::Insert(const std::string& current, const std::string& typed) const {
  std::string text = current;
  for (const char c : typed) {
    if (c == '\n' || c == '\r') {
      continue;
    }
    if (maxLength > 0 && text.size() >= static_cast<std::size_t>(maxLength)) {
      break;
    }
    text.push_back(c);
    // A character is kept only if the whole text is still acceptable, so one refused character
    // does not drop the rest of a paste.
    if (!Accepts(text)) {
      text.pop_back();
    }
  }
  return text;
}

std::vector<std::string> MessageBoxButtons(int type) {
  switch (type) {
  case kMB_YESNO:
    return {"Yes", "No"};
  case kMB_YESNOCANCEL:
    return {"Yes", "No", "Cancel"};
  case kMB_OKCANCEL:
    return {"OK", "Cancel"};
  default:
    return {"OK"};
  }
}

int MessageBoxResult(int type, int pressedIdx) {
  const int nButtons = static_cast<int>(MessageBoxButtons(type).size());
  if (pressedIdx < 0 || pressedIdx >= nButtons) {
    return kMBNoAnswer;
  }
  // The range check above keeps the index inside this table, since no box type has more than three
  // buttons.
  static const int kResults[] = {kMBDefault, kMBAlternate, kMBOther};
  return kResults[pressedIdx];
}

X11Rect TimerRepaint(bool dirty, const IRECT& dirtyRect, int editorW, int editorH) {
  return dirty ? ToWindowRect(dirtyRect, editorW, editorH) : X11Rect{};
}

int TimerPeriodMs(int fps) {
  // A rate of 0 or less falls back to 25 per second; integer division truncates, so 60 gives 16
  // ms.
  return 1000 / (fps > 0 ? fps : 25);
}
