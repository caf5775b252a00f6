// corvel-auhost show: opens a unit's editor the way a host does, through the
// bundle's doors only: the CocoaUI property names the view factory class and
// the bundle, the class is found by name, and its uiViewForAudioUnit gives a
// view, which the host's loop runs until the user closes it (or the time is
// up). The view is removed before the unit is disposed of.
#pragma once

#include "AUHostBundle.h"

#include <string>

struct ShowOptions {
  // Seconds to show the editor; 0 or less: until the user closes it.
  double seconds = 0.0;
  // Dispose of the unit while the view is still open, before removing it:
  // the order a careless host may take.
  bool disposeFirst = false;
};

// 0 when the view opened and closed cleanly; 1 with a message otherwise.
int ShowEditor(const AUHostBundle& bundle, const ShowOptions& options, std::string& error);
