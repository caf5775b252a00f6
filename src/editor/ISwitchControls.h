// Switches: controls a click steps, sets or toggles.
//
// ISwitchControl (the effect's switches) steps through its frames on every
// click and wraps to the first; the others choose by where the click lands
// (ISwitchFramesControl, IRadioButtonsControl), toggle without drawing
// (IInvisibleSwitchControl), spring back on release (IContactControl), prompt
// (ISwitchPopUpControl) or show an image only while on
// (IBitmapOverlayControl). Every change is clamped and sent to the plug-in.
#pragma once

#include "IBitmapControl.h"

#include <vector>

class ISwitchControl : public IBitmapControl {
public:
  ISwitchControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendPlain)
      : IBitmapControl(pPlug, x, y, paramIdx, pBitmap, blendMethod) {}

  // Steps by 1 / (N - 1) (by 1 with one frame), back to 0 past the last
  // frame; modifiers do not matter (no prompt).
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  // A double click arrives after the mouse-down of its first click: it steps
  // again.
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override { OnMouseDown(x, y, pMod); }
};

// Prompts for the value on every click.
class ISwitchPopUpControl : public ISwitchControl {
public:
  using ISwitchControl::ISwitchControl;
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
};

// One frame cut into N equal parts along the image's frame direction; a
// click on part i chooses value i / (N - 1) (0 with one frame).
class ISwitchFramesControl : public ISwitchControl {
public:
  ISwitchFramesControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                       bool imagesAreHorizontal = false,
                       IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendPlain);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  const std::vector<IRECT>& GetParts() const { return mParts; }

private:
  std::vector<IRECT> mParts;
};

// Draws nothing; a click toggles between 0 and 1.
class IInvisibleSwitchControl : public IControl {
public:
  IInvisibleSwitchControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* /*pGraphics*/) override { return true; }
};

// n buttons of one image (frame 1 off, frame 2 on), laid from the start of
// the rectangle along the direction (from its far end when reversed) with
// equal gaps; a click on button i chooses i / (n - 1), a right click prompts.
// A count below 1 counts as 1, whose button is value 0.
class IRadioButtonsControl : public IControl {
public:
  IRadioButtonsControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx, int nButtons,
                       IBitmap* pBitmap, EDirection direction = kDragVertical,
                       bool reverse = false);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;
  const std::vector<IRECT>& GetButtons() const { return mButtons; }

private:
  int ActiveButton() const;

  std::vector<IRECT> mButtons;
  IBitmap mBitmap;
};

// A momentary switch: on while pressed, back to 0 on release.
class IContactControl : public ISwitchControl {
public:
  using ISwitchControl::ISwitchControl;
  void OnMouseUp(int x, int y, IMouseMod* pMod) override;
};

// Off (below 0.5): draws nothing and is hit in the target area; on: draws
// its frame and is hit where it draws.
class IBitmapOverlayControl : public ISwitchControl {
public:
  IBitmapOverlayControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                        const IRECT& targetArea)
      : ISwitchControl(pPlug, x, y, paramIdx, pBitmap), mTargetArea(targetArea) {}
  bool Draw(IGraphics* pGraphics) override;

private:
  IRECT mTargetArea;
};
