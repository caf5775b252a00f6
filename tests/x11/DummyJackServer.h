// DummyJackServer: a JACK server on the dummy driver (no sound hardware) for
// a test's LV2 host, running while the object lives.
//
// JACK keeps every server of the machine in one shared registry of a few
// slots, and frees the slot of a server that died without cleaning up only
// when a server of the same name starts again. A name made from the process
// id would leave a dead slot behind each killed test until the registry is
// full and no server starts at all; so the name comes from a small fixed set
// instead, each guarded by a lock file so that parallel test runs take
// different ones, and a dead slot is taken back by the next run.
#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

class DummyJackServer {
public:
  // Server output goes to files in logDir.
  explicit DummyJackServer(const std::string& logDir);
  ~DummyJackServer();
  DummyJackServer(const DummyJackServer&) = delete;
  DummyJackServer& operator=(const DummyJackServer&) = delete;

  bool Running() const { return mServer != nullptr; }
  // What a client needs in its environment to reach this server.
  const std::vector<std::string>& Env() const { return mEnv; }
  // What every server started printed, for a failure message.
  const std::string& Log() const { return mLog; }

private:
  bool TryName(int slot);
  void ReleaseSlot();

  std::string mLogDir;
  int mLockFd = -1;
  std::unique_ptr<ChildProcess> mServer;
  std::vector<std::string> mEnv;
  std::string mLog;
};
