// Corvel's editor in a real X server (a private Xvfb): the window shows the
// same pixels as the display-free editor, and pointer input sent through the
// server turns knobs inside host gestures. Lifecycle faults (reopening, the
// plug-in or the host window going first) stay clean under the sanitizers.
// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "CorvelEditor.h"
#include "IGraphicsHeadless.h"
#include "IGraphicsX11.h"
#include "XvfbServer.h"

#include "Corvel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "IKnobControls.h"
#include "IPopupMenu.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class RecordingCorvel : public Corvel {
public:
  RecordingCorvel() : Corvel(IPluginInstanceInfo{}) {}
  void BeginInformHostOfParamChange(int idx) override {
    mLog.push_back("begin " + std::to_string(idx));
  }
  void InformHostOfParamChange(int idx, double /*normalized*/) override {
    mLog.push_back("change " + std::to_string(idx));
  }
  void EndInformHostOfParamChange(int idx) override {
    mLog.push_back("end " + std::to_string(idx));
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : mLog) {
      n += l == line;
    }
    return n;
  }
  std::vector<std::string> mLog;
};

// The first knob of the layout: its control and parameter.
const CorvelEditorImage& FirstKnob() {
  for (const auto& image : CORVEL_EDITOR_LAYOUT) {
    if (image.kind == CorvelEditorImage::Kind::kKnob) {
      return image;
    }
  }
  return CORVEL_EDITOR_LAYOUT[0];
}

// The test's own connection, for reading the window back and sending input
// through the server as a user's devices would.
class XClient {
public:
  XClient() : mDisplay(XOpenDisplay(nullptr)) {}
  ~XClient() {
    if (mDisplay) {
      XCloseDisplay(mDisplay);
    }
  }
  ::Display* Get() const { return mDisplay; }

  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(mDisplay, -1, x, y, 0);
    XSync(mDisplay, False);
  }
  void Key(KeySym keysym, KeySym held = NoSymbol) {
    const KeyCode modifier = held == NoSymbol ? 0 : XKeysymToKeycode(mDisplay, held);
    const KeyCode code = XKeysymToKeycode(mDisplay, keysym);
    if (modifier) {
      XTestFakeKeyEvent(mDisplay, modifier, True, 0);
    }
    XTestFakeKeyEvent(mDisplay, code, True, 0);
    XTestFakeKeyEvent(mDisplay, code, False, 0);
    if (modifier) {
      XTestFakeKeyEvent(mDisplay, modifier, False, 0);
    }
    XSync(mDisplay, False);
  }
  // Waits until a top-level window of that name is mapped; false after the time.
  bool WaitForWindow(const char* name, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned n = 0;
      bool found = false;
      if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
          char* windowName = nullptr;
          XWindowAttributes wa{};
          if (XFetchName(mDisplay, children[i], &windowName) && windowName) {
            found = std::string(windowName) == name &&
                    XGetWindowAttributes(mDisplay, children[i], &wa) && wa.map_state == IsViewable;
            XFree(windowName);
          }
        }
        if (children) {
          XFree(children);
        }
      }
      if (found) {
        // Mapped is not yet grabbed: give the prompt a moment to take the pointer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void Button(unsigned button, bool press) {
    XTestFakeButtonEvent(mDisplay, button, press ? True : False, 0);
    XSync(mDisplay, False);
  }

private:
  ::Display* mDisplay;
};

// Another client that owns the clipboard and answers requests for its text
// from a thread of its own, as an application would while the editor waits.
class ClipboardOwner {
public:
  explicit ClipboardOwner(std::string text)
      : mText(std::move(text)), mDisplay(XOpenDisplay(nullptr)) {
    if (!mDisplay) {
      return;
    }
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    mClipboard = XInternAtom(mDisplay, "CLIPBOARD", False);
    mUtf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
    XSetSelectionOwner(mDisplay, mClipboard, mWindow, CurrentTime);
    XSync(mDisplay, False);
    mThread = std::thread([this] { Serve(); });
  }
  ~ClipboardOwner() {
    mStop = true;
    if (mThread.joinable()) {
      mThread.join();
    }
    if (mDisplay) {
      XDestroyWindow(mDisplay, mWindow);
      XCloseDisplay(mDisplay);
    }
  }
  bool Owns() const { return mDisplay && XGetSelectionOwner(mDisplay, mClipboard) == mWindow; }

private:
  void Serve() {
    while (!mStop) {
      while (XPending(mDisplay) > 0) {
        XEvent event;
        XNextEvent(mDisplay, &event);
        if (event.type == SelectionRequest) {
          Answer(event.xselectionrequest);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = mDisplay;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = 0; // refused, unless it asks for text
    if (request.target == mUtf8) {
      XChangeProperty(mDisplay, request.requestor, request.property, mUtf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(mText.data()),
                      static_cast<int>(mText.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(mDisplay, request.requestor, False, 0, &reply);
    XFlush(mDisplay);
  }

  std::string mText;
  ::Display* mDisplay;
  Window mWindow = 0;
  Atom mClipboard = 0;
  Atom mUtf8 = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

class X11Editor : public ::testing::Test {
protected:
  void SetUp() override {
    if (!SharedXvfb().Running()) {
      GTEST_FAIL() << "Xvfb did not start";
    }
    mClient = std::make_unique<XClient>();
    ASSERT_NE(mClient->Get(), nullptr);
    plug = std::make_unique<RecordingCorvel>();
    gui = new IGraphicsX11(plug.get(), CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT, CORVEL_EDITOR_FPS,
                           CORVEL_TEST_IMAGE_DIR);
    ASSERT_NE(CreateCorvelEditor(plug.get(), gui), nullptr);
  }

  // Runs the editor's loop for a while, as a host's idle callback would.
  void Pump(int ms = 150) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      XSync(Client().Get(), False);
      gui->Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Corvel's knobs keep the right button for nothing; the first one is made
  // to prompt for a value, and the editor opened.
  void OpenWithAPromptingKnob() {
    auto* knob = dynamic_cast<IKnobMultiControl*>(gui->GetControl(FirstKnob().controlIdx));
    ASSERT_NE(knob, nullptr);
    knob->SetPromptEnabled(true);
    ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
    Pump();
  }

  XClient& Client() { return *mClient; }
  IRECT KnobRect() { return gui->GetControl(FirstKnob().controlIdx)->GetRECT(); }
  double KnobParam() { return plug->GetParam(FirstKnob().paramIdx)->Value(); }

  std::unique_ptr<XClient> mClient;
  std::unique_ptr<RecordingCorvel> plug;
  IGraphicsX11* gui = nullptr; // owned by the plug-in
};

TEST_F(X11Editor, TheWindowShowsTheDisplayFreePictureAfterTwoTimerTicks) {
  // A parameter away from its default, so the picture is not only the start.
  plug->SetParameterFromHost(FirstKnob().paramIdx, 17);
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  gui->OnTimer();
  gui->OnTimer();
  XSync(Client().Get(), False);

  RecordingCorvel reference;
  reference.SetParameterFromHost(FirstKnob().paramIdx, 17);
  auto* headless = new IGraphicsHeadless(&reference, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                         CORVEL_EDITOR_FPS, CORVEL_TEST_IMAGE_DIR);
  ASSERT_NE(CreateCorvelEditor(&reference, headless), nullptr);
  ASSERT_TRUE(headless->FailedImageLoads().empty());
  IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  headless->Draw(&whole);

  // The pixels travel on the editor's own connection: read until the server
  // has put them (or give up after a second).
  Raster_IBitmap* pExpected = headless->GetScreenBitmap();
  std::string firstDifferences;
  int differing = -1;
  for (int attempt = 0; attempt < 50 && differing != 0; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XImage* image = XGetImage(Client().Get(), gui->WindowId(), 0, 0, CORVEL_EDITOR_WIDTH,
                              CORVEL_EDITOR_HEIGHT, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    differing = 0;
    firstDifferences.clear();
    for (int y = 0; y < CORVEL_EDITOR_HEIGHT; ++y) {
      for (int x = 0; x < CORVEL_EDITOR_WIDTH; ++x) {
        const unsigned long shown = XGetPixel(image, x, y) & 0xFFFFFFu;
        const unsigned long want =
            pExpected->getBits()[static_cast<size_t>(y) * pExpected->getRowSpan() + x] & 0xFFFFFFu;
        if (shown != want && differing++ < 5) {
          std::ostringstream line;
          line << "pixel " << x << "," << y << ": " << std::hex << shown << " not " << want << "\n";
          firstDifferences += line.str();
        }
      }
    }
    XDestroyImage(image);
  }
  EXPECT_EQ(differing, 0) << firstDifferences;
}

TEST_F(X11Editor, ADragOnAKnobTurnsItInsideOneGesture) {
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  const double before = KnobParam();
  const IRECT r = KnobRect();
  const int cx = (r.L + r.R) / 2;
  const int cy = (r.T + r.B) / 2;
  Client().MoveTo(cx, cy);
  Pump(30);
  Client().Button(1, true);
  Pump(30);
  for (int step = 1; step <= 8; ++step) {
    Client().MoveTo(cx, cy - 10 * step);
    Pump(20);
  }
  Client().Button(1, false);
  Pump(60);
  const int param = FirstKnob().paramIdx;
  EXPECT_GT(KnobParam(), before);
  EXPECT_EQ(plug->Count("begin " + std::to_string(param)), 1);
  EXPECT_EQ(plug->Count("end " + std::to_string(param)), 1);
  EXPECT_GT(plug->Count("change " + std::to_string(param)), 0);
  EXPECT_EQ(plug->mLog.back(), "end " + std::to_string(param));
}

TEST_F(X11Editor, ClicksLandOnThePixelsTheyHit) {
  const CorvelEditorImage* pSwitch = nullptr;
  for (const auto& image : CORVEL_EDITOR_LAYOUT) {
    if (image.kind == CorvelEditorImage::Kind::kSwitch) {
      pSwitch = &image;
      break;
    }
  }
  ASSERT_NE(pSwitch, nullptr);
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  const IRECT r = gui->GetControl(pSwitch->controlIdx)->GetRECT();
  const auto value = [&] { return plug->GetParam(pSwitch->paramIdx)->Value(); };
  const double before = value();
  // Just outside the switch's top left corner: nothing; its corner pixel: a
  // toggle. A view that shifted clicks by a pixel or two would miss both.
  struct Case {
    int x, y;
    bool toggles;
  };
  const Case cases[] = {{r.L - 1, r.T, false}, {r.L, r.T - 1, false}, {r.L, r.T, true}};
  double expected = before;
  for (const Case& c : cases) {
    Client().MoveTo(c.x, c.y);
    Client().Button(1, true);
    Client().Button(1, false);
    // Apart enough not to make a double-click.
    Pump(450);
    if (c.toggles) {
      expected = 1.0 - expected;
    }
    EXPECT_EQ(value(), expected) << c.x << "," << c.y;
  }
}

TEST_F(X11Editor, TheWheelStepsAKnobAndADoubleClickResetsIt) {
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  const double opened = KnobParam();
  const IRECT r = KnobRect();
  Client().MoveTo((r.L + r.R) / 2, (r.T + r.B) / 2);
  Pump(30);
  // A wheel step is a small part of the knob's range: several make a step
  // of the parameter.
  for (int i = 0; i < 6; ++i) {
    Client().Button(4, true);
    Client().Button(4, false);
  }
  Pump(60);
  EXPECT_GT(KnobParam(), opened);

  Client().Button(1, true);
  Client().Button(1, false);
  Client().Button(1, true);
  Client().Button(1, false);
  Pump(60);
  EXPECT_EQ(KnobParam(), opened);
}

TEST_F(X11Editor, ARightClickOpensATextFieldThatTakesTypedDigits) {
  ASSERT_NO_FATAL_FAILURE(OpenWithAPromptingKnob());
  const IRECT r = KnobRect();
  const int cx = (r.L + r.R) / 2;
  const int cy = (r.T + r.B) / 2;
  Client().MoveTo(cx, cy);
  Client().Button(3, true);
  Client().Button(3, false);
  Pump(60);
  ASSERT_TRUE(gui->TextEntryOpen());
  EXPECT_EQ(gui->TextEntryValue(), "10");

  // While the field is open a drag (starting in the field) reaches no control.
  const size_t heard = plug->mLog.size();
  Client().Button(1, true);
  Pump(20);
  Client().MoveTo(cx, cy - 40);
  Pump(40);
  Client().Button(1, false);
  Pump(40);
  EXPECT_EQ(plug->mLog.size(), heard);
  EXPECT_TRUE(gui->TextEntryOpen());
  // A press elsewhere in the editor ends the edit, keeping the text.
  Client().MoveTo(5, 5);
  Client().Button(1, true);
  Client().Button(1, false);
  Pump(40);
  EXPECT_FALSE(gui->TextEntryOpen());
  EXPECT_EQ(KnobParam(), 10.0);

  Client().MoveTo(cx + 30, cy + 30);
  Client().Button(3, true);
  Client().Button(3, false);
  Pump(60);
  ASSERT_TRUE(gui->TextEntryOpen());
  // The starting text is selected: typing replaces it; letters are refused.
  for (KeySym key : {XK_1, XK_x, XK_5}) {
    Client().Key(key);
  }
  Pump(40);
  EXPECT_EQ(gui->TextEntryValue(), "15");
  Client().Key(XK_Return);
  Pump(60);
  EXPECT_FALSE(gui->TextEntryOpen());
  EXPECT_EQ(KnobParam(), 15.0);

  Client().Button(3, true);
  Client().Button(3, false);
  Pump(60);
  ASSERT_TRUE(gui->TextEntryOpen());
  Client().Key(XK_3);
  Client().Key(XK_Escape);
  Pump(60);
  EXPECT_FALSE(gui->TextEntryOpen());
  EXPECT_EQ(KnobParam(), 15.0);
}

TEST_F(X11Editor, APasteIntoTheTextFieldKeepsOnlyWhatTypingCould) {
  ASSERT_NO_FATAL_FAILURE(OpenWithAPromptingKnob());
  const IRECT r = KnobRect();
  Client().MoveTo((r.L + r.R) / 2, (r.T + r.B) / 2);
  Client().Button(3, true);
  Client().Button(3, false);
  Pump(60);
  ASSERT_TRUE(gui->TextEntryOpen());

  // Nothing on the clipboard: the selected text stays as it was.
  Client().Key(XK_v, XK_Control_L);
  Pump(60);
  EXPECT_EQ(gui->TextEntryValue(), "10");

  ClipboardOwner owner("1x7\n");
  ASSERT_TRUE(owner.Owns());
  Client().Key(XK_v, XK_Control_L);
  Pump(100);
  EXPECT_EQ(gui->TextEntryValue(), "17");
  Client().Key(XK_Return);
  Pump(60);
  EXPECT_FALSE(gui->TextEntryOpen());
  EXPECT_EQ(KnobParam(), 17.0);
}

TEST_F(X11Editor, KeysTheEditorDoesNotTakeGoToTheHostWindow) {
  ::Display* d = Client().Get();
  const Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1200, 400, 0, 0, 0);
  XSelectInput(d, host, KeyPressMask);
  XMapWindow(d, host);
  XSync(d, False);
  ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(host))), nullptr);
  Pump();
  // The pointer over a knob (the server gives keys to the window under it).
  const IRECT r = KnobRect();
  Client().MoveTo((r.L + r.R) / 2, (r.T + r.B) / 2);
  std::vector<KeySym> heard;
  for (KeySym key : {XK_F5, XK_a, XK_space}) {
    Client().Key(key);
    Pump(60);
    XSync(d, False);
    XEvent event;
    while (XCheckTypedWindowEvent(d, host, KeyPress, &event)) {
      EXPECT_TRUE(event.xkey.send_event); // passed on by the editor
      heard.push_back(XLookupKeysym(&event.xkey, 0));
    }
  }
  EXPECT_EQ(heard, (std::vector<KeySym>{XK_F5, XK_a, XK_space}));
  gui->CloseWindow();
  XDestroyWindow(d, host);
  XSync(d, False);
}

TEST_F(X11Editor, APopupMenuIsChosenFromOrDismissed) {
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  IPopupMenu menu;
  menu.AddItem("first");
  menu.AddItem("second");
  menu.AddItem("third");
  IRECT area(100, 100, 200, 120);
  // The user, in another thread, as the menu's loop holds this one.
  std::thread user([] {
    XClient hand;
    hand.WaitForWindow("Corvel menu");
    hand.MoveTo(130, 120 + 1 + 20 + 10); // the second row
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hand.Button(1, true);
    hand.Button(1, false);
  });
  auto started = std::chrono::steady_clock::now();
  IPopupMenu* chosen = gui->CreateIPopupMenu(&menu, &area);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  user.join();
  EXPECT_EQ(chosen, &menu);
  EXPECT_EQ(menu.GetChosenItemIdx(), 1);
  EXPECT_FALSE(gui->PopupOpen());

  std::thread dismiss([] {
    XClient hand;
    hand.WaitForWindow("Corvel menu");
    hand.Key(XK_Escape);
  });
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(gui->CreateIPopupMenu(&menu, &area), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  dismiss.join();

  std::thread outside([] {
    XClient hand;
    hand.WaitForWindow("Corvel menu");
    hand.MoveTo(900, 280);
    hand.Button(1, true);
    hand.Button(1, false);
  });
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(gui->CreateIPopupMenu(&menu, &area), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  outside.join();
  // The editor is as it was: a click on the knob still reaches it.
  Pump(50);
  EXPECT_EQ(gui->GetMouseCapture(), -1);
}

TEST_F(X11Editor, AMessageBoxAnswersByTheButtonPressed) {
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  // Without a window manager the box opens where it asks to be: (100, 100),
  // 240 wide; its buttons sit at the bottom right, the default first.
  struct Case {
    int type;
    int clickX; // in the box
    int want;
  };
  const Case cases[] = {
      {kMB_OKCANCEL, 240 - 10 - 90 + 40, kMBAlternate}, // "Cancel"
      {kMB_OKCANCEL, 240 - 10 - 180 + 40, kMBDefault},  // "OK"
  };
  for (const Case& c : cases) {
    std::thread user([c] {
      XClient hand;
      hand.WaitForWindow("Question");
      hand.MoveTo(100 + c.clickX, 100 + 110 - 40 + 13);
      hand.Button(1, true);
      hand.Button(1, false);
    });
    EXPECT_EQ(gui->ShowMessageBox("Replace the preset?", "Question", c.type), c.want);
    user.join();
  }
  std::thread escape([] {
    XClient hand;
    hand.WaitForWindow("Question");
    hand.MoveTo(150, 150);
    hand.Key(XK_Escape);
  });
  EXPECT_EQ(gui->ShowMessageBox("Nothing to say", "Question", kMB_YESNO), kMBNoAnswer);
  escape.join();
}

TEST_F(X11Editor, AHiddenCursorComesBackWhereItWasHidden) {
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump();
  Client().MoveTo(50, 60);
  gui->HideMouseCursor();
  Client().MoveTo(300, 200);
  gui->ShowMouseCursor();
  // The editor's warp travels on its own connection: wait for the server to
  // have done it.
  int x = 0, y = 0;
  for (int i = 0; i < 100 && !(x == 50 && y == 60); ++i) {
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    ASSERT_TRUE(XQueryPointer(Client().Get(), DefaultRootWindow(Client().Get()), &root, &child, &x,
                              &y, &wx, &wy, &mask));
    if (!(x == 50 && y == 60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
}

TEST_F(X11Editor, OpenCloseAndReopenManyTimes) {
  for (int i = 0; i < 100; ++i) {
    ASSERT_NE(gui->OpenWindow(nullptr), nullptr) << i;
    gui->Idle();
    gui->CloseWindow();
    EXPECT_EQ(gui->GetWindow(), nullptr);
    EXPECT_FALSE(gui->Idle());
  }
}

TEST_F(X11Editor, ThePlugInMayGoWhileItsWindowIsOpen) {
  ASSERT_NE(gui->OpenWindow(nullptr), nullptr);
  Pump(50);
  const auto window = gui->WindowId();
  plug.reset();
  // The window went with the editor.
  XWindowAttributes wa;
  XSync(Client().Get(), False);
  int (*previous)(::Display*, XErrorEvent*) =
      XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  EXPECT_EQ(XGetWindowAttributes(Client().Get(), window, &wa), 0);
  XSetErrorHandler(previous);
}

TEST_F(X11Editor, TheHostWindowMayGoFirst) {
  ::Display* d = Client().Get();
  const Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1200, 400, 0, 0, 0);
  XMapWindow(d, host);
  XSync(d, False);
  ASSERT_NE(gui->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(host))), nullptr);
  Pump(50);
  XDestroyWindow(d, host);
  XSync(d, False);
  Pump(50);
  EXPECT_EQ(gui->GetWindow(), nullptr);
  EXPECT_FALSE(gui->Idle());
  plug->SetParameterFromHost(FirstKnob().paramIdx, 3);
  gui->CloseWindow();
}

} // namespace
