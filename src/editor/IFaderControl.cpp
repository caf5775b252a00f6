/*
 * Slides a handle image along a fixed track and maps the handle's position to the control's
 * normalized value. GetHandleRECT turns the value into an offset over the travel, which is the
 * track length minus the handle size. SnapToMouse inverts that mapping for clicks and drags. Every
 * change ends in SetDirty(true), which clamps the value and pushes it, so values outside 0..1 are
 * expected here.
 */
#include "IFaderControl.h"

#include "IGraphics.h"

#include <algorithm>

namespace {

// With a null bitmap the track has no thickness. Example: horizontal, at (10, 20), len 100, with a
// 16 x 30 frame gives (10, 20, 110, 50).
IRECT TrackRect(int x, int y, int len, const IBitmap* pBitmap, EDirection direction) {
  const int w = pBitmap ? pBitmap->FrameWidth() : 0;
  const int h = pBitmap ? pBitmap->FrameHeight() : 0;
  return direction == kDragHorizontal ? IRECT(x, y, x + len, y + h) : IRECT(x, y, x + w, y + len);
}

} // namespace

IFaderControl::IFaderControl(IPluginBase* pPlug, int x, int y, int len, int paramIdx,
                             IBitmap* pBitmap, EDirection direction, bool onlyHandle)
    : IControl(pPlug, TrackRect(x, y, len, pBitmap, direction), paramIdx), mLen(len),
      mBitmap(pBitmap ? *pBitmap : IBitmap()), mDirection(direction), mOnlyHandle(onlyHandle) {}

int IFaderControl::HandleSize() const {
  return mDirection == kDragHorizontal ? mBitmap.FrameWidth() : mBitmap.FrameHeight();
}

IRECT IFaderControl::GetHandleRECT() const {
  // A track shorter than the handle would give a negative travel; held at 0, the handle sits at
  // the start.
  const int travel = std::max(Travel(), 0);
  const int w = mBitmap.FrameWidth();
  const int h = mBitmap.FrameHeight();
  if (mDirection == kDragHorizontal) {
    const int offset = static_cast<int>(mNormValue * travel);
    return IRECT(mDrawArea.L + offset, mDrawArea.T, mDrawArea.L + offset + w, mDrawArea.T + h);
  }
  // Vertical faders count from the bottom: with travel 84, value 0.25 gives offset 63.
  const int offset = static_cast<int>((1.0 - mNormValue) * travel);
  return IRECT(mDrawArea.L, mDrawArea.T + offset, mDrawArea.L + w, mDrawArea.T + offset + h);
}

void IFaderControl::OnMouseDown(int x, int y, IMouseMod* pMod) {
  if (pMod && pMod->R) {
    PromptUserInput();
    return;
  }
  SnapToMouse(x, y);
}

void IFaderControl::OnMouseDrag(int x, int y, int /*dX*/, int /*dY*/, IMouseMod* /*pMod*/) {
  SnapToMouse(x, y);
}

void IFaderControl::OnMouseWheel(int /*x*/, int /*y*/, IMouseMod* pMod, int delta) {
  // Each wheel step is 0.01, or 0.001 with C or S held. SetDirty clamps, so 0.995 plus one step
  // ends at 1.0.
  mNormValue += delta * ((pMod && (pMod->C || pMod->S)) ? 0.001 : 0.01);
  SetDirty(true);
}

bool IFaderControl::IsHit(int x, int y) {
  return mOnlyHandle ? GetHandleRECT().Contains(x, y) : mHitArea.Contains(x, y);
}

void IFaderControl::SnapToMouse(int x, int y) {
  const int travel = Travel();
  if (travel <= 0) {
    return;
  }
  const int halfHandle = HandleSize() / 2;
  // In double: a mouse far outside the track must not wrap the int offset.
  if (mDirection == kDragHorizontal) {
    // Example: L 10, a handle 16 wide, travel 84 and x 60 give (60 - 10 - 8) / 84 = 0.5.
    mNormValue = (static_cast<double>(x) - mDrawArea.L - halfHandle) / travel;
  } else {
    mNormValue = 1.0 - (static_cast<double>(y) - mDrawArea.T - halfHandle) / travel;
  }
  SetDirty(true);
}

bool IFaderControl::Draw(IGraphics* pGraphics) {
  IRECT handle = GetHandleRECT();
  return pGraphics->DrawBitmap(&mBitmap, &handle, 1, &mBlendSetting);
}
