/*
 * Opens one instance and reads its CocoaUI record. It finds the named view class and asks it for a
 * 1096 by 314 view, then steps the view's run loop until the view reports closing or the time
 * limit passes. CocoaViewInfo owns the CF references the property returns. Unless disposeFirst
 * already disposed of the instance, unit's destructor does so on return, after the view has been
 * removed.
 */
#include "ShowEditor.h"

#include "HostUnit.h"

#include "CorvelMac/AppKit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// What the CocoaUI property hands over, released on scope exit.
struct CocoaViewInfo {
  AudioUnitCocoaViewInfo info{};
  ~CocoaViewInfo() {
    if (info.mCocoaAUViewBundleLocation) {
      CFRelease(info.mCocoaAUViewBundleLocation);
    }
    // Only the first class-name slot is read and released.
    if (info.mCocoaAUViewClass[0]) {
      CFRelease(info.mCocoaAUViewClass[0]);
    }
  }
};

} // namespace

int ShowEditor(const AUHostBundle& bundle, const ShowOptions& options, std::string& error) {
  HostUnit unit;
  if (HostUnit::New(bundle.component, unit) != noErr || !unit) {
    error = "cannot open an instance of " + bundle.name;
    return 1;
  }
  CocoaViewInfo view;
  UInt32 size = sizeof view.info;
  if (AudioUnitGetProperty(unit.get(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0,
                           &view.info, &size) != noErr ||
      size != sizeof view.info) {
    error = "the unit offers no view (CocoaUI property)";
    return 1;
  }
  const std::string className = StringOf(view.info.mCocoaAUViewClass[0]);
  Class factory = NSClassFromString(view.info.mCocoaAUViewClass[0]);
  if (!factory || !factory->cocoaUI || !factory->cocoaUI->uiViewForAudioUnit) {
    error = "no view factory class named \"" + className + "\" was registered by the bundle";
    return 1;
  }
  // copyDescription is optional; its result, when there is one, is owned and released by
  // description.
  CFHolder description(factory->cocoaUI->copyDescription ? factory->cocoaUI->copyDescription()
                                                         : nullptr);
  NSView* pView = factory->cocoaUI->uiViewForAudioUnit(unit.get(), NSSize{1096, 314});
  if (!pView) {
    error = "the view factory \"" + className + "\" gave no view (is there an X display? DISPLAY=" +
            (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + ")";
    return 1;
  }
  std::printf("%s: window 0x%lx\n", StringOf(description.get()).c_str(),
              static_cast<unsigned long>(pView->windowHandle()));
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::duration<double>(options.seconds);
  // runLoopStep returns false once the window is closed. Steps are 10 ms apart, so the time limit
  // is checked at that granularity.
  while (pView->runLoopStep()) {
    if (options.seconds > 0.0 && std::chrono::steady_clock::now() - start >= limit) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (options.disposeFirst) {
    unit.Dispose();
    // The view outlives its unit: it must show nothing and touch nothing.
    pView->runLoopStep();
  }
  pView->removeFromSuperview();
  return 0;
}
