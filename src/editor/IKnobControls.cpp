/*
 * Turns drags and wheel steps into changes of the normalised value in IKnobControl, and leaves
 * each subclass only to draw that value: a strip frame, a line from the centre, a turned image or
 * a turned mask. Subclasses copy their bitmaps, using an empty IBitmap for a null pointer.
 */
#include "IKnobControls.h"

#include "IBitmapControl.h"
#include "IGraphics.h"

#include <cmath>

namespace {

// A rectangle of the bitmap's size with its top-left at (x, y); without a bitmap it has zero size,
// and at (0, 0) it is the all-zero rectangle that IRECT treats as empty.
IRECT ImageRect(int x, int y, const IBitmap* pBitmap) {
  return pBitmap ? IRECT(x, y, x + pBitmap->W, y + pBitmap->H) : IRECT(x, y, x, y);
}

// Either Shift or Control selects the fine step; a null modifier set means coarse.
bool FineAdjustment(const IMouseMod* pMod) {
  return pMod && (pMod->C || pMod->S);
}

} // namespace

IKnobControl::IKnobControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
                           EDirection direction, double gearing)
    : IControl(pPlug, rect, paramIdx), mDragAxis(direction), mDragScale(DEFAULT_GEARING) {
  SetGearing(gearing);
}

void IKnobControl::SetGearing(double gearing) {
  // std::isfinite also rejects infinities, so they count as 1 just like 0 and NaN.
  mDragScale = (gearing != 0.0 && std::isfinite(gearing)) ? gearing : 1.0;
}

void IKnobControl::OnMouseDrag(int /*x*/, int /*y*/, int dX, int dY, IMouseMod* pMod) {
  // The fine step multiplies the gearing by ten, so the same drag moves the value a tenth as far.
  const double gearing = FineAdjustment(pMod) ? mDragScale * 10.0 : mDragScale;
  // Up is towards smaller y: T - B is minus the height, so moving up raises
  // the value.
  const int extent = mDragAxis == kDragVertical ? mDrawArea.T - mDrawArea.B : mDrawArea.W();
  const int delta = mDragAxis == kDragVertical ? dY : dX;
  if (extent == 0) {
    return;
  }
  // Example: a vertical knob 100 pixels tall with gearing 4, dragged 10 pixels up (dY = -10),
  // gains -10 / -100 / 4 = 0.025. The sum is not clamped here and may leave 0..1.
  mNormValue += static_cast<double>(delta) / static_cast<double>(extent) / gearing;
  SetDirty(true);
}

void IKnobControl::OnMouseWheel(int /*x*/, int /*y*/, IMouseMod* pMod, int delta) {
  // Wheel steps ignore the knob's size and gearing: three notches (delta 3) add 0.03, or 0.003
  // with Shift or Control.
  mNormValue += delta * (FineAdjustment(pMod) ? 0.001 : 0.01);
  SetDirty(true);
}

IKnobMultiControl::IKnobMultiControl(IPluginBase* pPlug, int x, int y, int paramIdx,
                                     IBitmap* pBitmap, EDirection direction, double gearing)
    : IKnobControl(pPlug, FrameRect(x, y, pBitmap), paramIdx, direction, gearing),
      mStrip(pBitmap ? *pBitmap : IBitmap()) {}

bool IKnobMultiControl::Draw(IGraphics* pGraphics) {
  const int state = FrameStateForValue(mStrip.N, mNormValue);
  return pGraphics->DrawBitmap(&mStrip, &mDrawArea, state, &mBlendSetting);
}

IKnobLineControl::IKnobLineControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
                                   const IColor* pColor, double innerRadius, double outerRadius,
                                   double minAngle, double maxAngle, EDirection direction,
                                   double gearing)
    : IKnobControl(pPlug, rect, paramIdx, direction, gearing),
      mColor(pColor ? *pColor : COLOR_BLACK), mMinAngle(static_cast<float>(minAngle)),
      mMaxAngle(static_cast<float>(maxAngle)), mInnerRadius(static_cast<float>(innerRadius)),
      mOuterRadius(static_cast<float>(outerRadius)) {
  if (mOuterRadius == 0.0f) {
    // A zero outer radius becomes half the passed rectangle's width, so at angle ±π/2 the line
    // reaches the right or left edge.
    mOuterRadius = 0.5f * static_cast<float>(rect.W());
  }
  mBlendSetting = IChannelBlend(IChannelBlend::kBlendOverwrite);
}

bool IKnobLineControl::Draw(IGraphics* pGraphics) {
  const float cx = mDrawArea.MW();
  const float cy = mDrawArea.MH();
  const float v = static_cast<float>(mNormValue);
  const float angle = mMinAngle + v * (mMaxAngle - mMinAngle);
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  // Angle 0 points up and positive angles turn clockwise because y grows downwards: with the
  // default range, value 0.5 gives angle 0, so sin 0 and cos 1 put both ends straight above the
  // centre.
  return pGraphics->DrawLine(&mColor, cx + mInnerRadius * s, cy - mInnerRadius * c,
                             cx + mOuterRadius * s, cy - mOuterRadius * c, &mBlendSetting, true);
}

IKnobRotaterControl::IKnobRotaterControl(IPluginBase* pPlug, int x, int y, int paramIdx,
                                         IBitmap* pBitmap, double minAngle, double maxAngle,
                                         int yOffsetZeroDeg, EDirection direction, double gearing)
    : IKnobControl(pPlug, ImageRect(x, y, pBitmap), paramIdx, direction, gearing),
      mBitmap(pBitmap ? *pBitmap : IBitmap()), mMinAngle(minAngle), mMaxAngle(maxAngle),
      mYOffset(yOffsetZeroDeg) {}

bool IKnobRotaterControl::Draw(IGraphics* pGraphics) {
  // Integer centre, half-pixels rounded down: L 10 and R 41 give x 25.
  const int cx = (mDrawArea.L + mDrawArea.R) / 2;
  const int cy = (mDrawArea.T + mDrawArea.B) / 2;
  const double angle = mMinAngle + mNormValue * (mMaxAngle - mMinAngle);
  return pGraphics->DrawRotatedBitmap(&mBitmap, cx, cy, angle, mYOffset, &mBlendSetting);
}

IKnobRotatingMaskControl::IKnobRotatingMaskControl(IPluginBase* pPlug, int x, int y, int paramIdx,
                                                   IBitmap* pBase, IBitmap* pMask, IBitmap* pTop,
                                                   double minAngle, double maxAngle,
                                                   EDirection direction, double gearing)
    : IKnobControl(pPlug, ImageRect(x, y, pBase), paramIdx, direction, gearing),
      mBase(pBase ? *pBase : IBitmap()), mMask(pMask ? *pMask : IBitmap()),
      mTop(pTop ? *pTop : IBitmap()), mMinAngle(minAngle), mMaxAngle(maxAngle) {}

bool IKnobRotatingMaskControl::Draw(IGraphics* pGraphics) {
  // Unlike the rotater, this passes the draw area's top-left corner rather than a centre.
  const double angle = mMinAngle + mNormValue * (mMaxAngle - mMinAngle);
  return pGraphics->DrawRotatedMask(&mBase, &mMask, &mTop, mDrawArea.L, mDrawArea.T, angle,
                                    &mBlendSetting);
}
