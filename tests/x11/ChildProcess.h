// ChildProcess: a program a test runs beside itself (an X server, a JACK
// server, an LV2 host), started without a shell. It is ended when the object
// goes, and the kernel sends it deathSignal if the test program dies first,
// so none outlives a test. (SIGTERM lets a server that leaves shared state
// behind clean it up; SIGKILL ends anything.)
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
  // argv[0] is looked up on PATH; env entries ("NAME=value") are added to
  // the test's environment; output (stdout and stderr) goes to outputPath
  // ("" keeps the test's).
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& outputPath, int deathSignal = SIGKILL);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return mPid > 0; }
  // Whether it is still running.
  bool Running();
  // Waits up to timeoutMs for it to end by itself; its exit status, or -1.
  int Wait(int timeoutMs);
  // SIGTERM, then SIGKILL if it has not ended within graceMs.
  void Stop(int graceMs = 2000);

private:
  pid_t mPid = -1;
  int mStatus = -1;
};
