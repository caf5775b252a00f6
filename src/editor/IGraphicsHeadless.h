// IGraphicsHeadless: an editor with no display, for the command line, tests
// and hosts without a screen. Images come from a resource folder; there is
// no window, so OpenWindow gives null. The off-screen bitmap is the picture:
// Draw fills it as a window system's paint would.
//
// Nobody is there to answer prompts: a popup menu is dismissed unless a
// choice was scripted (SetMenuChoice), a text entry waits until the caller
// commits it (CommitTextEntry), a message box has no answer, file prompts
// choose nothing and no address is opened.
#pragma once

#include "IGraphics.h"

#include <string>
#include <vector>

class IGraphicsHeadless : public IGraphics {
public:
  // resourceDir holds the editor's images (BG.png, ...).
  IGraphicsHeadless(IPluginBase* pPlug, int w, int h, int refreshFPS, std::string resourceDir);
  ~IGraphicsHeadless() override = default;

  // ---- The platform ----

  void* OpenView(void* /*pParent*/) override { return nullptr; }
  void CloseView() override {}
  void* GetView() override { return nullptr; }
  // Counts the updates; the bitmap is already the picture.
  bool DrawScreen(IRECT* pR) override;
  // Decodes <resource folder>/<base name>.png; a name that is not a .png
  // image or a file that does not decode gives null and is remembered
  // (FailedImageLoads).
  Raster_IBitmap* OSLoadBitmap(int id, const char* name) override;
  IPopupMenu* CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) override;
  void CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                       IParam* pParam) override;
  void ForceEndUserEdit() override;
  int ShowMessageBox(const char* /*text*/, const char* /*caption*/, int /*type*/) override {
    return kMBNoAnswer;
  }
  void PromptForFile(Core_String* pFilename, EFileAction /*action*/, Core_String* /*pDir*/,
                     const char* /*extensions*/) override {
    if (pFilename) {
      pFilename->Clear();
    }
  }
  bool PromptForColor(IColor* /*pColor*/, const char* /*prompt*/) override { return false; }
  bool OpenURL(const char* /*url*/, const char* /*windowTitle*/, const char* /*confirmMsg*/,
               const char* /*errMsg*/) override {
    return false;
  }
  bool GetTextFromClipboard(Core_String* pStr) override {
    if (pStr) {
      pStr->Clear();
    }
    return false;
  }
  void HideMouseCursor() override {}
  void ShowMouseCursor() override {}
  void UpdateTooltips() override {}
  void HostPath(Core_String* pPath) override { Clear(pPath); }
  void PluginPath(Core_String* pPath) override { Clear(pPath); }
  void DesktopPath(Core_String* pPath) override { Clear(pPath); }
  void AppSupportPath(Core_String* pPath, bool /*isSystem*/) override { Clear(pPath); }
  void SandboxSafeAppSupportPath(Core_String* pPath) override { Clear(pPath); }

  // ---- For callers standing in for a user ----

  const std::string& ResourceDir() const { return mResourceDir; }
  // The image names that could not be loaded, in order.
  const std::vector<std::string>& FailedImageLoads() const { return mFailedLoads; }
  int ScreenUpdates() const { return mScreenUpdates; }
  // The item the next popup menu chooses (-1: dismissed); used once.
  void SetMenuChoice(int itemIdx) { mMenuChoice = itemIdx; }
  // The menu shown last: its item titles, and which were checked.
  const std::vector<std::string>& LastMenuItems() const { return mLastMenuItems; }
  const std::vector<bool>& LastMenuChecks() const { return mLastMenuChecks; }

  // An open text entry: whether there is one, and the text it started with.
  bool TextEntryOpen() const { return mEntryControl != nullptr; }
  const std::string& TextEntryInitialText() const { return mEntryText; }
  // Commits the open text entry with the text, as a user pressing Return
  // would; false when none is open.
  bool CommitTextEntry(const char* text);

private:
  static void Clear(Core_String* pPath) {
    if (pPath) {
      pPath->Clear();
    }
  }

  std::string mResourceDir;
  std::vector<std::string> mFailedLoads;
  int mScreenUpdates = 0;
  int mMenuChoice = -1;
  std::vector<std::string> mLastMenuItems;
  std::vector<bool> mLastMenuChecks;
  IControl* mEntryControl = nullptr;
  IParam* mEntryParam = nullptr;
  std::string mEntryText;
};
