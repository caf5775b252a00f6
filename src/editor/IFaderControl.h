// IFaderControl: a handle image sliding along a track of the given length;
// clicking or dragging puts the handle's middle under the mouse.
#pragma once

#include "IBitmap.h"
#include "IControl.h"

class IFaderControl : public IControl {
public:
  // The track runs right from (x, y) (horizontal) or down (vertical) for len
  // pixels; with onlyHandle the handle alone takes clicks.
  IFaderControl(IPluginBase* pPlug, int x, int y, int len, int paramIdx, IBitmap* pBitmap,
                EDirection direction = kDragVertical, bool onlyHandle = false);

  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int delta) override;
  bool IsHit(int x, int y) override;
  bool Draw(IGraphics* pGraphics) override;

  // The value that puts the handle's middle at the point (top is 1 for a
  // vertical fader). A track no longer than the handle has no travel: the
  // value stays.
  virtual void SnapToMouse(int x, int y);
  IRECT GetHandleRECT() const;

private:
  int HandleSize() const;
  int Travel() const { return mLen - HandleSize(); }

  int mLen;
  IBitmap mBitmap;
  EDirection mDirection;
  bool mOnlyHandle;
};
