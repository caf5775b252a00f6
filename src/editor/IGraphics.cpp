// IGraphics: construction, controls, parameter binding, prompts, events and
// the drawing pass. Drawing operations are in IGraphicsDrawing.cpp, images in
// IGraphicsBitmaps.cpp, text in IGraphicsText.cpp.
#include "IGraphics.h"

#include "IBitmapControl.h"
#include "IPanelControl.h"
#include "IPluginBase.h"
#include "IPopupMenu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// Brackets one change the user makes outside a drag (a wheel step, a
// double-click, a committed prompt) with the host's gesture notifications,
// unless a gesture for that parameter is already open. While it lasts, the
// scope's gesture is the open one: a change nested in it (a double-click that
// opens a menu) must not begin the same gesture a second time.
class GestureScope {
public:
  // Opens a gesture only for a plug-in parameter that is not already the open one, and remembers
  // the gesture it displaces. Example: a double-click scope for parameter 3 opens gesture 3; a
  // menu choice inside it for parameter 3 opens nothing.
  GestureScope(IGraphics* pGraphics, int paramIdx) : mGraphics(pGraphics) {
    if (paramIdx != pGraphics->mGestureParam && pGraphics->IsPluginParam(paramIdx)) {
      mParamIdx = paramIdx;
      mOuterParamIdx = pGraphics->mGestureParam;
      pGraphics->mOwnerPlug->BeginInformHostOfParamChange(paramIdx);
      pGraphics->mGestureParam = paramIdx;
    }
  }
  // Restores the displaced parameter as the open gesture before telling the host this one ended.
  ~GestureScope() {
    // Something inside the scope may have ended the gesture already.
    if (mParamIdx >= 0 && mGraphics->mGestureParam == mParamIdx) {
      mGraphics->mGestureParam = mOuterParamIdx;
      mGraphics->mOwnerPlug->EndInformHostOfParamChange(mParamIdx);
    }
  }
  GestureScope(const GestureScope&) = delete;
  GestureScope& operator=(const GestureScope&) = delete;

private:
  IGraphics* mGraphics;
  int mParamIdx = -1;
  int mOuterParamIdx = -1;
};

IGraphics::IGraphics(IPluginBase* pPlug, int w, int h, int refreshFPS)
    : mOwnerPlug(pPlug), mEditorWidth(w), mEditorHeight(h),
      mFrameRate(refreshFPS > 0 ? refreshFPS : FALLBACK_FRAME_RATE) {}

IGraphics::~IGraphics() {
  mKeyFallback.reset();
  mControls.Empty(true);
}

void IGraphics::PrepDraw() {
  mScreenBitmap = std::make_unique<Raster_SysBitmap>(mEditorWidth, mEditorHeight);
  mScratchBitmap = std::make_unique<Raster_MemBitmap>(0, 0, 4);
}

void IGraphics::CloseWindow() {
  EndGesture();
  ReleaseMouseCapture();
  CloseView();
}

// ---- Set-up ----

void IGraphics::AttachBackground(int id, const char* name) {
  // Inserting at 0 puts the background under every control, but shifts each existing control up
  // one index, so indices AttachControl returned earlier no longer match. A failed insert deletes
  // the control.
  IBitmap bg = LoadIBitmap(id, name, 1, false);
  auto* pBackground = new IBitmapControl(mOwnerPlug, 0, 0, -1, &bg, IChannelBlend::kBlendOverwrite);
  pBackground->SetGraphics(this);
  if (!mControls.Insert(0, pBackground)) {
    delete pBackground;
  }
}

void IGraphics::AttachPanelBackground(const IColor* pColor) {
  auto* pPanel = new IPanelControl(mOwnerPlug, IRECT(0, 0, mEditorWidth, mEditorHeight), pColor);
  pPanel->SetGraphics(this);
  if (!mControls.Insert(0, pPanel)) {
    delete pPanel;
  }
}

int IGraphics::AttachControl(IControl* pControl) {
  if (!pControl) {
    return -1;
  }
  // The editor is set before the add. A failed add deletes the control, so after -1 the caller
  // must not use its pointer.
  pControl->SetGraphics(this);
  if (!mControls.Add(pControl)) {
    delete pControl;
    return -1;
  }
  return mControls.GetSize() - 1;
}

void IGraphics::AttachKeyCatcher(IControl* pControl) {
  if (pControl) {
    pControl->SetGraphics(this);
  }
  mKeyFallback.reset(pControl);
}

// ---- Parameters ----

bool IGraphics::IsPluginParam(int paramIdx) {
  return paramIdx >= 0 && mOwnerPlug && mOwnerPlug->GetParam(paramIdx);
}

void IGraphics::SetParameterFromPlug(int paramIdx, double value, bool normalized) {
  // A plain value needs the parameter to normalize it; without the parameter the push is dropped.
  if (!normalized) {
    const IParam* pParam = mOwnerPlug ? mOwnerPlug->GetParam(paramIdx) : nullptr;
    if (!pParam) {
      return;
    }
    value = pParam->GetNormalized(value);
  }
  // Checked after normalizing, so a NaN or infinite result from GetNormalized is dropped too.
  if (!std::isfinite(value)) {
    return;
  }
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    if (pControl->ParamIdx() == paramIdx) {
      pControl->SetValueFromPlug(value);
    }
    // Checked separately from the main binding, so one control can take both calls for the same
    // parameter.
    const int auxIdx = pControl->AuxParamIdx(paramIdx);
    if (auxIdx >= 0) {
      pControl->SetAuxParamValueFromPlug(auxIdx, value);
    }
  }
}

void IGraphics::SetControlFromPlug(int controlIdx, double normalizedValue) {
  if (IControl* pControl = GetControl(controlIdx)) {
    pControl->SetValueFromPlug(normalizedValue);
  }
}

void IGraphics::SetParameterFromGUI(int paramIdx, double normalizedValue) {
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    if (pControl->ParamIdx() == paramIdx) {
      pControl->SetValueFromUserInput(normalizedValue);
    }
  }
}

void IGraphics::SetAllControlsDirty() {
  for (int i = 0; i < NControls(); ++i) {
    GetControl(i)->SetDirty(false);
  }
}

void IGraphics::ClampControl(int paramIdx, double lo, double hi, bool normalized) {
  // Plain limits are normalized one by one; lo and hi are stored as given, not reordered.
  if (!normalized) {
    const IParam* pParam = mOwnerPlug ? mOwnerPlug->GetParam(paramIdx) : nullptr;
    if (!pParam) {
      return;
    }
    lo = pParam->GetNormalized(lo);
    hi = pParam->GetNormalized(hi);
  }
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    if (pControl->ParamIdx() == paramIdx) {
      pControl->Clamp(lo, hi);
    }
  }
}

void IGraphics::HideControl(int paramIdx, bool hide) {
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    if (pControl->ParamIdx() == paramIdx) {
      pControl->Hide(hide);
    }
  }
}

void IGraphics::GrayOutControl(int paramIdx, bool gray) {
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    if (pControl->ParamIdx() == paramIdx) {
      pControl->GrayOut(gray);
    }
  }
}

void IGraphics::AssignParamNameToolTips() {
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    const IParam* pParam = mOwnerPlug ? mOwnerPlug->GetParam(pControl->ParamIdx()) : nullptr;
    if (pControl->ParamIdx() >= 0 && pParam) {
      pControl->SetTooltip(pParam->GetNameForHost());
    }
  }
}

// ---- Prompts ----

namespace {

// A number at the start of the text (after blanks and a '+'), read the same
// in every locale; nothing when the text does not start with a finite number.
bool ReadLeadingNumber(const char* txt, double* pValue) {
  // std::from_chars accepts neither leading blanks nor '+', so both are skipped here. Example: '
  // +3.5 dB' reads 3.5; 'dB' and the out-of-range '1e999' read nothing.
  while (*txt == ' ' || *txt == '\t') {
    ++txt;
  }
  if (*txt == '+') {
    ++txt;
  }
  const char* end = txt + std::strlen(txt);
  double value = 0.0;
  const auto [stop, ec] = std::from_chars(txt, end, value);
  if (ec != std::errc() || stop == txt || !std::isfinite(value)) {
    return false;
  }
  *pValue = value;
  return true;
}

} // namespace

void IGraphics::PromptUserInput(IControl* pControl, IParam* pParam, IRECT* pTextRect) {
  if (!pControl || !pParam || !pTextRect) {
    return;
  }
  const int nTexts = pParam->GetNDisplayTexts();
  const IParam::EParamType type = pParam->Type();
  // A boolean without display texts falls through to the text entry.
  if (type == IParam::kTypeEnum || (type == IParam::kTypeBool && nTexts > 0)) {
    char current[MAX_PARAM_DISPLAY_LEN];
    pParam->GetDisplayForHost(current, true);
    IPopupMenu menu;
    for (int i = 0; i < nTexts; ++i) {
      const char* text = pParam->GetDisplayTextAtIdx(i);
      if (IPopupMenuItem* pItem = menu.AddItem(text)) {
        // Every entry matching the current display text is ticked, duplicates included.
        pItem->SetChecked(std::strcmp(text, current) == 0);
      }
    }
    const IPopupMenu* pChosen = CreateIPopupMenu(&menu, pTextRect);
    // The entry's own value: display texts need not be numbered 0, 1, 2...
    int value = 0;
    // Only a result that is this menu, with a valid chosen item, applies a value; anything else
    // changes nothing.
    if (pChosen == &menu && menu.GetItem(menu.GetChosenItemIdx())) {
      // Example: with texts valued 0, 5 and 10, choosing the second applies 5, not 1.
      pParam->GetDisplayTextAtIdx(menu.GetChosenItemIdx(), &value);
      // Opened only after a choice, so a dismissed menu tells the host nothing.
      GestureScope gesture(this, pControl->ParamIdx());
      pControl->SetValueFromUserInput(pParam->GetNormalized(value));
    }
    return;
  }
  char current[MAX_PARAM_DISPLAY_LEN];
  pParam->GetDisplayForHost(current, false);
  CreateTextEntry(pControl, pControl->GetText(), pTextRect, current, pParam);
}

void IGraphics::SetFromStringAfterPrompt(IControl* pControl, IParam* pParam, const char* txt) {
  if (!pControl || !pParam || !txt) {
    return;
  }
  double value = 0.0;
  int mapped = 0;
  const IParam::EParamType type = pParam->Type();
  // Only boolean and enumerated parameters try display texts first; a text that maps to none still
  // gets the number reading.
  if ((type == IParam::kTypeBool || type == IParam::kTypeEnum) &&
      pParam->MapDisplayText(txt, &mapped)) {
    value = mapped;
  } else if (ReadLeadingNumber(txt, &value)) {
    // A parameter shown negated gets the typed number flipped back: typing 3 applies -3.
    if (pParam->GetNegateDisplay()) {
      value = -value;
    }
  } else {
    return; // the text stands for no value
  }
  // The gesture brackets only a text that produced a value.
  GestureScope gesture(this, pControl->ParamIdx());
  pControl->SetValueFromUserInput(pParam->GetNormalized(value));
}

// ---- Events ----

namespace {

// a - b, held to the int range: a drag grabbed far outside the editor must
// not wrap into a move the other way.
int SaturatedDifference(int a, int b) {
  // Example: a = INT_MAX and b = -1 give INT_MAX + 1 in long long, which is held to INT_MAX.
  const long long d = static_cast<long long>(a) - b;
  return static_cast<int>(
      std::clamp<long long>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void IGraphics::BeginGesture(int paramIdx) {
  // Ending any open gesture first keeps at most one open; an unbound control opens none.
  EndGesture();
  if (IsPluginParam(paramIdx)) {
    mOwnerPlug->BeginInformHostOfParamChange(paramIdx);
    mGestureParam = paramIdx;
  }
}

void IGraphics::EndGesture() {
  if (mGestureParam >= 0) {
    const int paramIdx = mGestureParam;
    // Cleared before the host call, so an EndGesture reached from inside that call finds nothing
    // to end.
    mGestureParam = -1;
    mOwnerPlug->EndInformHostOfParamChange(paramIdx);
  }
}

int IGraphics::GetMouseControlIdx(int x, int y, bool mouseOver) {
  // While the mouse is captured, the captured control gets every event that searches here,
  // wherever the mouse is.
  if (mCapturedIdx >= 0) {
    return mCapturedIdx;
  }
  // Searches backwards from the end: later controls draw on top, so they are hit first.
  for (int i = NControls() - 1; i >= 0; --i) {
    IControl* pControl = GetControl(i);
    if (pControl->IsHidden()) {
      continue;
    }
    if (pControl->IsGrayed() && !(mouseOver && pControl->GetMOWhenGrayed())) {
      continue;
    }
    if (pControl->IsHit(x, y)) {
      return i;
    }
  }
  return -1;
}

void IGraphics::ReleaseMouseCapture() {
  mCapturedIdx = -1;
  mLastMouseX = -1;
  mLastMouseY = -1;
}

void IGraphics::OnMouseDown(int x, int y, IMouseMod* pMod) {
  EndGesture(); // a capture the mouse-up never released
  ReleaseMouseCapture();
  const int c = GetMouseControlIdx(x, y);
  IControl* pControl = GetControl(c);
  if (!pControl) {
    return;
  }
  // Capture and gesture come before the control's handler, so the change it makes on the down
  // falls inside the gesture.
  mCapturedIdx = c;
  mLastMouseX = x;
  mLastMouseY = y;
  BeginGesture(pControl->ParamIdx());
  pControl->OnMouseDown(x, y, pMod);
}

void IGraphics::OnMouseUp(int x, int y, IMouseMod* pMod) {
  // Searched before the capture is dropped, so the control that took the mouse-down gets the up
  // even outside its rectangle.
  const int c = GetMouseControlIdx(x, y);
  ReleaseMouseCapture();
  if (IControl* pControl = GetControl(c)) {
    pControl->OnMouseUp(x, y, pMod);
  }
  // Ended after the handler, so a change made on the up is still inside the gesture.
  EndGesture();
}

void IGraphics::OnMouseDrag(int x, int y, IMouseMod* pMod) {
  IControl* pControl = mCapturedIdx >= 0 ? GetControl(mCapturedIdx) : nullptr;
  if (!pControl) {
    return;
  }
  // Measured from the previous drag point, or from the mouse-down point on the first drag; a
  // repeated position sends nothing.
  const int dX = SaturatedDifference(x, mLastMouseX);
  const int dY = SaturatedDifference(y, mLastMouseY);
  if (dX == 0 && dY == 0) {
    return;
  }
  mLastMouseX = x;
  mLastMouseY = y;
  pControl->OnMouseDrag(x, y, dX, dY, pMod);
}

bool IGraphics::OnMouseDblClick(int x, int y, IMouseMod* pMod) {
  EndGesture();
  ReleaseMouseCapture();
  const int c = GetMouseControlIdx(x, y);
  IControl* pControl = GetControl(c);
  if (!pControl) {
    return false;
  }
  // Handled as a mouse-down: the mouse is captured and a gesture is opened, and returning true
  // reports the capture.
  if (pControl->MouseDblAsSingleClick()) {
    mCapturedIdx = c;
    mLastMouseX = x;
    mLastMouseY = y;
    BeginGesture(pControl->ParamIdx());
    pControl->OnMouseDown(x, y, pMod);
    return true;
  }
  // Otherwise there is no capture; the scope brackets only the double-click's own change.
  GestureScope gesture(this, pControl->ParamIdx());
  pControl->OnMouseDblClick(x, y, pMod);
  return false;
}

void IGraphics::OnMouseWheel(int x, int y, IMouseMod* pMod, int delta) {
  IControl* pControl = GetControl(GetMouseControlIdx(x, y));
  if (!pControl) {
    return;
  }
  GestureScope gesture(this, pControl->ParamIdx());
  pControl->OnMouseWheel(x, y, pMod, delta);
}

bool IGraphics::OnMouseOver(int x, int y, IMouseMod* pMod) {
  if (!mHoverEnabled) {
    return false;
  }
  // Passing true lets grey controls that allow it be hovered.
  const int c = GetMouseControlIdx(x, y, true);
  if (IControl* pControl = GetControl(c)) {
    mLastMouseX = x;
    mLastMouseY = y;
    pControl->OnMouseOver(x, y, pMod);
    // The previous control is told the mouse left only when another control is hit; over empty
    // space nothing changes.
    if (mHoverIdx >= 0 && mHoverIdx != c) {
      if (IControl* pOld = GetControl(mHoverIdx)) {
        pOld->OnMouseOut();
      }
    }
    mHoverIdx = c;
  }
  return mHoverEnabled;
}

void IGraphics::OnMouseOut() {
  for (int i = 0; i < NControls(); ++i) {
    GetControl(i)->OnMouseOut();
  }
  mHoverIdx = -1;
}

bool IGraphics::OnKeyDown(int x, int y, int key) {
  const int c = GetMouseControlIdx(x, y);
  // Index 0, the background, never takes keys; they go to the key catcher, as when nothing is hit.
  if (c > 0) {
    return GetControl(c)->OnKeyDown(x, y, key);
  }
  return mKeyFallback ? mKeyFallback->OnKeyDown(x, y, key) : false;
}

void IGraphics::OnGUIIdle() {
  for (int i = 0; i < NControls(); ++i) {
    GetControl(i)->OnGUIIdle();
  }
}

// ---- Drawing pass ----

bool IGraphics::IsDirty(IRECT* pR) {
  bool dirty = false;
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    // There is no early exit: every control is asked, and some (such as the file selector) change
    // state when asked.
    if (pControl->IsDirty()) {
      if (pR) {
        *pR = pR->Union(pControl->GetRECT());
      }
      dirty = true;
    }
  }
  return dirty;
}

IRECT IGraphics::ClipToScreen(const IRECT& r) const {
  const IRECT screen(0, 0, mEditorWidth, mEditorHeight);
  // A rectangle wholly outside the editor, or without area, gives an empty rectangle.
  if (r.L >= screen.R || r.T >= screen.B || r.R <= 0 || r.B <= 0 || r.W() <= 0 || r.H() <= 0) {
    return IRECT();
  }
  return IRECT(std::max(r.L, 0), std::max(r.T, 0), std::min(r.R, screen.R),
               std::min(r.B, screen.B));
}

bool IGraphics::CoversControl(const IRECT& region, const IRECT& controlArea) const {
  const IRECT visible = ClipToScreen(controlArea);
  // A control with nothing inside the editor counts as covered, so it is cleaned. Example: with
  // region (0, 0, 100, 100) in a 200-wide editor, a control at (90, 0, 120, 20) stays dirty.
  return visible.Empty() || region.Contains(visible);
}

void IGraphics::DrawStrict(const IRECT& region) {
  // Drawing operations that clip to the region being repainted read it from here.
  mPaintArea = region;
  for (int i = 0; i < NControls(); ++i) {
    IControl* pControl = GetControl(i);
    // List order keeps later controls on top; a hidden control is not drawn but may still be
    // cleaned below.
    if (!pControl->IsHidden() && region.Intersects(pControl->GetRECT())) {
      pControl->Draw(this);
    }
    // A control partly outside the region was drawn only in part: it stays
    // dirty, and the next timer tick repaints the rest of it.
    if (CoversControl(region, pControl->GetRECT())) {
      pControl->SetClean();
    }
  }
}

void IGraphics::DrawDirtyControls() {
  IControl* pBackground = GetControl(0);
  // A dirty background redraws everything once, with the background's rectangle as the paint area;
  // the background draws even when hidden.
  if (pBackground->IsDirty()) {
    mPaintArea = pBackground->GetRECT();
    for (int i = 0; i < NControls(); ++i) {
      IControl* pControl = GetControl(i);
      if (i == 0 || !pControl->IsHidden()) {
        pControl->Draw(this);
        pControl->SetClean();
      }
    }
    return;
  }
  for (int i = 1; i < NControls(); ++i) {
    IControl* pDirty = GetControl(i);
    if (!pDirty->IsDirty()) {
      continue;
    }
    // Each dirty control repaints its own rectangle: itself and every visible control overlapping
    // it, below and above, in list order.
    mPaintArea = pDirty->GetRECT();
    for (int k = 0; k < NControls(); ++k) {
      IControl* pControl = GetControl(k);
      // A hidden dirty control is not drawn, so whatever overlaps its rectangle paints over it.
      if (!pControl->IsHidden() && (k == i || mPaintArea.Intersects(pControl->GetRECT()))) {
        pControl->Draw(this);
      }
    }
    // Only the dirty control is cleaned; the others drawn for it keep their own state.
    pDirty->SetClean();
  }
}

bool IGraphics::Draw(IRECT* pR) {
  if (NControls() == 0) {
    return true;
  }
  // A null rectangle means the whole editor; the non-strict path ignores the region and uses each
  // control's rectangle.
  IRECT region = pR ? *pR : IRECT(0, 0, mEditorWidth, mEditorHeight);
  if (mStrictPaint) {
    DrawStrict(region);
  } else {
    DrawDirtyControls();
  }
  return DrawScreen(&region);
}

void IGraphics::SetStrictDrawing(bool strict) {
  mStrictPaint = strict;
  SetAllControlsDirty();
}

void IGraphics::Resize(int w, int h) {
  // Controls are about to go: nothing may keep pointing at them.
  ForceEndUserEdit();
  EndGesture();
  mEditorWidth = w;
  mEditorHeight = h;
  // The capture and hover indices would point into the emptied list, so both are cleared before
  // the controls go.
  ReleaseMouseCapture();
  mHoverIdx = -1;
  // Empty(true) deletes the controls; the key catcher is not in the list and stays.
  mControls.Empty(true);
  // The old bitmaps are freed before PrepDraw makes the new ones, so both sizes are never held at
  // once.
  mScreenBitmap.reset();
  mScratchBitmap.reset();
  PrepDraw();
  if (mOwnerPlug) {
    mOwnerPlug->ResizeGraphics(w, h);
  }
}
