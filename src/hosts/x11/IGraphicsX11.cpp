/*
 * Hosts the editor in an X11 window of its own, on a display connection opened for each view.
 * OpenView creates the window under the host's window or as a top-level window, keeps its visual
 * and GC in an XState and resets input state. CloseView tears all of that down and notifies the
 * close listener. Idle drains the connection's events through HandleEvent and, once a frame period
 * has passed, runs OnTimer to repaint dirty regions. Painting copies the screen bitmap through
 * PutPixels. An open text entry window takes keys and expose events first, and path queries come
 * from the bundle path and environment variables.
 */
#include "IGraphicsX11.h"

#include "IPopupMenu.h"
#include "Raster_PNG.h"
#include "X11ErrorTrap.h"
#include "X11State.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// The position of a mask's lowest bit and its width, for converting the
// bitmap's 8-bit components to a visual that does not take them as they are.
struct MaskShift {
  // The bit index of the mask's lowest set bit.
  int shift = 0;
  // The count of contiguous set bits from there.
  int bits = 0;
};

// 0xF800 gives shift 11 and width 5; an empty mask gives 0 and 0.
MaskShift ShiftOf(unsigned long mask) {
  MaskShift m;
  if (mask == 0) {
    return m;
  }
  while (!(mask & 1ul)) {
    mask >>= 1;
    ++m.shift;
  }
  while (mask & 1ul) {
    mask >>= 1;
    ++m.bits;
  }
  return m;
}

unsigned long Component(int value8, MaskShift m) {
  if (m.bits == 0) {
    return 0;
  }
  // The 8-bit value is scaled to the mask's width by shifting: 255 becomes 31 in 5 bits or 1020 in
  // 10 bits. It is then moved to the mask's position, so 255 in mask 0xF800 becomes 0xF800.
  const unsigned long v = m.bits >= 8 ? static_cast<unsigned long>(value8) << (m.bits - 8)
                                      : static_cast<unsigned long>(value8) >> (8 - m.bits);
  return v << m.shift;
}

int BitsPerPixelOfDepth(Display* display, int depth) {
  int n = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &n);
  int bpp = 0;
  // The last listed format with this depth wins; the result is 0 when none matches or the list
  // cannot be read.
  for (int i = 0; formats && i < n; ++i) {
    if (formats[i].depth == depth) {
      bpp = formats[i].bits_per_pixel;
    }
  }
  if (formats) {
    XFree(formats);
  }
  return bpp;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset HOME yields an empty string, so derived paths start at the root, as in "/Desktop".
  return home ? home : "";
}

void SetPath(Core_String* pPath, const std::string& path) {
  // A null destination is ignored.
  if (pPath) {
    pPath->Set(path.c_str());
  }
}

} // namespace

IGraphicsX11::IGraphicsX11(IPluginBase* pPlug, int w, int h, int refreshFPS,
                           std::string resourceDir, std::string bundlePath)
    : IGraphics(pPlug, w, h, refreshFPS), mResourceDir(std::move(resourceDir)),
      mBundlePath(std::move(bundlePath)) {}

IGraphicsX11::~IGraphicsX11() {
  // CloseView notifies only when a view is open; this second call covers an editor destroyed with
  // no view.
  CloseView();
  TellCloseListener();
}

void IGraphicsX11::TellCloseListener() {
  // Once only: whoever listened forgets the editor, and the editor the
  // listener.
  std::function<void()> listener = std::move(mCloseListener);
  // A moved-from std::function is left unspecified, so it is cleared explicitly. It is emptied
  // before the call, so a listener that closes the view again, or a later teardown, finds nothing
  // left to call.
  mCloseListener = nullptr;
  if (listener) {
    listener();
  }
}

void* IGraphicsX11::OpenView(void* pParent) {
  // Only one view exists at a time: any earlier one is closed first.
  CloseView();
  // A connection of its own, so this view's events arrive on a queue that only it reads.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    return nullptr;
  }
  X11ErrorTrap::Watch(display);
  const int screen = DefaultScreen(display);
  const bool child = pParent != nullptr;
  // The parent pointer carries an X window id.
  const auto parent = child ? static_cast<Window>(reinterpret_cast<std::uintptr_t>(pParent))
                            : RootWindow(display, screen);

  XSetWindowAttributes attrs{};
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     KeyPressMask | LeaveWindowMask | StructureNotifyMask;
  // With no background, the server does not clear exposed areas, so the repaint after an expose is
  // the only thing drawn there.
  attrs.background_pixmap = None;
  const Window window = XCreateWindow(
      display, parent, 0, 0, static_cast<unsigned>(Width()), static_cast<unsigned>(Height()), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &attrs);
  // Errors from XCreateWindow, such as a bad parent id, arrive asynchronously; the sync makes them
  // reach the error trap before it is asked.
  XSync(display, False);
  XWindowAttributes wa{};
  if (X11ErrorTrap::TakeError(display) || !XGetWindowAttributes(display, window, &wa)) {
    X11ErrorTrap::Forget(display);
    XCloseDisplay(display);
    return nullptr;
  }

  mX = new XState;
  mX->display = display;
  mX->visual = wa.visual;
  mX->depth = wa.depth;
  mX->gc = XCreateGC(display, window, 0, nullptr);
  // Only a TrueColor visual with 8-bit red, green and blue in these masks and 32 bits per pixel
  // takes the bitmap's words as they are. Any other visual goes through per-pixel conversion.
  mX->directPixels = wa.visual->c_class == TrueColor && wa.visual->red_mask == 0xFF0000 &&
                     wa.visual->green_mask == 0xFF00 && wa.visual->blue_mask == 0xFF &&
                     BitsPerPixelOfDepth(display, wa.depth) == 32;
  mWindow = window;
  mParent = child ? parent : 0;
  // Input state left from a previous view is reset.
  mCloseRequested = false;
  mExposed.Clear();
  mClicks.Reset();
  mWheel.Reset();

  if (!child) {
    XStoreName(display, window, "Corvel");
    // With WM_DELETE_WINDOW registered, the close button arrives as a ClientMessage for
    // HandleEvent instead of ending the connection.
    mX->wmDelete = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &mX->wmDelete, 1);
    // The editor has one size.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
      // Equal minimum and maximum sizes ask the window manager to disallow resizing.
      hints->flags = PMinSize | PMaxSize;
      hints->min_width = hints->max_width = Width();
      hints->min_height = hints->max_height = Height();
      XSetWMNormalHints(display, window, hints);
      XFree(hints);
    }
  }
  XMapWindow(display, window);
  XFlush(display);
  // The first expose then paints every control.
  SetAllControlsDirty();
  // Starts the frame timer now, so Idle waits a full period before the first timer repaint.
  mLastTick = std::chrono::steady_clock::now();
  return GetView();
}

void* IGraphicsX11::GetView() {
  // The window id as a pointer; null while no view is open.
  return mX ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow)) : nullptr;
}

void IGraphicsX11::CloseView() {
  if (!mX) {
    return;
  }
  // An open text edit is ended while its window still exists.
  ForceEndUserEdit();
  Display* display = mX->display;
  // The host may have destroyed its window, and ours with it, already: the
  // error trap keeps that from ending the host's process.
  if (mWindow) {
    // Skipped when a DestroyNotify has already cleared mWindow.
    XDestroyWindow(display, mWindow);
  }
  if (mX->blankCursor) {
    XFreeCursor(display, mX->blankCursor);
  }
  if (mX->gc) {
    XFreeGC(display, mX->gc);
  }
  // True discards events still queued for the window. The sync lets any error from destroying a
  // window that was already gone reach the trap before it is forgotten.
  XSync(display, True);
  X11ErrorTrap::Forget(display);
  XCloseDisplay(display);
  // The state is cleared before the listener runs, so the listener sees no view.
  ForgetView();
  TellCloseListener();
}

void IGraphicsX11::ForgetView() {
  delete mX;
  mX = nullptr;
  mWindow = 0;
  mParent = 0;
}

int IGraphicsX11::ConnectionFd() const {
  // -1 without a view; otherwise the descriptor a host can poll for this connection's events.
  return mX ? ConnectionNumber(mX->display) : -1;
}

bool IGraphicsX11::DrawScreen(IRECT* pR) {
  if (!mX) {
    return false;
  }
  // A null rectangle means the whole window.
  const X11Rect r = pR ? ToWindowRect(*pR, Width(), Height())
                       : ToWindowRect(IRECT(0, 0, Width(), Height()), Width(), Height());
  PutRect(r);
  return true;
}

void IGraphicsX11::PutRect(const X11Rect& r) {
  Raster_IBitmap* pScreen = GetScreenBitmap();
  if (!mX || !pScreen || r.w <= 0 || r.h <= 0 || !pScreen->getBits()) {
    return;
  }
  // Width and height are cut to what the bitmap holds from r.x and r.y.
  const int w = std::min(r.w, pScreen->getWidth() - r.x);
  const int h = std::min(r.h, pScreen->getHeight() - r.y);
  // Source and destination share the same position.
  PutPixels(mWindow, pScreen, r.x, r.y, w, h, r.x, r.y);
  // An open text field lies over the editor: it stays on top.
  if (mEntry) {
    DrawTextEntry();
  }
}

void IGraphicsX11::PutPixels(unsigned long drawable, Raster_IBitmap* pBitmap, int srcX, int srcY,
                             int w, int h, int dstX, int dstY) {
  if (!mX || !pBitmap || !pBitmap->getBits() || w <= 0 || h <= 0) {
    return;
  }
  const Raster_PixelValue* bits = pBitmap->getBits();
  const int span = pBitmap->getRowSpan();
  Display* display = mX->display;

  if (mX->directPixels) {
    // The staging buffer is a member, reused across calls and resized to w*h words.
    mStaging.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // The top byte is padding to a 24-bit visual and alpha to a 32-bit one:
    // opaque either way, whatever the editor left there.
    for (int y = 0; y < h; ++y) {
      const Raster_PixelValue* src = bits + static_cast<std::size_t>(srcY + y) * span + srcX;
      std::uint32_t* dst = mStaging.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        dst[x] = src[x] | 0xFF000000u;
      }
    }
    // A 32-bit pad and w*4 bytes per line match the staging layout exactly.
    XImage* image = XCreateImage(display, mX->visual, static_cast<unsigned>(mX->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(mStaging.data()), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, w * 4);
    if (!image) {
      return;
    }
    // The words are in this machine's order; Xlib swaps them for a server
    // of the other order.
    const std::uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    // On a little-endian machine the probe's first byte is 1, giving LSBFirst.
    image->byte_order = first ? LSBFirst : MSBFirst;
    XPutImage(display, drawable, mX->gc, image, 0, 0, dstX, dstY, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    // XDestroyImage frees image->data, so the buffer is detached first.
    image->data = nullptr; // the staging buffer is ours
    XDestroyImage(image);
  } else {
    // Passing 0 bytes per line lets Xlib work out the row length for the visual's depth.
    XImage* image =
        XCreateImage(display, mX->visual, static_cast<unsigned>(mX->depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image) {
      return;
    }
    // Allocated with calloc because XDestroyImage releases the data with the C allocator.
    image->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(h)));
    if (!image->data) {
      XDestroyImage(image);
      return;
    }
    const MaskShift red = ShiftOf(mX->visual->red_mask);
    const MaskShift green = ShiftOf(mX->visual->green_mask);
    const MaskShift blue = ShiftOf(mX->visual->blue_mask);
    for (int y = 0; y < h; ++y) {
      const Raster_PixelValue* src = bits + static_cast<std::size_t>(srcY + y) * span + srcX;
      for (int x = 0; x < w; ++x) {
        const Raster_PixelValue p = src[x];
        // XPutPixel writes each converted pixel in the image's own bit layout, one call per pixel.
        XPutPixel(image, x, y,
                  Component(Raster_GETR(p), red) | Component(Raster_GETG(p), green) |
                      Component(Raster_GETB(p), blue));
      }
    }
    XPutImage(display, drawable, mX->gc, image, 0, 0, dstX, dstY, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    XDestroyImage(image);
  }
  // Flushed so the image reaches the server without waiting for the next event read.
  XFlush(display);
}

bool IGraphicsX11::OnTimer() {
  if (!mX) {
    return false;
  }
  // Marks this tick, so Idle measures the next period from here.
  mLastTick = std::chrono::steady_clock::now();
  OnGUIIdle();
  IRECT dirty;
  const bool isDirty = IsDirty(&dirty);
  // TimerRepaint picks the region to repaint; a width of zero or less means nothing needs drawing.
  const X11Rect r = TimerRepaint(isDirty, dirty, Width(), Height());
  if (r.w <= 0) {
    return false;
  }
  IRECT region = FromWindowRect(r.x, r.y, r.w, r.h);
  Draw(&region);
  return true;
}

bool IGraphicsX11::Idle() {
  // mX is rechecked each round, because an event can end the view inside HandleEvent.
  while (mX && XPending(mX->display) > 0) {
    XEvent event;
    XNextEvent(mX->display, &event);
    HandleEvent(&event);
  }
  if (!mX) {
    return false;
  }
  const auto period = std::chrono::milliseconds(TimerPeriodMs(FPS()));
  // The timer runs only from Idle, so the repaint rate depends on how often the host calls Idle.
  if (std::chrono::steady_clock::now() - mLastTick >= period) {
    OnTimer();
  }
  // False once the view has closed, whether during event handling or in the timer.
  return mX != nullptr;
}

void IGraphicsX11::HandleEvent(void* pEvent) {
  XEvent& e = *static_cast<XEvent*>(pEvent);
  // Events for the text field's window are handled here and go no further.
  if (mEntry && e.xany.window == mEntry->window) {
    // A count of 0 marks the last expose of a series.
    if (e.type == Expose && e.xexpose.count == 0) {
      DrawTextEntry();
    } else if (e.type == KeyPress) {
      HandleEntryKey(pEvent);
    }
    return;
  }
  // Events for any other window are ignored.
  if (e.xany.window != mWindow) {
    return;
  }
  if (mEntry) {
    // The field has the keys; a click elsewhere in the editor ends the edit
    // as leaving a field does, with its text; a drag reaches nothing.
    if (e.type == KeyPress) {
      HandleEntryKey(pEvent);
      return;
    }
    // After the commit, the press goes on to the normal handling below.
    if (e.type == ButtonPress && IsClickButton(e.xbutton.button)) {
      CommitTextEntry();
    }
    if (e.type == MotionNotify && (e.xmotion.state & (Button1Mask | Button3Mask))) {
      return;
    }
  }
  switch (e.type) {
  case Expose: {
    // Exposed rectangles gather until the series ends.
    mExposed =
        mExposed.Union(FromWindowRect(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
    // The last of a series: one repaint for all of it.
    if (e.xexpose.count == 0) {
      IRECT region = mExposed;
      mExposed.Clear();
      Draw(&region);
    }
    break;
  }
  case ButtonPress:
    HandleButtonPress(e.xbutton.x, e.xbutton.y, e.xbutton.state, e.xbutton.button, e.xbutton.time);
    break;
  case ButtonRelease:
    // Only buttons that IsClickButton accepts produce a mouse-up.
    if (IsClickButton(e.xbutton.button)) {
      mPrevX = e.xbutton.x;
      mPrevY = e.xbutton.y;
      IMouseMod mod = MouseModFromX(e.xbutton.state, e.xbutton.button);
      OnMouseUp(mPrevX, mPrevY, &mod);
    }
    break;
  case MotionNotify: {
    mPrevX = e.xmotion.x;
    mPrevY = e.xmotion.y;
    const unsigned state = e.xmotion.state;
    if (state & (Button1Mask | Button3Mask)) {
      // Left wins when both left and right are held.
      IMouseMod mod =
          MouseModFromX(state, (state & Button1Mask) ? kX11ButtonLeft : kX11ButtonRight);
      OnMouseDrag(mPrevX, mPrevY, &mod);
    } else {
      IMouseMod mod = MouseModFromX(state, 0);
      OnMouseOver(mPrevX, mPrevY, &mod);
    }
    break;
  }
  case LeaveNotify:
    OnMouseOut();
    break;
  case KeyPress:
    HandleKeyPress(pEvent);
    break;
  case ClientMessage:
    // The atom must also be nonzero, so a message carrying 0 cannot match a child view, which
    // registers no atom here.
    if (mX && static_cast<Atom>(e.xclient.data.l[0]) == mX->wmDelete && mX->wmDelete) {
      mCloseRequested = true;
      CloseWindow();
    }
    break;
  case DestroyNotify:
    // The host destroyed its window and ours with it: nothing of the view
    // is left to draw on or to destroy.
    if (e.xdestroywindow.window == mWindow) {
      // Cleared so CloseView does not try to destroy a window that no longer exists.
      mWindow = 0;
      CloseWindow();
    }
    break;
  default:
    break;
  }
}

void IGraphicsX11::HandleButtonPress(int x, int y, unsigned state, unsigned button,
                                     unsigned long time) {
  mPrevX = x;
  mPrevY = y;
  const double steps = WheelStepsFromButton(button);
  if (steps != 0.0) {
    // Turning the wheel ends an open text edit.
    ForceEndUserEdit();
    const int delta = mWheel.Add(steps);
    // OnMouseWheel runs only when the accumulator returns a nonzero whole delta.
    if (delta != 0) {
      IMouseMod mod = MouseModFromX(state, 0);
      OnMouseWheel(x, y, &mod, delta);
    }
    return;
  }
  if (!IsClickButton(button)) {
    return;
  }
  IMouseMod mod = MouseModFromX(state, button);
  const bool doubleClick = mClicks.Press(button, x, y, time);
  // Only the left button gets double clicks; a quick second right press is an ordinary mouse-down.
  if (doubleClick && button == kX11ButtonLeft) {
    OnMouseDblClick(x, y, &mod);
  } else {
    OnMouseDown(x, y, &mod);
  }
}

void IGraphicsX11::HandleKeyPress(void* pEvent) {
  XKeyEvent& key = static_cast<XEvent*>(pEvent)->xkey;
  char text[8];
  KeySym keysym = NoSymbol;
  // Only the keysym is used; the text buffer is there because the call requires one.
  XLookupString(&key, text, sizeof text, &keysym, nullptr);
  const int code = EditorKeyFromKeysym(keysym);
  // A negative code is a key the editor has no code for.
  if (code >= 0 && OnKeyDown(mPrevX, mPrevY, code)) {
    return;
  }
  // Keys the editor does not take belong to the host: pass them to its window.
  if (mX && mParent) {
    // Only a child view has a parent to forward keys to; a top-level view drops keys it does not
    // use.
    XEvent forward = *static_cast<XEvent*>(pEvent);
    forward.xkey.window = mParent;
    // Propagation set to True lets the event travel up from the parent when the parent does not
    // select key presses.
    XSendEvent(mX->display, mParent, True, KeyPressMask, &forward);
    XFlush(mX->display);
  }
}

Raster_IBitmap* IGraphicsX11::OSLoadBitmap(int /*id*/, const char* name) {
  Core_String fileName;
  // No resource folder, or no file name for the image, means no bitmap.
  if (mResourceDir.empty() || !ImageResourceFileName(name, &fileName)) {
    return nullptr;
  }
  const std::string path = mResourceDir + "/" + fileName.Get();
  return Raster_LoadPNG(path.c_str());
}

void IGraphicsX11::PromptForFile(Core_String* pFilename, EFileAction /*action*/,
                                 Core_String* /*pDir*/, const char* /*extensions*/) {
  if (pFilename) {
    // There is no file dialog here: the name always comes back empty.
    pFilename->Clear();
  }
}

bool IGraphicsX11::OpenURL(const char* url, const char* /*windowTitle*/, const char* /*confirmMsg*/,
                           const char* /*errMsg*/) {
  if (!url || !*url) {
    return false;
  }
  // The address is one argument of the program, never read by a shell.
  char program[] = "xdg-open";
  std::string address = url;
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH for xdg-open.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    return false;
  }
  // xdg-open hands over to the handler and ends; do not leave it a zombie.
  int status = 0;
  // Success only when xdg-open exits with status 0.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void IGraphicsX11::HideMouseCursor() {
  if (!mX || mX->cursorHidden) {
    return;
  }
  Display* display = mX->display;
  // The blank cursor is built once per view from a 1x1 empty bitmap, used as both shape and mask,
  // and freed in CloseView.
  if (!mX->blankCursor) {
    static const char kEmpty[1] = {0};
    const Pixmap pixmap = XCreateBitmapFromData(display, mWindow, kEmpty, 1, 1);
    XColor black{};
    mX->blankCursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(display, pixmap);
  }
  Window root = 0;
  Window child = 0;
  int wx = 0;
  int wy = 0;
  unsigned mask = 0;
  // The pointer's root-window position is saved so ShowMouseCursor can put it back.
  XQueryPointer(display, mWindow, &root, &child, &mX->cursorX, &mX->cursorY, &wx, &wy, &mask);
  XDefineCursor(display, mWindow, mX->blankCursor);
  XFlush(display);
  mX->cursorHidden = true;
  mCursorIsHidden = true;
}

void IGraphicsX11::ShowMouseCursor() {
  if (!mX || !mX->cursorHidden) {
    return;
  }
  Display* display = mX->display;
  XUndefineCursor(display, mWindow);
  // Warps to the saved root coordinates, wherever the pointer moved while it was hidden.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, mX->cursorX, mX->cursorY);
  XFlush(display);
  mX->cursorHidden = false;
  mCursorIsHidden = false;
}

void IGraphicsX11::HostPath(Core_String* pPath) {
  SetPath(pPath, mBundlePath);
}

void IGraphicsX11::PluginPath(Core_String* pPath) {
  const std::size_t slash = mBundlePath.find_last_of('/');
  // Keeps the trailing slash, so "/a/b/x.so" gives "/a/b/"; a path with no slash gives an empty
  // string.
  SetPath(pPath, slash == std::string::npos ? std::string() : mBundlePath.substr(0, slash + 1));
}

void IGraphicsX11::DesktopPath(Core_String* pPath) {
  SetPath(pPath, HomeFolder() + "/Desktop");
}

void IGraphicsX11::AppSupportPath(Core_String* pPath, bool isSystem) {
  if (isSystem) {
    SetPath(pPath, "/usr/share");
    return;
  }
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset.
  SetPath(pPath, dataHome && *dataHome ? std::string(dataHome) : HomeFolder() + "/.local/share");
}

void IGraphicsX11::SandboxSafeAppSupportPath(Core_String* pPath) {
  // Under the home folder, with the same empty-HOME rule as the other paths.
  SetPath(pPath, HomeFolder() + "/Music");
}
