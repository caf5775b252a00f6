// IControl: one element of the editor, a rectangle that draws itself into the
// editor's bitmap and reacts to the mouse, usually bound to one parameter of
// the plug-in through a normalized value 0..1.
//
// Value protocol: the plug-in pushes values with SetValueFromPlug (never sent
// back); the user's changes go through SetDirty(true), which clamps the value
// and hands it to the plug-in's SetParameterFromGUI (which tells the host).
// Drawing state: the value operations mark the control dirty and ask for a
// second paint; the drawing pass cleans it, so a change made from the plug-in
// is drawn on two consecutive passes.
//
// Ownership: the editor owns its controls (IGraphics::AttachControl). Threads:
// the user-interface thread only.
#pragma once

#include "IChannelBlend.h"
#include "IMouseMod.h"
#include "IRECT.h"
#include "IText.h"

#include <string>
#include <vector>

class IGraphics;
class IPluginBase;
class ITextControl;

// Which way a drag moves a knob or a fader, and how radio buttons are laid out.
enum EDirection { kDragVertical = 0, kDragHorizontal = 1 };

// The text entry opened for a control without display texts.
inline constexpr int VALUE_ENTRY_W = 40;
inline constexpr int VALUE_ENTRY_H = 16;

class IControl {
public:
  // A further parameter a control follows besides its own.
  struct AuxBinding {
    double mValue = -1.0; // set by the plug-in's next push
    int mParamIdx = -1;
  };

  IControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx = -1,
           IChannelBlend::EBlendMethod blendMethod = IChannelBlend::kBlendPlain);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Events (editor coordinates) ----

  // Default: the value prompt when the right button is flagged.
  virtual void OnMouseDown(int x, int y, IMouseMod* pMod);
  virtual void OnMouseUp(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {}
  virtual void OnMouseDrag(int /*x*/, int /*y*/, int /*dX*/, int /*dY*/, IMouseMod* /*pMod*/) {}
  // Default: back to the reset value, when there is one.
  virtual void OnMouseDblClick(int x, int y, IMouseMod* pMod);
  virtual void OnMouseWheel(int /*x*/, int /*y*/, IMouseMod* /*pMod*/, int /*delta*/) {}
  virtual bool OnKeyDown(int /*x*/, int /*y*/, int /*key*/) { return false; }
  virtual void OnMouseOver(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {}
  virtual void OnMouseOut() {}

  // ---- Drawing and values ----

  virtual bool Draw(IGraphics* pGraphics) = 0;
  // The plug-in's value: the first one ever is also the double-click reset
  // value. Marks the control dirty only when the value changes; never pushes.
  virtual void SetValueFromPlug(double value);
  // A value from a prompt, a menu or the editor: pushed to the plug-in when it
  // differs.
  virtual void SetValueFromUserInput(double value);
  // A committed text entry opened without a parameter.
  virtual void TextFromTextEntry(const char* /*txt*/) {}
  virtual void Hide(bool hide);
  virtual void GrayOut(bool gray);
  virtual bool IsHit(int x, int y) { return mHitArea.Contains(x, y); }
  // Clamps the value to the clamp range and marks the control dirty; with push
  // set, hands it to the plug-in and updates the captions shown beside it.
  virtual void SetDirty(bool pushParamToPlug = true);
  virtual void SetClean();
  virtual bool IsDirty() { return mNeedsPaint; }
  virtual void OnGUIIdle() {}
  virtual void SetAuxParamValueFromPlug(int auxParamIdx, double value);

  // ---- Prompts and bindings ----

  // The editor's value prompt for the bound parameter: a menu over the control
  // for parameters with display texts, else a text entry centred on it.
  // Nothing when unbound, when the prompt is disabled or without an editor.
  void PromptUserInput();
  void PromptUserInput(IRECT* pTextRect);
  void AddAuxParam(int paramIdx);
  AuxBinding* GetAuxParam(int idx);
  int AuxParamIdx(int paramIdx) const; // position of the first binding, or -1
  int NAuxParams() const { return static_cast<int>(mExtraBindings.size()); }
  void SetAllAuxParamsFromGUI();

  // ---- Fields ----

  // Set by IGraphics when the control is attached.
  void SetGraphics(IGraphics* pGraphics) { mGraphics = pGraphics; }
  IGraphics* GetGraphics() const { return mGraphics; }
  IPluginBase* GetPlug() const { return mOwnerPlug; }
  int ParamIdx() const { return mBoundParam; }
  void SetParamIdx(int paramIdx) { mBoundParam = paramIdx; }
  const IRECT& GetRECT() const { return mDrawArea; }
  const IRECT& GetTargetRECT() const { return mHitArea; }
  void SetTargetArea(const IRECT& rect) { mHitArea = rect; }
  IText* GetText() { return &mTextStyle; }
  void SetText(const IText& text) { mTextStyle = text; }
  int GetTextEntryLength() const { return mEntryMaxChars; }
  void SetTextEntryLength(int len) { mEntryMaxChars = len; }
  double GetValue() const { return mNormValue; }
  void SetValue(double value) { mNormValue = value; }
  double GetDefaultValue() const { return mResetValue; }
  void SetDefaultValue(double value) { mResetValue = value; }
  void Clamp(double lo, double hi) {
    mLowLimit = lo;
    mHighLimit = hi;
  }
  void GetClamp(double* pLo, double* pHi) const {
    *pLo = mLowLimit;
    *pHi = mHighLimit;
  }
  bool IsHidden() const { return mHidden; }
  bool IsGrayed() const { return mGreyedOut; }
  const IChannelBlend& GetBlend() const { return mBlendSetting; }
  void SetBlend(const IChannelBlend& blend) { mBlendSetting = blend; }
  void SetPromptEnabled(bool enabled) { mNoValuePrompt = !enabled; }
  bool IsPromptEnabled() const { return !mNoValuePrompt; }
  void SetMouseDblAsSingleClick(bool single) { mDoubleAsSingle = single; }
  bool MouseDblAsSingleClick() const { return mDoubleAsSingle; }
  void SetMOWhenGrayed(bool allow) { mHoverWhenGreyed = allow; }
  bool GetMOWhenGrayed() const { return mHoverWhenGreyed; }
  const char* GetTooltip() const { return mTooltipText.c_str(); }
  void SetTooltip(const char* text) { mTooltipText = text ? text : ""; }
  void SetValDisplayControl(ITextControl* pValueCaption) { mValueCaption = pValueCaption; }
  void SetNameDisplayControl(ITextControl* pNameCaption) { mNameCaption = pNameCaption; }
  bool NeedsSecondPaint() const { return mPaintAgain; } // for tests

protected:
  int mEntryMaxChars = 7;
  IText mTextStyle;
  IPluginBase* mOwnerPlug;
  IGraphics* mGraphics = nullptr;
  IRECT mDrawArea;
  IRECT mHitArea;
  int mBoundParam;
  std::vector<AuxBinding> mExtraBindings;
  double mNormValue = 0.0;
  double mResetValue = -1.0; // below 0: not known yet
  double mLowLimit = 0.0;
  double mHighLimit = 1.0;
  bool mNeedsPaint = true;
  bool mHidden = false;
  bool mGreyedOut = false;
  bool mPaintAgain = false;
  bool mNoValuePrompt = true;
  bool mDoubleAsSingle = false;
  bool mHoverWhenGreyed = false;
  IChannelBlend mBlendSetting;
  ITextControl* mValueCaption = nullptr;
  ITextControl* mNameCaption = nullptr;
  std::string mTooltipText;
};
