// The parts of AppKit and the Objective-C runtime that the AudioUnit view
// path uses, as this layer provides them: finding a view factory class by
// name, the factory protocol (AUCocoaUIBase) and the view it hands a host.
//
// On macOS a library's classes are known to the runtime as soon as it loads;
// here a library registers them then (CorvelMacRegisterClass, from a static
// initialiser) and withdraws them when it unloads. A class is a record of
// what its class object answers.
//
// A Cocoa view's timer and events are fired by the run loop the host runs;
// here the host's loop calls the view's runLoopStep instead.
//
// Threads: the host's user-interface thread, except the class registry,
// which has a lock of its own.
#pragma once

#include "CorvelMac/AudioUnit.h"
#include "CorvelMac/CoreFoundation.h"

#include <cstdint>

struct NSSize {
  double width;
  double height;
};

class NSView {
public:
  virtual ~NSView() = default;
  // The window-system window showing the view (an X11 window id), 0 once the
  // view is closed.
  virtual std::uintptr_t windowHandle() = 0;
  // One pass of the host's run loop for the view: its events and its timer.
  // False once the view has nothing left to show (the user closed its
  // window, or its unit went away).
  virtual bool runLoopStep() = 0;
  // The host takes the view out of its window: the view closes what it
  // shows and releases itself. The host must not use it afterwards.
  virtual void removeFromSuperview() = 0;
};

// The view factory protocol of AudioUnit views.
struct AUCocoaUIBase {
  unsigned (*interfaceVersion)();
  // A new string the caller releases.
  CFStringRef (*copyDescription)();
  // A view of the unit, or null; the size is a preference.
  NSView* (*uiViewForAudioUnit)(AudioUnit unit, NSSize preferredSize);
};

struct CorvelMacClass {
  const char* name;
  const AUCocoaUIBase* cocoaUI; // null: the class is no view factory
};
using Class = const CorvelMacClass*;

extern "C" {
// The class registered under the name, or null.
Class NSClassFromString(CFStringRef name);
// False when another class has the name already (the first one stays).
bool CorvelMacRegisterClass(Class cls);
void CorvelMacUnregisterClass(Class cls);
}
