/*
 * Holds a caption string and draws it in a copied text style. The caption control rebuilds that
 * string from its bound parameter on every draw, then uses the base Draw. The bitmap variant draws
 * the same string from a font strip instead of a font. SetTextFromPlug, both Draw overrides and
 * GetTextForPlug all read or write the one mCaptionText.
 */
#include "ITextControl.h"

#include "IBitmapMonoText.h"
#include "IGraphics.h"
#include "IPluginBase.h"

ITextControl::ITextControl(IPluginBase* pPlug, const IRECT& rect, const IText* pText,
                           const char* str)
    : IControl(pPlug, rect), mCaptionText(str ? str : "") {
  if (pText) {
    mTextStyle = *pText;
  }
}

void ITextControl::SetTextFromPlug(const char* str) {
  // A null or equal text returns before SetDirty, so pushing the same value again causes no
  // redraw.
  if (!str || mCaptionText == str) {
    return;
  }
  SetDirty(false);
  mCaptionText = str;
}

bool ITextControl::Draw(IGraphics* pGraphics) {
  if (mCaptionText.empty()) {
    return true;
  }
  return pGraphics->DrawIText(&mTextStyle, mCaptionText.c_str(), &mDrawArea);
}

ICaptionControl::ICaptionControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
                                 const IText* pText, bool showParamLabel)
    : ITextControl(pPlug, rect, pText), mShowParamLabel(showParamLabel) {
  // The base constructor leaves the control unbound, so the parameter index is bound here.
  mBoundParam = paramIdx;
}

void ICaptionControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* pMod) {
  // A null pMod, or a click with neither the left nor the right flag set, prompts nothing.
  if (pMod && (pMod->L || pMod->R)) {
    PromptUserInput();
  }
}

void ICaptionControl::OnMouseDblClick(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  PromptUserInput();
}

bool ICaptionControl::Draw(IGraphics* pGraphics) {
  // The text is rebuilt from the parameter on every draw, replacing whatever SetTextFromPlug
  // stored. With no plug-in or no such parameter, the last text stays and is drawn as it is.
  const IParam* pParam = mOwnerPlug ? mOwnerPlug->GetParam(mBoundParam) : nullptr;
  if (pParam) {
    char display[MAX_PARAM_DISPLAY_LEN];
    pParam->GetDisplayForHost(display, true);
    mCaptionText = display;
    if (mShowParamLabel) {
      mCaptionText += ' ';
      mCaptionText += pParam->GetLabelForHost();
    }
  }
  return ITextControl::Draw(pGraphics);
}

IBitmapTextControl::IBitmapTextControl(IPluginBase* pPlug, const IRECT& rect, IBitmap* pFontStrip,
                                       const char* str, const IText* pText, int charWidth,
                                       int charHeight, int charOffset, bool multiline, bool vCenter)
    : ITextControl(pPlug, rect, pText, str), mTextBitmap(pFontStrip ? *pFontStrip : IBitmap()),
      mCharWidth(charWidth), mCharHeight(charHeight), mCharOffset(charOffset),
      mMultiLine(multiline), mVCentre(vCenter) {}

bool IBitmapTextControl::Draw(IGraphics* pGraphics) {
  if (!mCaptionText.empty()) {
    DrawBitmapedText(pGraphics, &mTextBitmap, &mDrawArea, &mTextStyle, &mBlendSetting,
                     mCaptionText.c_str(), mVCentre, mMultiLine, mCharWidth, mCharHeight,
                     mCharOffset);
  }
  return true;
}
