// IGraphicsX11: the editor in an X11 window. The window is a child of the
// host's window (or a top-level window of its own when no parent is given);
// the off-screen bitmap is put on it with XPutImage, a 25-per-second timer
// repaints what IGraphics reports dirty, and the window's events become the
// editor's mouse, wheel and key calls (X11EditorRules).
//
// The editor has an X connection of its own, opened with the view, so it
// never disturbs the host's. Nothing runs behind the host's back: the host's
// user-interface thread calls Idle (an LV2 host's idle callback, a host
// program's loop), which handles the pending events and runs the timer.
//
// Threads: the host's user-interface thread only.
#pragma once

#include "IGraphics.h"
#include "X11EditorRules.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGraphicsX11 : public IGraphics {
public:
  // resourceDir holds the editor's images; bundlePath is the plug-in bundle
  // (for HostPath and PluginPath), "" when unknown.
  IGraphicsX11(IPluginBase* pPlug, int w, int h, int refreshFPS, std::string resourceDir,
               std::string bundlePath = "");
  // Closes the view without calling back into the plug-in.
  ~IGraphicsX11() override;

  // ---- The platform ----

  // pParent is the host's X window id (as a pointer value), null for a
  // top-level window. Opens the display named by DISPLAY; null when there is
  // none or the window cannot be made. The result is the window id.
  void* OpenView(void* pParent) override;
  void CloseView() override;
  void* GetView() override;
  bool DrawScreen(IRECT* pR) override;
  const char* GetGUIAPI() override { return "X11"; }
  // Decodes <resource folder>/<base name>.png; null for names that are not
  // .png images and for files that do not decode.
  Raster_IBitmap* OSLoadBitmap(int id, const char* name) override;
  IPopupMenu* CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) override;
  void CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect, const char* initialText,
                       IParam* pParam) override;
  void ForceEndUserEdit() override;
  int ShowMessageBox(const char* text, const char* caption, int type) override;
  void PromptForFile(Core_String* pFilename, EFileAction action, Core_String* pDir,
                     const char* extensions) override;
  bool PromptForColor(IColor* /*pColor*/, const char* /*prompt*/) override { return false; }
  // Hands the address to xdg-open, started directly (no shell); false when
  // it cannot be started.
  bool OpenURL(const char* url, const char* windowTitle, const char* confirmMsg,
               const char* errMsg) override;
  bool GetTextFromClipboard(Core_String* pStr) override;
  void HideMouseCursor() override;
  void ShowMouseCursor() override;
  void UpdateTooltips() override {}
  void HostPath(Core_String* pPath) override;
  void PluginPath(Core_String* pPath) override;
  void DesktopPath(Core_String* pPath) override;
  void AppSupportPath(Core_String* pPath, bool isSystem) override;
  void SandboxSafeAppSupportPath(Core_String* pPath) override;

  // ---- For the host's loop ----

  // Handles every pending event and, when a timer period has passed, the
  // timer tick. False when no view is open (never opened, closed, or closed
  // by the window manager or the host destroying the parent).
  bool Idle();
  // The timer tick alone: repaints the dirty rectangle; whether it did.
  bool OnTimer();
  // The X connection's file descriptor, for hosts that wait on it; -1
  // without a view.
  int ConnectionFd() const;
  // Whether the user asked the window manager to close the top-level window.
  bool CloseRequested() const { return mCloseRequested; }
  std::uint32_t WindowId() const { return static_cast<std::uint32_t>(mWindow); }
  // Called once, when the view next closes or the editor is destroyed, so
  // that whoever handed the view out stops using the editor; nothing to
  // forget it.
  void SetCloseListener(std::function<void()> listener) { mCloseListener = std::move(listener); }

  // Whether a text field is open, and what it holds.
  bool TextEntryOpen() const { return mEntry != nullptr; }
  std::string TextEntryValue() const;
  // Whether a popup menu is up (its own event loop is running).
  bool PopupOpen() const { return mPopupOpen; }

  // How long a popup menu or a message box waits for the user before it
  // gives up (dismissed, no answer): the host's thread is never held forever.
  static constexpr int kPromptTimeoutMs = 60000;

private:
  struct XState;
  struct TextEntry;

  void HandleEvent(void* pEvent);
  void HandleButtonPress(int x, int y, unsigned state, unsigned button, unsigned long time);
  void HandleKeyPress(void* pEvent);
  void ForgetView();
  void TellCloseListener();
  void PutRect(const X11Rect& r);
  void PutPixels(unsigned long drawable, Raster_IBitmap* pBitmap, int srcX, int srcY, int w, int h,
                 int dstX, int dstY);
  void DrawTextEntry();
  void HandleEntryKey(void* pEvent);
  void CommitTextEntry();
  IPopupMenu* RunPopup(IPopupMenu* pMenu, int screenX, int screenY, int depth);

  std::string mResourceDir;
  std::string mBundlePath;
  XState* mX = nullptr;
  unsigned long mWindow = 0;
  unsigned long mParent = 0;
  bool mCloseRequested = false;
  int mPrevX = 0;
  int mPrevY = 0;
  IRECT mExposed;
  ClickCounter mClicks;
  WheelAccumulator mWheel;
  std::chrono::steady_clock::time_point mLastTick;
  std::vector<std::uint32_t> mStaging;
  std::function<void()> mCloseListener;
  std::unique_ptr<TextEntry> mEntry;
  bool mPopupOpen = false;
};
