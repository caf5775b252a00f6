// Knobs: controls that a vertical (or horizontal) drag and the wheel turn.
//
// IKnobControl turns; the others draw it as a strip of frames, a line, a
// turned image or a turned mask. A drag over the knob's whole height (width
// for horizontal knobs) changes the value by 1 / gearing, a tenth of that with
// Shift or Control held; moving up or right raises it. A wheel step changes
// it by 0.01 (0.001 with Shift or Control). Every change is clamped and sent
// to the plug-in; the editor brackets it with the host's gesture.
#pragma once

#include "IBitmap.h"
#include "IColor.h"
#include "IControl.h"

#include <numbers>

inline constexpr double DEFAULT_GEARING = 4.0;

class IKnobControl : public IControl {
public:
  // A gearing of 0 (or not a number) would divide by zero: it counts as 1.
  IKnobControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
               EDirection direction = kDragVertical, double gearing = DEFAULT_GEARING);

  // A knob of no height (width, for horizontal knobs) does not turn.
  void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* pMod) override;
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int delta) override;
  bool Draw(IGraphics* /*pGraphics*/) override { return true; }

  void SetGearing(double gearing);
  double GetGearing() const { return mDragScale; }
  EDirection GetDirection() const { return mDragAxis; }

protected:
  EDirection mDragAxis;
  double mDragScale;
};

// A strip of knob images, one frame per position (the effect's knobs).
class IKnobMultiControl : public IKnobControl {
public:
  IKnobMultiControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                    EDirection direction = kDragVertical, double gearing = DEFAULT_GEARING);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IBitmap mStrip;
};

// A line from the centre: at angle min + value (max - min) (radians, 0 up,
// clockwise), from the inner to the outer radius (0: half the width).
class IKnobLineControl : public IKnobControl {
public:
  IKnobLineControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx, const IColor* pColor,
                   double innerRadius = 0.0, double outerRadius = 0.0,
                   double minAngle = -0.75 * std::numbers::pi,
                   double maxAngle = 0.75 * std::numbers::pi, EDirection direction = kDragVertical,
                   double gearing = DEFAULT_GEARING);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IColor mColor;
  float mMinAngle, mMaxAngle, mInnerRadius, mOuterRadius;
};

// An image turned about its centre (moved down by yOffsetZeroDeg) by
// min + value (max - min) radians.
class IKnobRotaterControl : public IKnobControl {
public:
  IKnobRotaterControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                      double minAngle = -0.75 * std::numbers::pi,
                      double maxAngle = 0.75 * std::numbers::pi, int yOffsetZeroDeg = 0,
                      EDirection direction = kDragVertical, double gearing = DEFAULT_GEARING);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IBitmap mBitmap;
  double mMinAngle, mMaxAngle;
  int mYOffset;
};

// A base image whose alpha is a turned mask, under a turned top image; angles
// in degrees.
class IKnobRotatingMaskControl : public IKnobControl {
public:
  IKnobRotatingMaskControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBase,
                           IBitmap* pMask, IBitmap* pTop, double minAngle = -135.0,
                           double maxAngle = 135.0, EDirection direction = kDragVertical,
                           double gearing = DEFAULT_GEARING);
  bool Draw(IGraphics* pGraphics) override;

protected:
  IBitmap mBase, mMask, mTop;
  double mMinAngle, mMaxAngle;
};
