/*
 * Fills the control's draw area with its colour, blended by its blend setting.
 */
#include "IPanelControl.h"

#include "IGraphics.h"

bool IPanelControl::Draw(IGraphics* pGraphics) {
  return pGraphics->FillIRect(&mColor, &mDrawArea, &mBlendSetting);
}
