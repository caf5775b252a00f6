// Corvel's editor: a 1096 x 314 panel with a background image, ten knobs
// (image strips of one frame per step), three two-state switches and the
// version caption, every control bound to its parameter.
//
// The layout is built on whatever platform editor the caller makes (no
// display for `corvel snapshot` and tests; a window system's in hosts), for
// any plug-in with Corvel's thirteen parameters: the effect itself, or the
// user-interface side of a plug-in whose audio runs elsewhere. It lives in a
// library of its own so that programs and modules that only render audio
// link no editor.
#pragma once

#include "IGraphics.h"

class IPluginBase;

inline constexpr int CORVEL_EDITOR_WIDTH = 1096;
inline constexpr int CORVEL_EDITOR_HEIGHT = 314;
// The timer rate asked for: none, so the editor's fallback rate (25 per second).
inline constexpr int CORVEL_EDITOR_FPS = 0;

// One image of the layout and the control that shows it: the control's list
// index, the bound parameter, the file, its resource id, its frame count and
// the control's top left.
struct CorvelEditorImage {
  enum class Kind { kBackground, kKnob, kSwitch };
  Kind kind;
  int controlIdx;
  int paramIdx; // -1 for the background
  const char* name;
  int resourceId;
  int frames;
  int x, y;
};
inline constexpr int CORVEL_EDITOR_IMAGES = 14;
extern const CorvelEditorImage CORVEL_EDITOR_LAYOUT[CORVEL_EDITOR_IMAGES];
// The caption's control index and text.
inline constexpr int CORVEL_CAPTION_CONTROL = 14;
extern const char* const CORVEL_CAPTION_TEXT;

// Lays out the editor on pGraphics (a platform editor of CORVEL_EDITOR_WIDTH
// x CORVEL_EDITOR_HEIGHT) and attaches it to the plug-in, which owns it from
// then on and pushes every parameter's value into it. Returns pGraphics, or
// null (with nothing attached) when either argument is null. Images that
// cannot be loaded leave their controls empty; the editor still opens.
IGraphics* CreateCorvelEditor(IPluginBase* pPlug, IGraphics* pGraphics);
