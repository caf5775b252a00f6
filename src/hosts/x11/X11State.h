// The X connection of an open IGraphicsX11 view, shared by the files that
// make up the X11 editor (the window, its prompts). Only they include it.
#pragma once

#include "IGraphicsX11.h"

#include <X11/Xlib.h>

struct IGraphicsX11::XState {
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  // The bitmap's pixels (0x00RRGGBB in a native 32-bit word) go to the
  // server as they are; otherwise every pixel is converted through the
  // visual's masks.
  bool directPixels = false;
  Atom wmDelete = 0;
  Cursor blankCursor = 0;
  bool cursorHidden = false;
  int cursorX = 0;
  int cursorY = 0;
};

struct IGraphicsX11::TextEntry {
  IControl* control = nullptr;
  IParam* param = nullptr; // null: the control takes the text itself
  IText text;
  IRECT rect;
  TextEntryFilter filter;
  std::string value;
  // The text starts selected, as a field that has just taken the focus: the
  // first key replaces it.
  bool selected = true;
  Window window = 0;
};
