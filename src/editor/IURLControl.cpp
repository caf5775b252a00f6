/*
 * A click opens the main address, and tries the backup only when the main address is empty or
 * OpenURL reports failure.
 */
#include "IURLControl.h"

#include "IGraphics.h"

IURLControl::IURLControl(IPluginBase* pPlug, const IRECT& rect, const char* url,
                         const char* backupURL, const char* errMsgOnFailure)
    : IControl(pPlug, rect), mURL(url ? url : ""), mBackupURL(backupURL ? backupURL : ""),
      mErrMsg(errMsgOnFailure ? errMsgOnFailure : "") {}

void IURLControl::OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*pMod*/) {
  // With no editor attached, a click does nothing.
  if (!mGraphics) {
    return;
  }
  bool opened = false;
  if (!mURL.empty()) {
    opened = mGraphics->OpenURL(mURL.c_str(), mErrMsg.c_str(), nullptr, nullptr);
  }
  if (!opened && !mBackupURL.empty()) {
    mGraphics->OpenURL(mBackupURL.c_str(), mErrMsg.c_str(), nullptr, nullptr);
  }
}
