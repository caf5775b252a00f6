// Corvel's LV2 user interface module loaded as a host loads it, in a private
// Xvfb: the editor sits in the host's window, a drag writes the control port
// inside touch, a port event from the host moves the knob's picture, and the
// host may close its window before the interface.
// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "CorvelEditor.h"
#include "CorvelIdentity.h"
#include "IGraphicsHeadless.h"
#include "IPluginStandalone.h"
#include "XvfbServer.h"

#include "Corvel.h"

#include <lv2/ui/ui.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The first knob in the layout; with no knob at all it falls back to entry 0.
const CorvelEditorImage& FirstKnob() {
  for (const auto& image : CORVEL_EDITOR_LAYOUT) {
    if (image.kind == CorvelEditorImage::Kind::kKnob) {
      return image;
    }
  }
  return CORVEL_EDITOR_LAYOUT[0];
}

// What the interface told the host.
struct HostRecord {
  // Each (port, value) the interface wrote through Write, in order.
  std::vector<std::pair<uint32_t, float>> writes;
  // Each (port, grabbed) the interface passed to Touch, in order.
  std::vector<std::pair<uint32_t, bool>> touches;
  // Each (width, height) the interface requested through Resize.
  std::vector<std::pair<int, int>> sizes;
};

// The host's write function: controller is the &mRecord given to instantiate. Only format 0, a
// single float control value, is expected; a failed ASSERT returns before the value is recorded.
void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
           const void* buffer) {
  auto* record = static_cast<HostRecord*>(controller);
  ASSERT_EQ(size, sizeof(float));
  ASSERT_EQ(format, 0u);
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  record->writes.emplace_back(port, value);
}

void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
  static_cast<HostRecord*>(handle)->touches.emplace_back(port, grabbed);
}

// Returning 0 accepts the requested size.
int Resize(LV2UI_Feature_Handle handle, int w, int h) {
  static_cast<HostRecord*>(handle)->sizes.emplace_back(w, h);
  return 0;
}

class LV2UI : public ::testing::Test {
protected:
  void SetUp() override {
    if (!SharedXvfb().Running()) {
      GTEST_FAIL() << "Xvfb did not start";
    }
    mDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(mDisplay, nullptr);
    // RTLD_NOW makes an unresolved symbol fail here rather than at first call; RTLD_LOCAL keeps
    // the module's symbols out of the test's global namespace.
    mModule = dlopen(CORVEL_LV2_UI_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mModule, nullptr) << dlerror();
    auto entry =
        reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(mModule, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    // Index 0 is the module's only interface; index 1 must give null.
    mDescriptor = entry(0);
    ASSERT_NE(mDescriptor, nullptr);
    EXPECT_STREQ(mDescriptor->URI, CORVEL_LV2_URI_UI);
    EXPECT_EQ(entry(1), nullptr);
    // The host's window has the editor's size, and is mapped and synced before any interface
    // attaches to it.
    mHost = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, CORVEL_EDITOR_WIDTH,
                                CORVEL_EDITOR_HEIGHT, 0, 0, 0);
    XMapWindow(mDisplay, mHost);
    XSync(mDisplay, False);
  }

  void TearDown() override {
    if (mHandle) {
      // Cleanup runs before dlclose, since its code lives in the module; the display closes last.
      mDescriptor->cleanup(mHandle);
    }
    if (mModule) {
      dlclose(mModule);
    }
    if (mDisplay) {
      XCloseDisplay(mDisplay);
    }
  }

  // The feature structures are members, so they outlive this call. The parent feature carries the
  // host window's id cast into a pointer. mWidget and mIdle are set only when a handle comes back;
  // an unknown plug-in URI gives null.
  LV2UI_Handle Instantiate(const char* pluginURI) {
    mParentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(mHost))};
    mTouch = {&mRecord, Touch};
    mResize = {&mRecord, Resize};
    mTouchFeature = {LV2_UI__touch, &mTouch};
    mResizeFeature = {LV2_UI__resize, &mResize};
    const LV2_Feature* features[] = {&mParentFeature, &mTouchFeature, &mResizeFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = mDescriptor->instantiate(
        mDescriptor, pluginURI, CORVEL_LV2_BUNDLE_DIR "/", Write, &mRecord, &widget, features);
    if (handle) {
      mWidget = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
      auto* idle = static_cast<const LV2UI_Idle_Interface*>(
          mDescriptor->extension_data(LV2_UI__idleInterface));
      // mIdle stays null when the module offers no idle interface.
      mIdle = idle ? idle->idle : nullptr;
    }
    return handle;
  }

  // The host's idle calls for a while; the last idle result.
  int Pump(int ms = 150) {
    // Needs mIdle set. Each round flushes the test's fake events with XSync before the idle call,
    // so the interface sees them on that call.
    int result = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      XSync(mDisplay, False);
      result = mIdle(mHandle);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result;
  }

  // Each fake event is followed by 20 ms of idle calls, so the interface handles one step before
  // the next arrives.
  void Fake(int x, int y) {
    XTestFakeMotionEvent(mDisplay, -1, x, y, 0);
    XSync(mDisplay, False);
    Pump(20);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(mDisplay, 1, press ? True : False, 0);
    XSync(mDisplay, False);
    Pump(20);
  }

  Display* mDisplay = nullptr;
  void* mModule = nullptr;
  const LV2UI_Descriptor* mDescriptor = nullptr;
  Window mHost = 0;
  Window mWidget = 0;
  HostRecord mRecord;
  LV2UI_Touch mTouch{};
  LV2UI_Resize mResize{};
  LV2_Feature mParentFeature{}, mTouchFeature{}, mResizeFeature{};
  LV2UI_Handle mHandle = nullptr;
  int (*mIdle)(LV2UI_Handle) = nullptr;
};

TEST_F(LV2UI, OpensInTheHostsWindowAndAsksForItsSize) {
  // A plug-in URI that is not Corvel's must give no handle.
  EXPECT_EQ(Instantiate("urn:someone:else"), nullptr);
  mHandle = Instantiate(CORVEL_LV2_URI_MONO);
  ASSERT_NE(mHandle, nullptr);
  ASSERT_NE(mIdle, nullptr);
  EXPECT_NE(mDescriptor->extension_data(LV2_UI__showInterface), nullptr);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  ASSERT_TRUE(XQueryTree(mDisplay, mWidget, &root, &parent, &children, &n));
  if (children) {
    XFree(children);
  }
  // The editor's window must be a child of the window passed as the parent feature.
  EXPECT_EQ(parent, mHost);
  // Exactly one resize request, for the editor's size.
  EXPECT_EQ(mRecord.sizes,
            (std::vector<std::pair<int, int>>{{CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT}}));
  // An idle result of 0 means the interface is still open.
  EXPECT_EQ(Pump(), 0);
}

TEST_F(LV2UI, ADragWritesTheControlPortInsideTouch) {
  mHandle = Instantiate(CORVEL_LV2_URI_STEREO);
  ASSERT_NE(mHandle, nullptr);
  Pump();
  const auto& knob = FirstKnob();
  // The press lands 30 px in from the knob's corner; the drag then moves 72 px up in six steps of
  // 12.
  const int x = knob.x + 30;
  const int y = knob.y + 30;
  Fake(x, y);
  Button(true);
  for (int step = 1; step <= 6; ++step) {
    Fake(x, y - 12 * step);
  }
  Button(false);
  Pump(50);
  const auto port = static_cast<uint32_t>(knob.paramIdx);
  ASSERT_FALSE(mRecord.writes.empty());
  for (const auto& [p, value] : mRecord.writes) {
    EXPECT_EQ(p, port);
  }
  // Dragging up must have raised the value above 10.
  EXPECT_GT(mRecord.writes.back().second, 10.0f);
  // Exactly one grab and one release of the knob's port, surrounding the writes.
  EXPECT_EQ(mRecord.touches, (std::vector<std::pair<uint32_t, bool>>{{port, true}, {port, false}}));
}

TEST_F(LV2UI, APortEventFromTheHostRedrawsTheKnobWithoutAnEcho) {
  mHandle = Instantiate(CORVEL_LV2_URI_STEREO);
  ASSERT_NE(mHandle, nullptr);
  Pump();
  const auto& knob = FirstKnob();
  const float value = 17.0f;
  mDescriptor->port_event(mHandle, static_cast<uint32_t>(knob.paramIdx), sizeof value, 0, &value);
  // Ports that are not controls, and other formats, are not for the editor.
  mDescriptor->port_event(mHandle, 999, sizeof value, 0, &value);
  mDescriptor->port_event(mHandle, 0, sizeof value, 7, &value);
  Pump(150);
  // A value that comes from the host must not be written back to it.
  EXPECT_TRUE(mRecord.writes.empty());
  EXPECT_TRUE(mRecord.touches.empty());

  Corvel reference{IPluginInstanceInfo{}};
  // The reference gets the same value, so its pixels show the knob where the host event should
  // have turned it.
  reference.SetParameterFromHost(knob.paramIdx, value);
  auto* headless = new IGraphicsHeadless(&reference, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                         CORVEL_EDITOR_FPS, CORVEL_LV2_BUNDLE_DIR);
  ASSERT_NE(CreateCorvelEditor(&reference, headless), nullptr);
  IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  headless->Draw(&whole);
  // The interface paints on a connection of its own: read until the server
  // has its pixels (or give up after a second).
  Raster_IBitmap* pWant = headless->GetScreenBitmap();
  int differing = -1;
  for (int attempt = 0; attempt < 50 && differing != 0; ++attempt) {
    // The first read comes straight after the pump above; later ones give the interface 20 ms more
    // each.
    if (attempt > 0) {
      Pump(20);
    }
    XImage* image = XGetImage(mDisplay, mWidget, 0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                              AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    differing = 0;
    for (int y = 0; y < CORVEL_EDITOR_HEIGHT; ++y) {
      for (int x = 0; x < CORVEL_EDITOR_WIDTH; ++x) {
        const unsigned long want =
            pWant->getBits()[static_cast<size_t>(y) * pWant->getRowSpan() + x] & 0xFFFFFFu;
        // The low 24 bits of the X pixel are compared with the reference's colour channels.
        differing += (XGetPixel(image, x, y) & 0xFFFFFFu) != want;
      }
    }
    XDestroyImage(image);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(LV2UI, TheHostWindowMayGoBeforeTheInterface) {
  mHandle = Instantiate(CORVEL_LV2_URI_STEREO);
  ASSERT_NE(mHandle, nullptr);
  Pump(50);
  // The host destroys its window while the interface still lives.
  XDestroyWindow(mDisplay, mHost);
  XSync(mDisplay, False);
  // An idle result of 1 tells the host the interface has closed.
  EXPECT_EQ(Pump(100), 1);
  const float value = 3.0f;
  mDescriptor->port_event(mHandle, 0, sizeof value, 0, &value);
  // A port event after the window is gone must change nothing: idle still reports closed.
  EXPECT_EQ(Pump(50), 1);
}

} // namespace
