// The X11 editor's prompts, drawn with the editor's own drawing stack: the
// text field (a child window over the control), popup menus (override-
// redirect windows of their own, with the pointer and keyboard grabbed while
// they are up), message boxes (windows the window manager places, over the
// host's) and the clipboard the field pastes from. Menus and message boxes
// run their own event loop on the host's thread, as a modal prompt does, and
// give up after kPromptTimeoutMs.
#include "IGraphicsX11.h"

#include "IControl.h"
#include "IParam.h"
#include "IPopupMenu.h"
#include "Raster_Bitmap.h"
#include "Raster_Font.h"

// Xlib last: its macros (Bool, None) clash with names above.
#include "X11State.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

Raster_PixelValue Pixel(const IColor& c) {
  return Raster_RGBA(c.R, c.G, c.B, 255);
}

void Fill(Raster_IBitmap* pBitmap, int x, int y, int w, int h, Raster_PixelValue colour) {
  const int span = pBitmap->getRowSpan();
  for (int row = std::max(y, 0); row < std::min(y + h, pBitmap->getHeight()); ++row) {
    Raster_PixelValue* line = pBitmap->getBits() + static_cast<std::size_t>(row) * span;
    std::fill(line + std::max(x, 0), line + std::min(x + w, pBitmap->getWidth()), colour);
  }
}

// Waits for the connection to have events, at most the time.
void WaitForEvents(Display* display, int timeoutMs) {
  if (XPending(display) > 0) {
    return;
  }
  pollfd p{ConnectionNumber(display), POLLIN, 0};
  poll(&p, 1, std::max(timeoutMs, 0));
}

// Drops the last UTF-8 character of the text.
void PopCharacter(std::string& text) {
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) {
      break;
    }
  }
}

constexpr int kMenuRowHeight = 20;
constexpr int kMenuPadding = 8;
constexpr int kMenuIndent = 12;

} // namespace

// ---- The text field ----

void IGraphicsX11::CreateTextEntry(IControl* pControl, IText* pText, IRECT* pTextRect,
                                   const char* initialText, IParam* pParam) {
  // Only one field is open at a time: a request while one is open is ignored, as is one without a
  // view, a control or a rectangle.
  if (!mX || !mWindow || !pControl || !pTextRect || mEntry) {
    return;
  }
  const X11Rect r = ToWindowRect(*pTextRect, Width(), Height());
  // The control's rectangle in window coordinates; a rectangle with no width or height opens no
  // field.
  if (r.w <= 0 || r.h <= 0) {
    return;
  }
  auto entry = std::make_unique<TextEntry>();
  entry->control = pControl;
  entry->param = pParam;
  if (pText) {
    entry->text = *pText;
  }
  // The field's text is 90% of the control's size and at least 1 (14 becomes 12 by integer
  // division). The cached font is cleared so that CacheFont does not reuse the one cached for the
  // copied size.
  entry->text.mSize = std::max(1, entry->text.mSize * 9 / 10);
  entry->text.mCached = nullptr;
  // The window rectangle, converted back to IGraphics coordinates, is the area the field paints
  // and the area redrawn when it closes.
  entry->rect = FromWindowRect(r.x, r.y, r.w, r.h);
  // The filter comes from the parameter's type (-1 without a parameter) and the control's length
  // limit. Insert applies it to both typed and pasted text.
  entry->filter =
      TextEntryFilter::ForParam(pParam ? pParam->Type() : -1, pControl->GetTextEntryLength());
  entry->value = initialText ? initialText : "";

  Display* display = mX->display;
  XSetWindowAttributes attrs{};
  // The field takes keys and exposures. With no background the server does not clear it, so
  // DrawTextEntry's picture is the only thing painted there.
  attrs.event_mask = ExposureMask | KeyPressMask | ButtonPressMask;
  attrs.background_pixmap = None;
  entry->window = XCreateWindow(display, mWindow, r.x, r.y, static_cast<unsigned>(r.w),
                                static_cast<unsigned>(r.h), 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWEventMask | CWBackPixmap, &attrs);
  XMapRaised(display, entry->window);
  // Keys now go to the field window; ForceEndUserEdit gives the focus back to the editor window.
  XSetInputFocus(display, entry->window, RevertToParent, CurrentTime);
  mEntry = std::move(entry);
  DrawTextEntry();
}

std::string IGraphicsX11::TextEntryValue() const {
  return mEntry ? mEntry->value : std::string();
}

void IGraphicsX11::DrawTextEntry() {
  if (!mX || !mEntry) {
    return;
  }
  const int w = mEntry->rect.W();
  const int h = mEntry->rect.H();
  // The whole field is painted into a fresh bitmap of its size each time. When the bitmap has no
  // pixels, the window is left as it was.
  Raster_MemBitmap field(w, h);
  if (!field.getBits()) {
    return;
  }
  Fill(&field, 0, 0, w, h, Pixel(mEntry->text.mTextEntryBGColor));
  if (Raster_IFont* pFont = CacheFont(&mEntry->text)) {
    unsigned format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    format |= mEntry->text.mAlign == IText::kTextLeft    ? DT_LEFT
              : mEntry->text.mAlign == IText::kTextRight ? DT_RIGHT
                                                         : DT_CENTER;
    pFont->SetTextColor(Pixel(mEntry->text.mTextEntryFGColor));
    // A 2-pixel inset on the left and right keeps the text off the field's edges.
    RECT r{2, 0, w - 2, h};
    pFont->DrawText(&field, mEntry->value.c_str(), -1, &r, format);
  }
  PutPixels(mEntry->window, &field, 0, 0, w, h, 0, 0);
}

void IGraphicsX11::HandleEntryKey(void* pEvent) {
  XKeyEvent& key = static_cast<XEvent*>(pEvent)->xkey;
  char text[32] = {};
  KeySym keysym = NoSymbol;
  // XLookupString gives both the keysym and the typed bytes. The size passed is one less than the
  // buffer, so the bytes stay zero-terminated.
  const int n = XLookupString(&key, text, sizeof text - 1, &keysym, nullptr);
  if (keysym == XK_Return || keysym == XK_KP_Enter) {
    CommitTextEntry();
    return;
  }
  if (keysym == XK_Escape) {
    ForceEndUserEdit();
    return;
  }
  // While the field is marked selected, the first editing key replaces the whole text: with "440"
  // selected, typing 5 gives "5" and Backspace gives "".
  const std::string base = mEntry->selected ? std::string() : mEntry->value;
  if (keysym == XK_BackSpace) {
    mEntry->value = base;
    PopCharacter(mEntry->value);
  } else if ((key.state & ControlMask) && (keysym == XK_v || keysym == XK_V)) {
    Core_String pasted;
    if (!GetTextFromClipboard(&pasted)) {
      return; // nothing to paste: the selection stays for the next key
    }
    mEntry->value = mEntry->filter.Insert(base, pasted.Get());
  } else if (n > 0 && !(key.state & ControlMask) && static_cast<unsigned char>(text[0]) >= 0x20 &&
             text[0] != 0x7F) {
    mEntry->value = mEntry->filter.Insert(base, std::string(text, static_cast<size_t>(n)));
  } else {
    return; // a key that edits nothing (Shift, arrows) keeps the selection
  }
  // Any edit clears the selection, so later keys add to the text.
  mEntry->selected = false;
  DrawTextEntry();
}

void IGraphicsX11::CommitTextEntry() {
  if (!mEntry) {
    return;
  }
  // The control, parameter and value are copied first, because ForceEndUserEdit destroys the
  // TextEntry. The value is delivered after the field has already closed.
  IControl* pControl = mEntry->control;
  IParam* pParam = mEntry->param;
  const std::string value = mEntry->value;
  ForceEndUserEdit();
  // With a parameter, the string goes through SetFromStringAfterPrompt; without one, the control
  // takes the text itself.
  if (pParam) {
    SetFromStringAfterPrompt(pControl, pParam, value.c_str());
  } else {
    pControl->TextFromTextEntry(value.c_str());
  }
}

void IGraphicsX11::ForceEndUserEdit() {
  if (!mEntry) {
    return;
  }
  // mEntry is emptied before the X calls and Draw run, so TextEntryOpen is already false during
  // them and a repeated call returns at once. The TextEntry is freed when this method returns.
  std::unique_ptr<TextEntry> entry = std::move(mEntry);
  // Without a view there is no window left to destroy, so only the state is dropped.
  if (mX && mWindow) {
    XDestroyWindow(mX->display, entry->window);
    XSetInputFocus(mX->display, mWindow, RevertToParent, CurrentTime);
    // What the field covered.
    IRECT region = entry->rect;
    Draw(&region);
  }
}

bool IGraphicsX11::GetTextFromClipboard(Core_String* pStr) {
  // The string is cleared first, so every false return leaves it empty.
  if (pStr) {
    pStr->Clear();
  }
  if (!mX || !mWindow || !pStr) {
    return false;
  }
  Display* display = mX->display;
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // The owner writes its answer into this property on the editor's window. Reading it with delete
  // set to True removes it again.
  const Atom property = XInternAtom(display, "CORVEL_CLIPBOARD", False);
  // With no owner, nobody can answer, so there is no point waiting.
  if (XGetSelectionOwner(display, clipboard) == 0) {
    return false;
  }
  XConvertSelection(display, clipboard, utf8, property, mWindow, CurrentTime);
  XFlush(display);
  // The owner answers through the server; a silent owner is not waited on
  // for long.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  XEvent event;
  while (std::chrono::steady_clock::now() < end) {
    // Only SelectionNotify events for the editor's window are taken out of the queue; all other
    // events stay there for Idle.
    if (XCheckTypedWindowEvent(display, mWindow, SelectionNotify, &event)) {
      // A property of None means the owner refused to convert to UTF8_STRING.
      if (event.xselection.property == 0) {
        return false;
      }
      Atom type = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      // The length is counted in 32-bit units, so at most 16 KiB is read and longer text is cut.
      // Only 8-bit data is accepted as text.
      const bool ok = XGetWindowProperty(display, mWindow, property, 0, 4096, True, AnyPropertyType,
                                         &type, &format, &count, &after, &data) == Success &&
                      data && format == 8;
      if (ok) {
        pStr->Set(std::string(reinterpret_cast<char*>(data), count).c_str());
      }
      if (data) {
        XFree(data);
      }
      return ok;
    }
    // Between checks the loop waits up to 20 ms, until the 500 ms deadline.
    WaitForEvents(display, 20);
  }
  return false;
}

// ---- Popup menus ----

IPopupMenu* IGraphicsX11::CreateIPopupMenu(IPopupMenu* pMenu, IRECT* pAreaRect) {
  // Mouse capture is released first, so a drag that opened the menu stops capturing even when no
  // menu appears.
  ReleaseMouseCapture();
  // mPopupOpen refuses a menu while another menu or a message box is running its loop. An empty
  // menu opens no window.
  if (!mX || !mWindow || !pMenu || !pAreaRect || pMenu->GetNItems() == 0 || mPopupOpen) {
    return nullptr;
  }
  // Below the rectangle's bottom left, in screen coordinates.
  int screenX = 0;
  int screenY = 0;
  Window child = 0;
  // The menu's top-left corner goes at the area's bottom-left corner (L, B), translated into
  // root-window coordinates.
  XTranslateCoordinates(mX->display, mWindow, DefaultRootWindow(mX->display), pAreaRect->L,
                        pAreaRect->B, &screenX, &screenY, &child);
  mPopupOpen = true;
  IPopupMenu* pChosen = RunPopup(pMenu, screenX, screenY, 0);
  mPopupOpen = false;
  return pChosen;
}

IPopupMenu* IGraphicsX11::RunPopup(IPopupMenu* pMenu, int screenX, int screenY, int depth) {
  Display* display = mX->display;
  const int n = pMenu->GetNItems();
  IText style(13);
  // Labels are built once, with "  >" marking submenus. The width is the widest label plus padding
  // on both sides and two indents, from 60 up to 800: a 100-pixel label gives 100+16+24=140.
  std::vector<std::string> labels(static_cast<size_t>(n));
  int width = 60;
  for (int i = 0; i < n; ++i) {
    IPopupMenuItem* pItem = pMenu->GetItem(i);
    labels[static_cast<size_t>(i)] = pMenu->GetItemLabel(i) + (pItem->GetSubmenu() ? "  >" : "");
    IRECT measured(0, 0, 0, 0);
    MeasureIText(&style, labels[static_cast<size_t>(i)].c_str(), &measured);
    width = std::max(width, measured.W() + 2 * kMenuPadding + kMenuIndent * 2);
  }
  width = std::min(width, 800);
  // One row per item plus a 1-pixel border top and bottom: 5 items give 102.
  const int height = n * kMenuRowHeight + 2;
  const int screenW = DisplayWidth(display, DefaultScreen(display));
  const int screenH = DisplayHeight(display, DefaultScreen(display));
  // The menu is kept on screen: with a 1920-wide screen and a 140-wide menu, x=1850 becomes 1780.
  // A menu wider than the screen goes to x=0.
  const int x = std::clamp(screenX, 0, std::max(0, screenW - width));
  const int y = std::clamp(screenY, 0, std::max(0, screenH - height));

  XSetWindowAttributes attrs{};
  // override_redirect keeps the window manager from framing or moving the menu.
  attrs.override_redirect = True;
  attrs.event_mask =
      ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  attrs.background_pixmap = None;
  const Window popup =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWEventMask | CWBackPixmap, &attrs);
  XStoreName(display, popup, "Corvel menu");
  XMapRaised(display, popup);
  // Grabs fail on a window that is not yet viewable, so the map request is sent to the server
  // first.
  XSync(display, False);
  // The pointer is ungrabbed at the end only if this grab succeeded.
  const bool grabbed =
      XGrabPointer(display, popup, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  XGrabKeyboard(display, popup, True, GrabModeAsync, GrabModeAsync, CurrentTime);

  Raster_MemBitmap picture(width, height);
  int hover = -1;
  auto draw = [&] {
    if (!picture.getBits()) {
      return;
    }
    Fill(&picture, 0, 0, width, height, Raster_RGBA(90, 90, 90, 255));
    Fill(&picture, 1, 1, width - 2, height - 2, Raster_RGBA(244, 244, 244, 255));
    for (int i = 0; i < n; ++i) {
      IPopupMenuItem* pItem = pMenu->GetItem(i);
      const int top = 1 + i * kMenuRowHeight;
      if (pItem->GetIsSeparator()) {
        Fill(&picture, 4, top + kMenuRowHeight / 2, width - 8, 1, Raster_RGBA(180, 180, 180, 255));
        continue;
      }
      // Only an enabled row under the pointer is highlighted; separators were handled above.
      const bool active = i == hover && pItem->GetEnabled();
      if (active) {
        Fill(&picture, 1, top, width - 2, kMenuRowHeight, Raster_RGBA(60, 110, 200, 255));
      }
      Raster_IFont* pFont = CacheFont(&style);
      if (!pFont) {
        continue;
      }
      pFont->SetTextColor(!pItem->GetEnabled() ? Raster_RGBA(150, 150, 150, 255)
                          : active             ? Raster_RGBA(255, 255, 255, 255)
                                               : Raster_RGBA(20, 20, 20, 255));
      // Titles get an extra indent. The check mark is drawn in the left margin, before the label.
      const int indent = kMenuPadding + kMenuIndent + (pItem->GetIsTitle() ? kMenuIndent : 0);
      RECT r{indent, top, width - kMenuPadding, top + kMenuRowHeight};
      pFont->DrawText(&picture, labels[static_cast<size_t>(i)].c_str(), -1, &r,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      if (pItem->GetChecked()) {
        RECT check{kMenuPadding - 4, top, kMenuPadding + kMenuIndent, top + kMenuRowHeight};
        pFont->DrawText(&picture, "*", -1, &check, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      }
    }
    PutPixels(popup, &picture, 0, 0, width, height, 0, 0);
  };
  // Maps popup-local coordinates to a row: -1 outside or on the 1-pixel border, clamped to the
  // last row. For example, y=45 gives (45-1)/20=2.
  auto rowAt = [&](int px, int py) {
    if (px < 0 || px >= width || py < 1 || py >= height - 1) {
      return -1;
    }
    return std::min((py - 1) / kMenuRowHeight, n - 1);
  };

  IPopupMenu* pChosen = nullptr;
  bool done = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kPromptTimeoutMs);
  // The loop ends on a choice, a dismissal, the view going away (mX null) or the timeout. The last
  // two return null.
  while (!done && mX && std::chrono::steady_clock::now() < deadline) {
    WaitForEvents(display, 20);
    while (!done && mX && XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.xany.window != popup) {
        // The editor keeps painting, but takes no input while the menu is up;
        // a press on it (or on any window of ours) dismisses the menu.
        if (e.type == Expose || e.type == DestroyNotify || e.type == ClientMessage) {
          HandleEvent(&e);
          // If the event closed the view (its window destroyed, or the window manager closing it),
          // the menu ends too.
          done = !mX || !mWindow;
        } else if (e.type == ButtonPress) {
          done = true;
        }
        continue;
      }
      switch (e.type) {
      case Expose:
        draw();
        break;
      case MotionNotify: {
        const int row = rowAt(e.xmotion.x, e.xmotion.y);
        if (row != hover) {
          hover = row;
          draw();
        }
        break;
      }
      // A press inside the menu does nothing, because choosing happens on release; press, drag and
      // release therefore picks an item.
      case ButtonPress:
        // A press outside the menu dismisses it.
        if (rowAt(e.xbutton.x, e.xbutton.y) < 0) {
          done = true;
        }
        break;
      case ButtonRelease: {
        const int row = rowAt(e.xbutton.x, e.xbutton.y);
        IPopupMenuItem* pItem = pMenu->GetItem(row);
        // Separators, disabled rows and titles choose nothing, and the menu stays up.
        if (!pItem || pItem->GetIsSeparator() || !pItem->GetEnabled() || pItem->GetIsTitle()) {
          break;
        }
        // A submenu opens to the right, overlapping by 4 pixels, with its first row level with the
        // clicked row. Its result, which may be null, ends this menu as well. Below depth 8 only;
        // past that, the click just closes the menu.
        if (IPopupMenu* pSub = pItem->GetSubmenu(); pSub && depth < 8) {
          pChosen = RunPopup(pSub, x + width - 4, y + 1 + row * kMenuRowHeight, depth + 1);
        } else if (!pSub) {
          // The index is set on the menu that owns the item, and that menu is returned.
          pMenu->SetChosenItemIdx(row);
          pChosen = pMenu;
        }
        done = true;
        break;
      }
      case KeyPress: {
        // Index 0 gives the unshifted keysym, so Escape is recognised whatever modifiers are held.
        KeySym keysym = XLookupKeysym(&e.xkey, 0);
        if (keysym == XK_Escape) {
          done = true;
        }
        break;
      }
      default:
        break;
      }
    }
  }
  // If the view closed during the loop, mX is gone and no cleanup calls are made on the
  // connection.
  if (mX) {
    if (grabbed) {
      XUngrabPointer(display, CurrentTime);
    }
    XUngrabKeyboard(display, CurrentTime);
    XDestroyWindow(display, popup);
    XFlush(display);
  }
  return pChosen;
}

// ---- Message boxes ----

int IGraphicsX11::ShowMessageBox(const char* text, const char* caption, int type) {
  // No box is shown while a menu or another box is running its loop; the answer is then
  // kMBNoAnswer.
  if (!mX || !mWindow || mPopupOpen) {
    return kMBNoAnswer;
  }
  Display* display = mX->display;
  // The button labels and the mapping from a pressed index to an answer both come from the type.
  // An index of -1 means no button was pressed.
  const std::vector<std::string> buttons = MessageBoxButtons(type);
  IText style(14);
  IRECT measured(0, 0, 0, 0);
  MeasureIText(&style, text ? text : "", &measured);
  const int nButtons = static_cast<int>(buttons.size());
  const int buttonW = 80;
  // The box is wide enough for the text plus 40, or for the buttons (90 each plus 30), and clamped
  // to 240..900. Two buttons with 150-pixel text give max(190, 210)=210, which becomes 240.
  const int width =
      std::clamp(std::max(measured.W() + 40, nButtons * (buttonW + 10) + 30), 240, 900);
  const int height = 110;
  const int buttonTop = height - 40;
  // Buttons are right-aligned, 10 pixels apart, with the last one ending 20 pixels from the edge.
  // A 240-wide box with two buttons puts them at 50 and 140.
  auto buttonLeft = [&](int i) { return width - (nButtons - i) * (buttonW + 10) - 10; };

  // A window of its own, for the window manager to place over the editor.
  XSetWindowAttributes attrs{};
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
  attrs.background_pixmap = None;
  const Window box =
      XCreateWindow(display, DefaultRootWindow(display), 100, 100, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWEventMask | CWBackPixmap, &attrs);
  XStoreName(display, box, caption && *caption ? caption : "Corvel");
  Window top = mWindow;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  // The transient-for window is the top-level one the editor sits in.
  while (XQueryTree(display, top, &root, &parent, &children, &n)) {
    if (children) {
      XFree(children);
    }
    if (parent == root || parent == 0) {
      break;
    }
    top = parent;
  }
  XSetTransientForHint(display, box, top);
  Atom wmDelete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // With WM_DELETE_WINDOW, the window manager's close button sends a ClientMessage instead of
  // destroying the box.
  XSetWMProtocols(display, box, &wmDelete, 1);
  XMapRaised(display, box);
  XFlush(display);

  Raster_MemBitmap picture(width, height);
  auto draw = [&] {
    Raster_IFont* pFont = CacheFont(&style);
    if (!picture.getBits() || !pFont) {
      return;
    }
    Fill(&picture, 0, 0, width, height, Raster_RGBA(236, 236, 236, 255));
    pFont->SetTextColor(Raster_RGBA(20, 20, 20, 255));
    RECT message{20, 10, width - 20, buttonTop - 10};
    pFont->DrawText(&picture, text ? text : "", -1, &message, DT_LEFT | DT_NOPREFIX);
    for (int i = 0; i < nButtons; ++i) {
      const int left = buttonLeft(i);
      Fill(&picture, left, buttonTop, buttonW, 26, Raster_RGBA(120, 120, 120, 255));
      // The first button is highlighted as the default that Return chooses.
      Fill(&picture, left + 1, buttonTop + 1, buttonW - 2, 24,
           i == 0 ? Raster_RGBA(205, 220, 245, 255) : Raster_RGBA(250, 250, 250, 255));
      RECT label{left, buttonTop, left + buttonW, buttonTop + 26};
      pFont->DrawText(&picture, buttons[static_cast<size_t>(i)].c_str(), -1, &label,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    PutPixels(box, &picture, 0, 0, width, height, 0, 0);
  };

  int pressed = -1;
  bool done = false;
  // Set for the box's lifetime, so menus and further boxes are refused meanwhile.
  mPopupOpen = true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kPromptTimeoutMs);
  while (!done && mX && std::chrono::steady_clock::now() < deadline) {
    WaitForEvents(display, 20);
    while (!done && mX && XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.xany.window != box) {
        if (e.type == Expose || e.type == DestroyNotify || e.type == ClientMessage) {
          HandleEvent(&e);
          done = !mX || !mWindow;
        }
        continue;
      }
      // draw repaints everything, so only the last Expose of a series (count 0) triggers it.
      if (e.type == Expose && e.xexpose.count == 0) {
        draw();
      } else if (e.type == ButtonRelease) {
        // A button counts when the release falls inside its 80x26 rectangle; a release anywhere
        // else does nothing.
        for (int i = 0; i < nButtons; ++i) {
          const int left = buttonLeft(i);
          if (e.xbutton.x >= left && e.xbutton.x < left + buttonW && e.xbutton.y >= buttonTop &&
              e.xbutton.y < buttonTop + 26) {
            pressed = i;
            done = true;
          }
        }
      } else if (e.type == KeyPress) {
        const KeySym keysym = XLookupKeysym(&e.xkey, 0);
        if (keysym == XK_Return || keysym == XK_KP_Enter) {
          pressed = 0;
          done = true;
        } else if (keysym == XK_Escape) {
          done = true;
        }
      } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete) {
        done = true;
      }
    }
  }
  mPopupOpen = false;
  if (mX) {
    XDestroyWindow(display, box);
    XFlush(display);
  }
  // pressed stays -1 after a timeout, Escape, a window-manager close or the view going away.
  return MessageBoxResult(type, pressed);
}
