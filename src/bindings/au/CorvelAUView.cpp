// Corvel's AudioUnit view factory, "Corvel_View", for systems where the
// platform layer stands in for AppKit: registered by name when the bundle's
// library loads, found by a host through the CocoaUI property, and asked for
// a view of a unit. The view is the X11 editor in a window of its own, run by
// the host's loop.
//
// The view and the unit may go in either order: the editor tells the view
// when it closes or is destroyed, and a view without an editor shows nothing
// and touches nothing.
#include "CorvelAUEditor.h"
#include "IGraphicsX11.h"
#include "IPluginAUTypes.h"
#include "IPluginBase.h"

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/AppKit.h"

namespace {

class CorvelAUView : public NSView {
public:
  CorvelAUView(IPluginBase* pPlug, IGraphicsX11* pGraphics) : mPlug(pPlug), mGraphics(pGraphics) {
    mGraphics->SetCloseListener([this] { mGraphics = nullptr; });
  }

  std::uintptr_t windowHandle() override {
    return mGraphics ? reinterpret_cast<std::uintptr_t>(mGraphics->GetWindow()) : 0;
  }

  bool runLoopStep() override {
    if (!mGraphics) {
      return false;
    }
    if (!mGraphics->Idle()) {
      // Closed during this step (the user closed the window): the unit is
      // still there to be told.
      mGraphics = nullptr;
      mPlug->OnGUIClose();
      return false;
    }
    return true;
  }

  void removeFromSuperview() override {
    if (mGraphics) {
      IGraphicsX11* pGraphics = mGraphics;
      mGraphics = nullptr;
      pGraphics->SetCloseListener(nullptr);
      pGraphics->CloseWindow();
      mPlug->OnGUIClose();
    }
    delete this;
  }

private:
  ~CorvelAUView() override = default;

  IPluginBase* mPlug;
  IGraphicsX11* mGraphics; // null once the editor has closed or gone
};

unsigned InterfaceVersion() {
  return 0;
}

CFStringRef CopyDescription() {
  return CFStringCreateWithCString(nullptr, "Corvel View", kCFStringEncodingUTF8);
}

NSView* UIViewForAudioUnit(AudioUnit unit, NSSize /*preferredSize*/) {
  IPluginBase* pPlug = nullptr;
  UInt32 size = sizeof pPlug;
  if (!unit ||
      AudioUnitGetProperty(unit, kIPluginAUProperty_PlugInObject, kAudioUnitScope_Global, 0, &pPlug,
                           &size) != noErr ||
      size != sizeof pPlug || !pPlug) {
    return nullptr;
  }
  auto* pGraphics = dynamic_cast<IGraphicsX11*>(pPlug->MakeEditor());
  if (!pGraphics || !pGraphics->OpenWindow(nullptr)) {
    return nullptr;
  }
  auto* pView = new CorvelAUView(pPlug, pGraphics);
  pPlug->OnGUIOpen();
  return pView;
}

const AUCocoaUIBase kCocoaUI = {InterfaceVersion, CopyDescription, UIViewForAudioUnit};
const CorvelMacClass kViewClass = {CORVEL_AU_VIEW_CLASS, &kCocoaUI};

// What the runtime does for a library's classes as it loads and unloads.
struct ClassRegistration {
  ClassRegistration() { CorvelMacRegisterClass(&kViewClass); }
  ~ClassRegistration() { CorvelMacUnregisterClass(&kViewClass); }
};
const ClassRegistration s_registration;

} // namespace
