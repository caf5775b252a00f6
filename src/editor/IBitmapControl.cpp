/*
 * Places an image-strip control at a point, sized to one frame, and draws the frame that its
 * normalized value selects.
 */
#include "IBitmapControl.h"

#include "IGraphics.h"

IRECT FrameRect(int x, int y, const IBitmap* pBitmap) {
  if (!pBitmap) {
    // No image gives an empty rectangle at the point.
    return IRECT(x, y, x, y);
  }
  return IRECT(x, y, x + pBitmap->FrameWidth(), y + pBitmap->FrameHeight());
}

IBitmapControl::IBitmapControl(IPluginBase* pPlug, int x, int y, int paramIdx, IBitmap* pBitmap,
                               IChannelBlend::EBlendMethod blendMethod)
    : IControl(pPlug, FrameRect(x, y, pBitmap), paramIdx, blendMethod),
      mStrip(pBitmap ? *pBitmap : IBitmap()) {}

bool IBitmapControl::Draw(IGraphics* pGraphics) {
  const int state = FrameStateForValue(mStrip.N, mNormValue);
  return pGraphics->DrawBitmap(&mStrip, &mDrawArea, state, &mBlendSetting);
}
