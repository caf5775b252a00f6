// Corvel's LV2 user interface in a real LV2 host: jalv on a JACK server with
// the dummy driver (no sound hardware), inside a private Xvfb. The host
// loads the interface (through its show and idle interfaces: jalv's console
// front end, which runs beside the sanitizers), the editor shows the same
// pixels as the display-free one, a drag through the X server turns a knob,
// and closing the editor's window ends the host's interface loop cleanly.
// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CorvelEditor.h"
#include "CorvelIdentity.h"
#include "DummyJackServer.h"
#include "IGraphicsHeadless.h"
#include "Raster_Bitmap.h"
#include "Raster_PNG.h"
#include "XvfbServer.h"

#include "Corvel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const CorvelEditorImage& FirstKnob() {
  for (const auto& image : CORVEL_EDITOR_LAYOUT) {
    if (image.kind == CorvelEditorImage::Kind::kKnob) {
      return image;
    }
  }
  return CORVEL_EDITOR_LAYOUT[0];
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The top-level window with the name, or 0.
Window FindWindow(Display* display, const char* name) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      char* windowName = nullptr;
      if (XFetchName(display, children[i], &windowName) && windowName) {
        if (std::string(windowName) == name) {
          found = children[i];
        }
        XFree(windowName);
      }
    }
    if (children) {
      XFree(children);
    }
  }
  return found;
}

// The window's pixels as a bitmap (B, G, R and opaque alpha).
std::unique_ptr<Raster_MemBitmap> ReadWindow(Display* display, Window window) {
  XImage* image = XGetImage(display, window, 0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                            AllPlanes, ZPixmap);
  if (!image) {
    return nullptr;
  }
  auto bitmap = std::make_unique<Raster_MemBitmap>(CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  for (int y = 0; y < CORVEL_EDITOR_HEIGHT; ++y) {
    for (int x = 0; x < CORVEL_EDITOR_WIDTH; ++x) {
      bitmap->getBits()[static_cast<size_t>(y) * bitmap->getRowSpan() + x] =
          static_cast<Raster_PixelValue>(XGetPixel(image, x, y) | 0xFF000000u);
    }
  }
  XDestroyImage(image);
  return bitmap;
}

int CountDifferences(Raster_IBitmap* a, Raster_IBitmap* b, const IRECT& r) {
  int n = 0;
  for (int y = r.T; y < r.B; ++y) {
    for (int x = r.L; x < r.R; ++x) {
      const auto pa = a->getBits()[static_cast<size_t>(y) * a->getRowSpan() + x] & 0xFFFFFFu;
      const auto pb = b->getBits()[static_cast<size_t>(y) * b->getRowSpan() + x] & 0xFFFFFFu;
      n += pa != pb;
    }
  }
  return n;
}

// The display-free editor of the plug-in, drawn whole: what a window showing
// that plug-in's editor must show. The plug-in owns it.
IGraphicsHeadless* DrawReference(Corvel& plug) {
  auto* headless = new IGraphicsHeadless(&plug, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                         CORVEL_EDITOR_FPS, CORVEL_LV2_DIR "/corvel.lv2");
  if (!CreateCorvelEditor(&plug, headless)) {
    return nullptr;
  }
  IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  headless->Draw(&whole);
  return headless;
}

// Reads the window until its pixels over `r` equal `want`'s (or, with
// `equal` false, until they differ), for up to five seconds: the host
// repaints in its own time. The last read; *differing gets its count.
std::unique_ptr<Raster_MemBitmap> WaitForPixels(Display* display, Window window,
                                                Raster_IBitmap* want, const IRECT& r, bool equal,
                                                int* differing) {
  std::unique_ptr<Raster_MemBitmap> shown;
  *differing = -1;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = ReadWindow(display, window);
    if (!shown) {
      return nullptr;
    }
    *differing = CountDifferences(shown.get(), want, r);
    if ((*differing == 0) == equal) {
      break;
    }
  }
  return shown;
}

// Presses on the middle of `r` (the window's coordinates) and drags 60
// pixels up, as a user turns a knob up.
void DragUp(Display* display, Window window, const IRECT& r) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), (r.L + r.R) / 2,
                        (r.T + r.B) / 2, &x, &y, &child);
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XSync(display, False);
  for (int step = 1; step <= 6; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeMotionEvent(display, -1, x, y - 10 * step, 0);
    XSync(display, False);
  }
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
}

// The window shows what the display-free editor of `reference` draws (its
// pixels, all of them), and a drag up on the first knob turns that knob.
// Screenshots: `pictures` + ".png", and + "-dragged.png" after the drag.
void ExpectShownAndTurned(Display* display, Window window, Corvel& reference,
                          const std::string& pictures) {
  IGraphicsHeadless* headless = DrawReference(reference);
  ASSERT_NE(headless, nullptr);
  const IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  int differing = -1;
  auto shown = WaitForPixels(display, window, headless->GetScreenBitmap(), whole, true, &differing);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Raster_WritePNG((pictures + ".png").c_str(), shown.get(), false));

  const IRECT knob = headless->GetControl(FirstKnob().controlIdx)->GetRECT();
  DragUp(display, window, knob);
  shown = WaitForPixels(display, window, headless->GetScreenBitmap(), knob, false, &differing);
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(differing, 0);
  EXPECT_TRUE(Raster_WritePNG((pictures + "-dragged.png").c_str(), shown.get(), false));
}

TEST(Jalv, ShowsTheEditorAndTakesADrag) {
  ASSERT_TRUE(SharedXvfb().Running());
  const std::string logDir = CORVEL_TEST_OUTPUT_DIR;
  DummyJackServer jack(logDir);
  ASSERT_TRUE(jack.Running()) << jack.Log();

  // The module is built with the sanitizers and jalv is not: their runtime
  // goes in first. jalv's own allocations are not ours to check.
  std::vector<std::string> hostEnv = jack.Env();
  hostEnv.push_back("LV2_PATH=" CORVEL_LV2_DIR);
  if (std::string(CORVEL_HOST_PRELOAD).size() > 0) {
    hostEnv.push_back("LD_PRELOAD=" CORVEL_HOST_PRELOAD);
    hostEnv.push_back("ASAN_OPTIONS=detect_leaks=0");
  }
  const std::string jalvLog = logDir + "/jalv.log";
  ChildProcess jalv({"jalv", "-s", CORVEL_LV2_URI_STEREO}, hostEnv, jalvLog);
  ASSERT_TRUE(jalv.Started());

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Window window = 0;
  for (int i = 0; i < 300 && !window && jalv.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = FindWindow(display, "Corvel");
  }
  ASSERT_NE(window, 0u) << ReadFile(jalvLog);
  XWindowAttributes wa{};
  ASSERT_TRUE(XGetWindowAttributes(display, window, &wa));
  EXPECT_EQ(wa.width, CORVEL_EDITOR_WIDTH);
  EXPECT_EQ(wa.height, CORVEL_EDITOR_HEIGHT);

  // What the display-free editor draws is what the window shows once the
  // timer has run; a drag up on the knob turns it.
  Corvel reference{IPluginInstanceInfo{}};
  ExpectShownAndTurned(display, window, reference, logDir + "/jalv-editor");

  // The user closes the editor: the interface tells the host it is gone, and
  // the host leaves its loop and shuts down without a fault.
  EXPECT_TRUE(jalv.Running()) << ReadFile(jalvLog);
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  jalv.Stop(5000);
  EXPECT_EQ(ReadFile(jalvLog).find("ERROR: AddressSanitizer"), std::string::npos)
      << ReadFile(jalvLog);
}

#if CORVEL_JALV_GTK
// The window of the size deepest under `from` (a host's own frames around
// the editor share its size), or 0.
Window FindDeepestOfSize(Display* display, Window from, int width, int height) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      found = FindDeepestOfSize(display, children[i], width, height);
      XWindowAttributes wa{};
      if (!found && XGetWindowAttributes(display, children[i], &wa) && wa.width == width &&
          wa.height == height && wa.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (children) {
      XFree(children);
    }
  }
  return found;
}

// jalv's GTK front end embeds the X11 interface in a window of its own
// through its host library and sends it the controls' values as it opens: a
// value the host sets (on its command line here) shows on the knob, and the
// embedded editor takes a drag. It runs only where the module is
// built without the sanitizers: GTK does not start with their runtime loaded
// into an uninstrumented program.
TEST(JalvGtk, AValueTheHostSetsShowsOnTheKnobAndADragTurnsIt) {
  ASSERT_TRUE(SharedXvfb().Running());
  const std::string logDir = CORVEL_TEST_OUTPUT_DIR;
  DummyJackServer jack(logDir);
  ASSERT_TRUE(jack.Running()) << jack.Log();
  std::vector<std::string> hostEnv = jack.Env();
  hostEnv.push_back("LV2_PATH=" CORVEL_LV2_DIR);
  hostEnv.push_back("GDK_BACKEND=x11");
  hostEnv.push_back("NO_AT_BRIDGE=1"); // no accessibility bus beside a test's X server
  const std::string jalvLog = logDir + "/jalv-gtk.log";
  ChildProcess jalv({"jalv.gtk3", "-c", "low_gain_left=17", CORVEL_LV2_URI_STEREO}, hostEnv,
                    jalvLog);
  ASSERT_TRUE(jalv.Started());

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Window window = 0;
  for (int i = 0; i < 300 && !window && jalv.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = FindDeepestOfSize(display, DefaultRootWindow(display), CORVEL_EDITOR_WIDTH,
                               CORVEL_EDITOR_HEIGHT);
  }
  ASSERT_NE(window, 0u) << ReadFile(jalvLog);

  // Embedded in the host's own window, the editor shows the host's value and
  // takes a drag.
  Corvel reference{IPluginInstanceInfo{}};
  reference.SetParameterFromHost(kLowGainL, 17);
  ExpectShownAndTurned(display, window, reference, logDir + "/jalv-gtk-editor");

  EXPECT_TRUE(jalv.Running()) << ReadFile(jalvLog);
  XCloseDisplay(display);
  jalv.Stop(5000);
}
#endif

} // namespace
