// IPanelControl: a rectangle filled with one colour.
#pragma once

#include "IColor.h"
#include "IControl.h"

class IPanelControl : public IControl {
public:
  // A null colour fills with transparent black.
  IPanelControl(IPluginBase* pPlug, const IRECT& rect, const IColor* pColor)
      : IControl(pPlug, rect), mColor(pColor ? *pColor : COLOR_TRANSPARENT) {}
  bool Draw(IGraphics* pGraphics) override;

private:
  IColor mColor;
};
