// IURLControl: an invisible area that opens an address (or, failing that, a
// backup address) when clicked.
#pragma once

#include "IControl.h"

#include <string>

class IURLControl : public IControl {
public:
  // Null texts are empty; addresses of any length are kept whole.
  IURLControl(IPluginBase* pPlug, const IRECT& rect, const char* url,
              const char* backupURL = nullptr, const char* errMsgOnFailure = nullptr);
  void OnMouseDown(int x, int y, IMouseMod* pMod) override;
  bool Draw(IGraphics* /*pGraphics*/) override { return true; }

private:
  std::string mURL;
  std::string mBackupURL;
  std::string mErrMsg;
};
