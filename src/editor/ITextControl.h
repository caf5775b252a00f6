// Text controls: a fixed caption (ITextControl, the effect's version
// caption), a parameter's value as text (ICaptionControl) and text drawn
// from a bitmap font strip (IBitmapTextControl).
#pragma once

#include "IBitmap.h"
#include "IControl.h"

#include <string>

class ITextControl : public IControl {
public:
  // Unbound; the style is copied (null: the default style).
  ITextControl(IPluginBase* pPlug, const IRECT& rect, const IText* pText, const char* str = "");

  // Takes the text when it differs (marking the control dirty); a null text
  // changes nothing.
  void SetTextFromPlug(const char* str);
  const char* GetTextForPlug() const { return mCaptionText.c_str(); }
  // The text from the rectangle's top, aligned by the style; nothing when empty.
  bool Draw(IGraphics* pGraphics) override;

protected:
  std::string mCaptionText;
};

// The bound parameter's display text, and its unit label after a space when
// showParamLabel. A click (left or right) or a double click prompts for a
// value when the prompt is enabled (SetPromptEnabled).
class ICaptionControl : public ITextControl {
public:
  ICaptionControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx, const IText* pText,
                  bool showParamLabel = true);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  void OnMouseDblClick(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;

private:
  bool mShowParamLabel;
};

// Text from a font strip of one frame per character (DrawBitmapedText).
class IBitmapTextControl : public ITextControl {
public:
  IBitmapTextControl(IPluginBase* pPlug, const IRECT& rect, IBitmap* pFontStrip,
                     const char* str = "", const IText* pText = nullptr, int charWidth = 6,
                     int charHeight = 12, int charOffset = 0, bool multiline = false,
                     bool vCenter = true);
  bool Draw(IGraphics* pGraphics) override;

private:
  IBitmap mTextBitmap;
  int mCharWidth, mCharHeight, mCharOffset;
  bool mMultiLine, mVCentre;
};
