/*
 * Keeps in fields what a user or window system would supply to the editor. DrawScreen only counts,
 * and images are decoded from PNG files under the resource folder. A popup menu takes the choice
 * set by SetMenuChoice, and a text entry is held until CommitTextEntry hands its text to the
 * parameter or the control.
 */
#include "IGraphicsHeadless.h"

#include "IPopupMenu.h"
#include "Raster_PNG.h"

IGraphicsHeadless::IGraphicsHeadless(IPluginBase* pPlug, int w, int h, int refreshFPS,
                                     std::string resourceDir)
    : IGraphics(pPlug, w, h, refreshFPS), mResourceDir(std::move(resourceDir)) {}

bool IGraphicsHeadless::DrawScreen(IRECT* /*pR*/) {
  ++mScreenUpdates;
  return true;
}

Raster_IBitmap* IGraphicsHeadless::OSLoadBitmap(int /*id*/, const char* name) {
  Core_String fileName;
  Raster_IBitmap* pBitmap = nullptr;
  // No folder, no images: a name alone must not be looked up elsewhere.
  if (!mResourceDir.empty() && ImageResourceFileName(name, &fileName)) {
    const std::string path = mResourceDir + "/" + fileName.Get();
    pBitmap = Raster_LoadPNG(path.c_str());
  }
  if (!pBitmap) {
    mFailedLoads.emplace_back(name ? name : "");
  }
  return pBitmap;
}

// The choice is reset first, so it is used once even when pMenu is null. Items and checks are
// recorded even when the menu is then dismissed.
IPopupMenu* IGraphicsHeadless::CreateIPopupMenu(IPopupMenu* pMenu, IRECT* /*pAreaRect*/) {
  ReleaseMouseCapture();
  const int choice = mMenuChoice;
  mMenuChoice = -1;
  if (!pMenu) {
    return nullptr;
  }
  mLastMenuItems.clear();
  mLastMenuChecks.clear();
  for (int i = 0; i < pMenu->GetNItems(); ++i) {
    mLastMenuItems.push_back(pMenu->GetItemLabel(i));
    mLastMenuChecks.push_back(pMenu->IsItemChecked(i));
  }
  if (!pMenu->GetItem(choice)) {
    return nullptr;
  }
  pMenu->SetChosenItemIdx(choice);
  return pMenu;
}

// Only one entry is open at a time; a request made while one is open is ignored.
void IGraphicsHeadless::CreateTextEntry(IControl* pControl, IText* /*pText*/, IRECT* /*pTextRect*/,
                                        const char* initialText, IParam* pParam) {
  if (!pControl || mEntryControl) {
    return;
  }
  mEntryControl = pControl;
  mEntryParam = pParam;
  mEntryText = initialText ? initialText : "";
}

void IGraphicsHeadless::ForceEndUserEdit() {
  mEntryControl = nullptr;
  mEntryParam = nullptr;
  mEntryText.clear();
}

bool IGraphicsHeadless::CommitTextEntry(const char* text) {
  IControl* pControl = mEntryControl;
  IParam* pParam = mEntryParam;
  if (!pControl) {
    return false;
  }
  // Ending the entry first lets the text's handler open a new entry without it being cleared.
  ForceEndUserEdit();
  if (pParam) {
    SetFromStringAfterPrompt(pControl, pParam, text);
  } else {
    pControl->TextFromTextEntry(text);
  }
  return true;
}
