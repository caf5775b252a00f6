// X11ErrorTrap: keeps X protocol errors on the editor's own connections from
// ending the host's process. Xlib's default error handler exits, and a
// request can fail through no fault of ours: the host may destroy its
// window, and our child window with it, at any moment.
//
// The handler is installed once per process and passes errors on other
// connections (the host's) to whatever handler was there before.
//
// Threads: any; the list of watched connections has its own mutex.
#pragma once

struct _XDisplay;

namespace X11ErrorTrap {

// Starts trapping the connection's errors.
void Watch(_XDisplay* display);
// Stops; call before closing the connection.
void Forget(_XDisplay* display);
// Whether an error arrived on the connection since the last call (after
// XSync, for the requests made before it); clears the mark.
bool TakeError(_XDisplay* display);

} // namespace X11ErrorTrap
