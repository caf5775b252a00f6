// XvfbServer: a virtual X server for the tests, on a display number the
// server picks itself (-displayfd), so parallel test programs never collide.
// DISPLAY points at it while it runs. It ends with this object, and also
// when the test program dies any other way (the kernel signals it when its
// parent goes), so no server outlives a test.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return mPid > 0 && !mDisplay.empty(); }
  // ":N", or "" when the server could not start.
  const std::string& Display() const { return mDisplay; }
  pid_t Pid() const { return mPid; }

private:
  pid_t mPid = -1;
  std::string mDisplay;
};

// The server shared by a test program, started on first use.
XvfbServer& SharedXvfb();
