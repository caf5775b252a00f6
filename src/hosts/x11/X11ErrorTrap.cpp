/*
 * Routes Xlib protocol errors through one process-wide handler, installed by the first Watch.
 * Errors on watched connections only set that connection's pending flag, which TakeError reads and
 * clears. All other errors go to the handler that was installed before.
 */
#include "X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>

namespace {

std::mutex s_trapMutex;
// Watched connections, with whether an error is pending on each.
std::map<Display*, bool> s_watched;
XErrorHandler s_previousHandler = nullptr;
bool s_installed = false;

int TrapError(Display* display, XErrorEvent* error) {
  XErrorHandler previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_trapMutex);
    const auto it = s_watched.find(display);
    if (it != s_watched.end()) {
      it->second = true;
      return 0;
    }
    previous = s_previousHandler;
  }
  // The earlier handler runs after the lock is released, so it may call back into these functions
  // without deadlocking on the non-recursive mutex.
  return previous ? previous(display, error) : 0;
}

} // namespace

namespace X11ErrorTrap {

void Watch(Display* display) {
  std::lock_guard<std::mutex> lock(s_trapMutex);
  if (!s_installed) {
    s_previousHandler = XSetErrorHandler(TrapError);
    s_installed = true;
  }
  s_watched[display] = false;
}

void Forget(Display* display) {
  std::lock_guard<std::mutex> lock(s_trapMutex);
  s_watched.erase(display);
}

bool TakeError(Display* display) {
  std::lock_guard<std::mutex> lock(s_trapMutex);
  const auto it = s_watched.find(display);
  if (it == s_watched.end()) {
    return false;
  }
  const bool error = it->second;
  it->second = false;
  return error;
}

} // namespace X11ErrorTrap
