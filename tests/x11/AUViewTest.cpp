// The AudioUnit view door, as corvel-auhost opens it through the bundle's
// doors only, in a private Xvfb: the window shows the display-free picture,
// the user closing the window ends the host's loop, and a unit disposed of
// before its view is removed leaves nothing broken.
// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CorvelEditor.h"
#include "IGraphicsHeadless.h"
#include "Raster_PNG.h"
#include "XvfbServer.h"

#include "Corvel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The bundle path reaches the host as its argument and, below, the headless reference editor as
// its resource root through "/Contents/Resources".
const std::string kBundle = CORVEL_AU_BUNDLE_DIR;
const std::string kOut = CORVEL_TEST_OUTPUT_DIR;

// The whole file as one string; a log that was never written gives an empty string, so the failure
// messages below still print.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ChildProcess adds this entry to the environment the test already has, so the host inherits
// everything else, including whatever XOpenDisplay(nullptr) here reads to find the server.
std::vector<std::string> HostEnv() {
  return {"FONTCONFIG_FILE=" CORVEL_TEST_FONTCONFIG};
}

// Only the root's direct children are searched, and the first whose name equals `name` exactly
// wins; 0 when there is none or XQueryTree fails. Every fetched name and the child list go back
// through XFree.
Window FindWindow(Display* display, const char* name) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      char* windowName = nullptr;
      if (XFetchName(display, children[i], &windowName) && windowName) {
        // A mismatch leaves found at 0, which keeps the loop going to the next child.
        found = std::string(windowName) == name ? children[i] : 0;
        XFree(windowName);
      }
    }
    if (children) {
      XFree(children);
    }
  }
  return found;
}

// Polls every 30 ms, up to 300 times (about 9 s), and gives up at once when the host exits, so a
// host that crashes on start fails the test quickly with its log.
Window WaitForWindow(Display* display, ChildProcess& host) {
  Window window = 0;
  for (int i = 0; i < 300 && !window && host.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    window = FindWindow(display, "Corvel");
  }
  return window;
}

class AUView : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_FAIL returns from SetUp, leaving mDisplay null, which TearDown checks before closing.
    if (!SharedXvfb().Running()) {
      GTEST_FAIL() << "Xvfb did not start";
    }
    mDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(mDisplay, nullptr);
  }
  void TearDown() override {
    if (mDisplay) {
      XCloseDisplay(mDisplay);
    }
  }
  Display* mDisplay = nullptr;
};

TEST_F(AUView, ShowOpensTheEditorThroughTheDoorsWithTheDisplayFreePicture) {
  const std::string log = kOut + "/auhost-show.log";
  // With "--seconds 3" the host ends by itself, which is what the Wait(10000) at the end expects
  // to see with status 0.
  ChildProcess host({CORVEL_AUHOST, "show", kBundle, "--seconds", "3"}, HostEnv(), log);
  const Window window = WaitForWindow(mDisplay, host);
  ASSERT_NE(window, 0u) << ReadFile(log);

  // A fresh plug-in with default parameters, drawn whole by the display-free editor, gives the
  // pixels the host's window must show.
  Corvel reference{IPluginInstanceInfo{}};
  auto* headless = new IGraphicsHeadless(&reference, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                         CORVEL_EDITOR_FPS, kBundle + "/Contents/Resources");
  ASSERT_NE(CreateCorvelEditor(&reference, headless), nullptr);
  // An empty list means the reference drew with the bundle's own images, so a mismatch below
  // cannot come from artwork missing in the reference.
  ASSERT_TRUE(headless->FailedImageLoads().empty());
  IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  headless->Draw(&whole);
  Raster_IBitmap* pWant = headless->GetScreenBitmap();

  Raster_MemBitmap shown(CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  // Starting at -1 makes the loop read at least once; it rereads every 50 ms, up to 40 times
  // (about 2 s), until no pixel differs, since the host paints in its own time.
  int differing = -1;
  for (int attempt = 0; attempt < 40 && differing != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XImage* image = XGetImage(mDisplay, window, 0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                              AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    differing = 0;
    for (int y = 0; y < CORVEL_EDITOR_HEIGHT; ++y) {
      for (int x = 0; x < CORVEL_EDITOR_WIDTH; ++x) {
        const auto pixel = static_cast<Raster_PixelValue>(XGetPixel(image, x, y));
        // The screenshot keeps the last read with alpha forced opaque; the comparison below masks
        // both sides to their low 24 bits, so only the colour channels count.
        shown.getBits()[static_cast<size_t>(y) * shown.getRowSpan() + x] = pixel | 0xFF000000u;
        differing +=
            (pixel & 0xFFFFFFu) !=
            (pWant->getBits()[static_cast<size_t>(y) * pWant->getRowSpan() + x] & 0xFFFFFFu);
      }
    }
    XDestroyImage(image);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Raster_WritePNG((kOut + "/auhost-show.png").c_str(), &shown, false));
  EXPECT_EQ(host.Wait(10000), 0) << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("Corvel View: window 0x"), std::string::npos) << ReadFile(log);
}

TEST_F(AUView, ClosingTheWindowEndsTheHostsLoop) {
  const std::string log = kOut + "/auhost-close.log";
  ChildProcess host({CORVEL_AUHOST, "show", kBundle}, HostEnv(), log);
  const Window window = WaitForWindow(mDisplay, host);
  ASSERT_NE(window, 0u) << ReadFile(log);
  // What a window manager sends when the user clicks the close button.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
  // With an empty event mask, XSendEvent delivers the event to the client that created the window,
  // which is the host.
  XSendEvent(mDisplay, window, False, NoEventMask, &close);
  // Flushes the event to the server before the wait starts counting.
  XSync(mDisplay, False);
  EXPECT_EQ(host.Wait(10000), 0) << ReadFile(log);
  // Once the host has exited, its window is gone from the root's children.
  EXPECT_EQ(FindWindow(mDisplay, "Corvel"), 0u);
}

TEST_F(AUView, AUnitDisposedOfBeforeItsViewLeavesTheViewInert) {
  const std::string log = kOut + "/auhost-dispose.log";
  // "--dispose-first" makes the host dispose of the unit before removing its view; the view must
  // close and the host exit 0 without a crash.
  ChildProcess host({CORVEL_AUHOST, "show", kBundle, "--seconds", "0.5", "--dispose-first"},
                    HostEnv(), log);
  EXPECT_EQ(host.Wait(15000), 0) << ReadFile(log);
  EXPECT_EQ(FindWindow(mDisplay, "Corvel"), 0u);
}

} // namespace
