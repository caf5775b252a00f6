// IBitmapControl: one frame of an image strip, chosen by the value (the
// editor's background is one, unbound and overwriting).
#pragma once

#include "IBitmap.h"
#include "IControl.h"

class IBitmapControl : public IControl {
public:
  // At (x, y), one frame of the image in size.
  IBitmapControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendPlain);
  // Unbound: frame 1.
  IBitmapControl(IPluginBase* pPlug, int x, int y, IBitmap* pBitmap,
                 IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendPlain)
      : IBitmapControl(pPlug, x, y, -1, pBitmap, blendMethod) {}

  // The frame the value shows (FrameStateForValue), clipped to the region
  // being repainted.
  bool Draw(IGraphics* pGraphics) override;

  const IBitmap& GetBitmap() const { return mStrip; }

protected:
  IBitmap mStrip;
};

// The rectangle of one frame of the image at (x, y).
IRECT FrameRect(int x, int y, const IBitmap* pBitmap);
