#include "DummyJackServer.h"

#include <sys/file.h>
#include <sys/mman.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr int kSlots = 4;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether any JACK server runs on the machine, whoever started it.
bool AnyJackServerRunning() {
  DIR* proc = opendir("/proc");
  if (!proc) {
    return true; // cannot tell: assume one does
  }
  bool found = false;
  while (const dirent* entry = readdir(proc)) {
    const std::string comm = ReadFile(std::string("/proc/") + entry->d_name + "/comm");
    if (comm == "jackd\n" || comm == "jackdmp\n") {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

} // namespace

DummyJackServer::DummyJackServer(const std::string& logDir) : mLogDir(logDir) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (TryName(slot)) {
      return;
    }
  }
  // A registry filled with the slots of dead servers under other names
  // (left by older test runs) frees none of them. With no server running
  // anywhere it holds nothing alive: removing it loses nothing, and the next
  // server makes a fresh one. (jackd's own option for this does not parse.)
  if (mLog.find("Too many servers") != std::string::npos && !AnyJackServerRunning() &&
      shm_unlink("/jack-shm-registry") == 0) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (TryName(slot)) {
        return;
      }
    }
  }
}

DummyJackServer::~DummyJackServer() {
  // SIGTERM lets the server give back its registry slot; a server that
  // hangs is killed after the grace time.
  if (mServer) {
    mServer->Stop(5000);
  }
  ReleaseSlot();
}

bool DummyJackServer::TryName(int slot) {
  const std::string lockPath =
      "/tmp/corvel-test-jack-" + std::to_string(getuid()) + "-" + std::to_string(slot) + ".lock";
  mLockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (mLockFd < 0) {
    return false;
  }
  if (flock(mLockFd, LOCK_EX | LOCK_NB) != 0) {
    ReleaseSlot(); // another test run has this name
    return false;
  }
  const std::string name = "corvel-test-" + std::to_string(slot);
  const std::vector<std::string> env = {"JACK_DEFAULT_SERVER=" + name,
                                        "JACK_NO_AUDIO_RESERVATION=1"};
  const std::vector<std::string> argv = {"jackd", "-r", "-n",    name, "-d",
                                         "dummy", "-r", "48000", "-p", "256"};
  const std::string serverLog = mLogDir + "/jackd-" + std::to_string(slot) + ".log";
  auto server = std::make_unique<ChildProcess>(argv, env, serverLog, SIGTERM);
  bool up = false;
  if (server->Started()) {
    // A server that refuses to start ends at once: stop waiting then.
    ChildProcess wait({"jack_wait", "-w", "-t", "10"}, env, mLogDir + "/jack-wait.log");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = -1;
    while (server->Running() && std::chrono::steady_clock::now() < end) {
      status = wait.Wait(50);
      if (status >= 0) {
        break;
      }
    }
    up = status == 0 && server->Running();
  }
  if (!up) {
    server->Stop(5000);
    mLog += "[" + name + "]\n" + ReadFile(serverLog);
    ReleaseSlot();
    return false;
  }
  mServer = std::move(server);
  mEnv = env;
  return true;
}

void DummyJackServer::ReleaseSlot() {
  if (mLockFd >= 0) {
    close(mLockFd);
    mLockFd = -1;
  }
}
