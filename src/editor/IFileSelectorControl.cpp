/*
 * Opens the platform's file prompt on a click and signals the outcome through the value and a
 * three-step state. OnMouseDown sets kFSSelecting, during which Draw shows the image. It then
 * steps the value and sets kFSDone. IsDirty turns kFSDone into one more repaint, drawn without the
 * image.
 */
#include "IFileSelectorControl.h"

#include "IGraphics.h"

IFileSelectorControl::IFileSelectorControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx,
                                           IBitmap* pBitmap, EFileAction action, const char* dir,
                                           const char* extensions)
    : IControl(pPlug, rect, paramIdx), mBitmap(pBitmap ? *pBitmap : IBitmap()), mDir(dir),
      mExtensions(extensions), mFileAction(action) {}

void IFileSelectorControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  if (!mGraphics) {
    return;
  }
  mState = kFSSelecting;
  SetDirty(false);
  mGraphics->PromptForFile(&mFile, mFileAction, &mDir, mExtensions.Get());
  // 0 steps to 1 and anything above 0 wraps to 0, so every click changes the pushed value.
  mNormValue += 1.0;
  if (mNormValue > 1.0) {
    mNormValue = 0.0;
  }
  mState = kFSDone;
  SetDirty(true);
}

bool IFileSelectorControl::Draw(IGraphics* pGraphics) {
  if (mState == kFSSelecting) {
    pGraphics->DrawBitmap(&mBitmap, &mDrawArea, 1, nullptr);
  }
  return true;
}

bool IFileSelectorControl::IsDirty() {
  if (mNeedsPaint) {
    return true;
  }
  if (mState == kFSDone) {
    mState = kFSNone;
    return true;
  }
  return false;
}

void IFileSelectorControl::GetLastSelectedFileForPlug(Core_String* pStr) const {
  if (pStr) {
    pStr->Set(mFile.Get());
  }
}

void IFileSelectorControl::SetLastSelectedFileFromPlug(const char* file) {
  mFile.Set(file);
}
