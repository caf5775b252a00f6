// IMouseMod: the buttons and modifier keys of a mouse event, as the platform
// fills them: left, right (also set for the platform's secondary click),
// Shift, Control, Alt.
#pragma once

struct IMouseMod {
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;

  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
      : L(l), R(r), S(s), C(c), A(a) {}
};
