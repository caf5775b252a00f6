// IFileSelectorControl: a click asks the user for a file; the control shows
// its image while the dialog is open and steps its value once the choice is
// made, so the plug-in can tell a new file arrived.
#pragma once

#include "IBitmap.h"
#include "IControl.h"
#include "IGraphicsPlatform.h"

#include "Core_String.h"

class IFileSelectorControl : public IControl {
public:
  enum EFileSelectorState { kFSNone = 0, kFSSelecting = 1, kFSDone = 2 };

  IFileSelectorControl(IPluginBase* pPlug, const IRECT& rect, int paramIdx, IBitmap* pBitmap,
                       EFileAction action, const char* dir = "", const char* extensions = "");

  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* pGraphics) override;
  // Dirty as usual, and once more after a finished selection.
  bool IsDirty() override;

  void GetLastSelectedFileForPlug(Core_String* pStr) const;
  void SetLastSelectedFileFromPlug(const char* file);
  EFileSelectorState GetState() const { return mState; }

private:
  IBitmap mBitmap;
  Core_String mDir, mFile, mExtensions;
  EFileAction mFileAction;
  EFileSelectorState mState = kFSNone;
};
