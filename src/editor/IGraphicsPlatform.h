// IGraphicsPlatform: everything an editor needs from the window system, the
// one contract every platform subclass of IGraphics fulfils. IGraphics itself
// never touches a window; it calls these.
//
// Platforms: IGraphicsHeadless (no display: command-line snapshots, tests and
// hosts without a screen) and the window-system editors under src/hosts/.
//
// Threads: every operation runs on the host's user-interface thread, the one
// that drives the editor's events and timer. None is called with the plug-in
// mutex held by the editor.
//
// Closing: IGraphics::CloseWindow ends a mouse gesture in progress and then
// calls CloseView. A platform's destructor closes its view through its own
// CloseView, never through CloseWindow: the plug-in that owns the editor is
// being destroyed then, and must not be called.
#pragma once

#include "Core_String.h"
#include "Raster_Bitmap.h"

class IControl;
class IParam;
class IPopupMenu;
struct IColor;
struct IRECT;
struct IText;

enum EFileAction { kFileOpen = 0, kFileSave = 1 };

// Message box kinds, and what ShowMessageBox answers: the default button 1,
// the alternate ("No", "Cancel" of an OK/Cancel box) 7, the other 2, 0 when
// no answer could be had.
enum EMessageBoxType { kMB_OK = 0, kMB_OKCANCEL = 1, kMB_YESNOCANCEL = 3, kMB_YESNO = 4 };
enum EMessageBoxResult { kMBNoAnswer = 0, kMBDefault = 1, kMBOther = 2, kMBAlternate = 7 };

class IGraphicsPlatform {
public:
  virtual ~IGraphicsPlatform() = default;

  // ---- The view ----

  // Opens the view inside the host's parent window (null: a view of its own)
  // and returns it; null when the platform has no display.
  virtual void* OpenView(void* pParent) = 0;
  // Closes the view; nothing when none is open.
  virtual void CloseView() = 0;
  // The open view, or null.
  virtual void* GetView() = 0;
  // Puts the editor's off-screen bitmap on screen; the rectangle is the region
  // that changed. The result is what IGraphics::Draw returns.
  virtual bool DrawScreen(IRECT* pR) = 0;
  // Hosts that hand over a top-level window rather than a parent view: open
  // the view in a borderless child of it, or close that again.
  virtual void AttachSubWindow(void* /*hostWindow*/) {}
  virtual void RemoveSubWindow() {}
  // The window system's name ("" for none).
  virtual const char* GetGUIAPI() { return ""; }

  // ---- Resources ----

  // Decodes the image resource named by the base name of name, which must end
  // in ".png" in any letter case (ImageResourceFileName); null when there is
  // none or it does not decode. The new bitmap belongs to the caller. id is
  // the editor's resource id, for platforms that index their resources by it.
  virtual Raster_IBitmap* OSLoadBitmap(int id, const char* name) = 0;

  // ---- The user ----

  // Shows the menu over the rectangle and returns the menu whose item was
  // chosen (the top menu or a submenu), with its chosen index set; null when
  // the menu was dismissed or cannot be shown. Drops any mouse capture first
  // (IGraphics::ReleaseMouseCapture).
  virtual IPopupMenu* CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) = 0;
  // Opens a text field over the rectangle holding the initial text; when the
  // user commits it, the platform calls IGraphics::SetFromStringAfterPrompt
  // (with a parameter) or the control's TextFromTextEntry (without).
  virtual void CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect,
                               const char* initialText, IParam* pParam) = 0;
  // Closes an open text field without committing it.
  virtual void ForceEndUserEdit() = 0;
  virtual int ShowMessageBox(const char* text, const char* caption, int type) = 0;
  // On a choice fills pFilename (and pDir with its folder); otherwise the file
  // name becomes empty.
  virtual void PromptForFile(Core_String* pFilename, EFileAction action, Core_String* pDir,
                             const char* extensions) = 0;
  virtual bool PromptForColor(IColor* pColor, const char* prompt) = 0;
  // Opens an address with the system's handler, never through a shell;
  // false when it cannot.
  virtual bool OpenURL(const char* url, const char* windowTitle, const char* confirmMsg,
                       const char* errMsg) = 0;
  virtual bool GetTextFromClipboard(Core_String* pStr) = 0;
  virtual void HideMouseCursor() = 0;
  virtual void ShowMouseCursor() = 0;
  virtual void UpdateTooltips() = 0;

  // ---- Paths ----

  virtual void HostPath(Core_String* pPath) = 0;
  virtual void PluginPath(Core_String* pPath) = 0;
  virtual void DesktopPath(Core_String* pPath) = 0;
  virtual void AppSupportPath(Core_String* pPath, bool isSystem) = 0;
  virtual void SandboxSafeAppSupportPath(Core_String* pPath) = 0;
};

// The file an image resource name stands for: its last path component with
// the extension written ".png" ("resources/img/BG.PNG" gives "BG.png"). False
// for names that do not end in ".png" in any letter case, or that leave no
// base name: no resource name can reach outside the resource folder.
bool ImageResourceFileName(const char* name, Core_String* pFileName);
