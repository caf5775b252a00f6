/*
 * Implements the base control's value handling. Values from the plug-in and from the user go to
 * mNormValue and then through SetDirty. SetDirty clamps the value to the limits and marks the
 * control for painting. When asked, it also pushes the value to the bound parameter and refreshes
 * the caption controls. mPaintAgain carries one more paint through SetClean.
 */
#include "IControl.h"

#include "IGraphics.h"
#include "IPluginBase.h"
#include "ITextControl.h"

#include <string>

IControl::IControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
                   IChannelBlend::EBlendMethod blendMethod)
    : mOwnerPlug(pPlug), mDrawArea(rect), mHitArea(rect), mBoundParam(paramIdx),
      mBlendSetting(blendMethod) {}

void IControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* pMod) {
  if (pMod && pMod->R) {
    PromptUserInput();
  }
}

void IControl::OnMouseDblClick(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  // Only once a reset value has been recorded; passing true pushes it to the bound parameter like
  // user input.
  if (mResetValue >= 0.0) {
    mNormValue = mResetValue;
    SetDirty(true);
  }
}

void IControl::SetValueFromPlug(double value) {
  // While mResetValue is negative, the first plug-in value is recorded as the reset value a
  // double-click restores; mNormValue then already equals value, so the check below sees no change
  // and nothing is repainted for it.
  if (mResetValue < 0.0) {
    mResetValue = value;
    mNormValue = value;
  }
  if (mNormValue != value) {
    mNormValue = value;
    // False: a value that came from the plug-in is not sent back to it.
    SetDirty(false);
    mPaintAgain = true;
  }
}

void IControl::SetValueFromUserInput(double value) {
  if (mNormValue != value) {
    mNormValue = value;
    SetDirty(true);
    mPaintAgain = true;
  }
}

void IControl::Hide(bool hide) {
  mHidden = hide;
  mPaintAgain = true;
  SetDirty(false);
}

void IControl::GrayOut(bool gray) {
  mGreyedOut = gray;
  // The weight lives in mBlendSetting, so every drawing call using this blend draws a greyed
  // control at GREYED_ALPHA.
  mBlendSetting.mWeight = gray ? GREYED_ALPHA : 1.0f;
  SetDirty(false);
}

void IControl::SetDirty(bool pushParamToPlug) {
  // "Not below the low limit" also catches a value that is not a number.
  if (!(mNormValue >= mLowLimit)) {
    mNormValue = mLowLimit;
  } else if (mNormValue > mHighLimit) {
    mNormValue = mHighLimit;
  }
  mNeedsPaint = true;
  if (!pushParamToPlug || !mOwnerPlug || mBoundParam < 0) {
    return;
  }
  mOwnerPlug->SetParameterFromGUI(mBoundParam, mNormValue);
  // The captions are read from the parameter after the push; a display of 3.5 with label dB, for
  // instance, sets the value caption to "3.5 dB".
  const IParam* pParam = mOwnerPlug->GetParam(mBoundParam);
  if (!pParam) {
    return;
  }
  if (mValueCaption) {
    char display[MAX_PARAM_DISPLAY_LEN];
    pParam->GetDisplayForHost(display, true);
    std::string caption = display;
    caption += ' ';
    caption += pParam->GetLabelForHost();
    mValueCaption->SetTextFromPlug(caption.c_str());
  }
  if (mNameCaption) {
    mNameCaption->SetTextFromPlug(pParam->GetNameForHost());
  }
}

void IControl::SetClean() {
  // A change that set mPaintAgain survives one SetClean, so the control is painted once more.
  mNeedsPaint = mPaintAgain;
  mPaintAgain = false;
}

void IControl::SetAuxParamValueFromPlug(int auxParamIdx, double value) {
  AuxBinding* pBinding = GetAuxParam(auxParamIdx);
  if (pBinding && pBinding->mValue != value) {
    pBinding->mValue = value;
    SetDirty(false);
    mPaintAgain = true;
  }
}

void IControl::PromptUserInput() {
  if (mBoundParam < 0 || mNoValuePrompt || !mGraphics || !mOwnerPlug) {
    return;
  }
  IParam* pParam = mOwnerPlug->GetParam(mBoundParam);
  if (!pParam) {
    return;
  }
  if (pParam->GetNDisplayTexts()) {
    IRECT menuArea = mDrawArea;
    mGraphics->PromptUserInput(this, pParam, &menuArea);
  } else {
    // Without display texts: a VALUE_ENTRY_W by VALUE_ENTRY_H entry box centred on the draw area.
    const int cx = static_cast<int>(mDrawArea.MW());
    const int cy = static_cast<int>(mDrawArea.MH());
    IRECT entry(cx - VALUE_ENTRY_W / 2, cy - VALUE_ENTRY_H / 2, cx + VALUE_ENTRY_W / 2,
                cy + VALUE_ENTRY_H / 2);
    mGraphics->PromptUserInput(this, pParam, &entry);
  }
  mPaintAgain = true;
}

void IControl::PromptUserInput(IRECT* pTextRect) {
  if (mBoundParam < 0 || mNoValuePrompt || !mGraphics || !mOwnerPlug) {
    return;
  }
  if (IParam* pParam = mOwnerPlug->GetParam(mBoundParam)) {
    mGraphics->PromptUserInput(this, pParam, pTextRect);
    mPaintAgain = true;
  }
}

void IControl::AddAuxParam(int paramIdx) {
  mExtraBindings.push_back({-1.0, paramIdx});
}

IControl::AuxBinding* IControl::GetAuxParam(int idx) {
  // Out-of-range indexes give null, which SetAuxParamValueFromPlug then ignores.
  if (idx < 0 || idx >= NAuxParams()) {
    return nullptr;
  }
  return &mExtraBindings[static_cast<size_t>(idx)];
}

int IControl::AuxParamIdx(int paramIdx) const {
  for (int i = 0; i < NAuxParams(); ++i) {
    if (mExtraBindings[static_cast<size_t>(i)].mParamIdx == paramIdx) {
      return i;
    }
  }
  return -1;
}

void IControl::SetAllAuxParamsFromGUI() {
  if (!mOwnerPlug) {
    return;
  }
  for (const AuxBinding& binding : mExtraBindings) {
    mOwnerPlug->SetParameterFromGUI(binding.mParamIdx, binding.mValue);
  }
}
