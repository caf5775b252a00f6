/*
 * Sets a switch's normalised value from a click: stepping through a frame strip, picking the part
 * or button under the pointer, toggling at 0.5, or resetting on release. Every handler ends with
 * SetDirty(true); radio buttons and the overlay derive what they draw from the value here.
 */
#include "ISwitchControls.h"

#include "IGraphics.h"

#include <algorithm>

void ISwitchControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  // Each click moves one frame: with 3 frames the value goes 0, 0.5, 1, then 1.5 passes 1.001 and
  // wraps to 0. The slack keeps a last step that rounding leaves a hair above 1 from wrapping
  // before the last frame shows. Under two frames the step is 1, toggling 0 and 1.
  mNormValue += mStrip.N >= 2 ? 1.0 / (mStrip.N - 1) : 1.0;
  if (mNormValue > 1.001) {
    mNormValue = 0.0;
  }
  SetDirty(true);
}

void ISwitchPopUpControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  PromptUserInput();
  SetDirty(true);
}

ISwitchFramesControl::ISwitchFramesControl(IPluginBase* pPlug, int x, int y, int paramIdx,
                                           IBitmap* pBitmap, bool imagesAreHorizontal,
                                           IChannelBlend::EBlendMethod blendMethod)
    : ISwitchControl(pPlug, x, y, paramIdx, pBitmap, blendMethod) {
  mNoValuePrompt = false;
  const int n = mStrip.N;
  const bool horizontal = imagesAreHorizontal;
  const int start = horizontal ? mDrawArea.L : mDrawArea.T;
  // The draw area is cut into n equal bands along the frames' axis, each start truncated: 90
  // pixels and 3 frames give bands 30 deep at offsets 0, 30 and 60.
  const float part = static_cast<float>(horizontal ? mDrawArea.W() : mDrawArea.H()) / n;
  for (int i = 0; i < n; ++i) {
    const int lo = start + static_cast<int>(static_cast<float>(i) * part);
    const int hi = static_cast<int>(static_cast<float>(lo) + part);
    mParts.push_back(horizontal ? IRECT(lo, mDrawArea.T, hi, mDrawArea.B)
                                : IRECT(mDrawArea.L, lo, mDrawArea.R, hi));
  }
}

void ISwitchFramesControl::OnMouseDown(int x, int y, IMouseMod* /*pMod*/) {
  const int n = static_cast<int>(mParts.size());
  for (int i = 0; i < n; ++i) {
    if (mParts[static_cast<size_t>(i)].Contains(x, y)) {
      // A click in the second of three parts gives 0.5; a click outside every part keeps the
      // value.
      mNormValue = n >= 2 ? static_cast<double>(i) / (n - 1) : 0.0;
      break;
    }
  }
  SetDirty(true);
}

IInvisibleSwitchControl::IInvisibleSwitchControl(IPluginBase* pPlug, const IRECT& rect,
                                                 int paramIdx)
    : IControl(pPlug, rect, paramIdx, IChannelBlend::kBlendOverwrite) {}

void IInvisibleSwitchControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  mNormValue = mNormValue < 0.5 ? 1.0 : 0.0;
  SetDirty(true);
}

IRadioButtonsControl::IRadioButtonsControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
                                           int nButtons, IBitmap* pBitmap, EDirection direction,
                                           bool reverse)
    : IControl(pPlug, rect, paramIdx), mBitmap(pBitmap ? *pBitmap : IBitmap()) {
  const int n = std::max(nButtons, 1);
  const int bw = mBitmap.FrameWidth();
  const int bh = mBitmap.FrameHeight();
  const bool horizontal = direction == kDragHorizontal;
  const int size = horizontal ? bw : bh;
  const int extent = horizontal ? rect.W() : rect.H();
  // The space left over is shared equally between the buttons, so the first sits at the start and
  // the last at the end: 3 buttons 20 tall in 100 pixels get gaps of 20, at offsets 0, 40 and 80,
  // counted from the far end when reversed.
  const int gap = n >= 2 ? (extent - n * size) / (n - 1) : 0;
  for (int i = 0; i < n; ++i) {
    const int step = i * (size + gap);
    if (horizontal) {
      const int x = reverse ? rect.R - size - step : rect.L + step;
      mButtons.emplace_back(x, rect.T, x + bw, rect.T + bh);
    } else {
      const int y = reverse ? rect.B - size - step : rect.T + step;
      mButtons.emplace_back(rect.L, y, rect.L + bw, y + bh);
    }
  }
}

int IRadioButtonsControl::ActiveButton() const {
  const int n = static_cast<int>(mButtons.size());
  // Rounds (n - 1) × value to the nearest button: with 3 buttons, 0.7 gives 1.9, button 1, and 0.8
  // gives 2.1, button 2. NaN or anything under 1 means button 0; the 1e9 cap keeps the cast in int
  // range.
  const double scaled = (n - 1) * mNormValue + 0.5;
  if (!(scaled >= 1.0)) {
    return 0;
  }
  return std::min(static_cast<int>(std::min(scaled, 1e9)), n - 1);
}

void IRadioButtonsControl::OnMouseDown(int x, int y, IMouseMod* pMod) {
  // A right click prompts for a value instead of picking a button.
  if (pMod && pMod->R) {
    PromptUserInput();
  } else {
    const int n = static_cast<int>(mButtons.size());
    for (int i = 0; i < n; ++i) {
      if (mButtons[static_cast<size_t>(i)].Contains(x, y)) {
        mNormValue = n >= 2 ? static_cast<double>(i) / (n - 1) : 0.0;
        break;
      }
    }
  }
  SetDirty(true);
}

bool IRadioButtonsControl::Draw(IGraphics* pGraphics) {
  const int active = ActiveButton();
  for (size_t i = 0; i < mButtons.size(); ++i) {
    const int state = static_cast<int>(i) == active ? 2 : 1;
    pGraphics->DrawBitmap(&mBitmap, &mButtons[i], state, &mBlendSetting);
  }
  return true;
}

void IContactControl::OnMouseUp(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  // Releasing the mouse always returns the value to 0.
  mNormValue = 0.0;
  SetDirty(true);
}

bool IBitmapOverlayControl::Draw(IGraphics* pGraphics) {
  // Below 0.5 nothing is drawn and the hit area becomes the target area; from 0.5 up the bitmap is
  // drawn and the hit area is the draw area.
  if (mNormValue < 0.5) {
    mHitArea = mTargetArea;
    return true;
  }
  mHitArea = mDrawArea;
  return IBitmapControl::Draw(pGraphics);
}
