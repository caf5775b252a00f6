#include "SafeOutputFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the signal handler may touch: a fixed buffer and a flag.
char s_tempPath[PATH_MAX + 1];
volatile std::sig_atomic_t s_tempActive = 0;

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction s_previous[sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0]];

extern "C" void RemoveTempAndDie(int sig) {
  if (s_tempActive) {
    unlink(s_tempPath);
  }
  // End the process the way the signal would have, so the caller sees it.
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = RemoveTempAndDie;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
    sigaction(HANDLED_SIGNALS[i], nullptr, &s_previous[i]);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (s_previous[i].sa_handler != SIG_IGN) {
      sigaction(HANDLED_SIGNALS[i], &action, nullptr);
    }
  }
}

void RestoreHandlers() {
  for (size_t i = 0; i < std::size(HANDLED_SIGNALS); ++i) {
    sigaction(HANDLED_SIGNALS[i], &s_previous[i], nullptr);
  }
}

std::string SystemError() {
  return std::strerror(errno);
}

// The mode a newly created file would get: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

SafeOutputFile::~SafeOutputFile() {
  Discard();
}

bool SafeOutputFile::Create(const std::string& destPath, std::string& error) {
  mDest = destPath;
  struct stat st {};
  if (lstat(destPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, not the link.
    if (char* resolved = realpath(destPath.c_str(), nullptr)) {
      mDest = resolved;
      std::free(resolved);
    }
  }
  if (stat(mDest.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = destPath + ": is a folder";
    return false;
  }
  const size_t slash = mDest.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : mDest.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? mDest : mDest.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? "" : folder) + "." + base + ".corvel-XXXXXX";
  if (temp.size() > PATH_MAX) {
    error = destPath + ": path too long";
    return false;
  }
  // Build the name in the handler's buffer so it is complete before the file exists.
  s_tempActive = 0;
  std::memcpy(s_tempPath, temp.c_str(), temp.size() + 1);
  InstallHandlers();
  s_tempActive = 1;
  mFd = mkstemp(s_tempPath);
  if (mFd < 0) {
    s_tempActive = 0;
    RestoreHandlers();
    error = destPath + ": cannot create a file in " + folder + ": " + SystemError();
    return false;
  }
  mTemp = s_tempPath;
  fchmod(mFd, NewFileMode());
  return true;
}

bool SafeOutputFile::Commit(std::string& error) {
  if (mFd < 0) {
    error = mDest + ": nothing to write";
    return false;
  }
  const bool synced = fsync(mFd) == 0;
  const bool closed = close(mFd) == 0;
  mFd = -1;
  if (!synced || !closed) {
    error = mDest + ": write error: " + SystemError();
    Discard();
    return false;
  }
  if (rename(mTemp.c_str(), mDest.c_str()) != 0) {
    error = mDest + ": cannot replace: " + SystemError();
    Discard();
    return false;
  }
  s_tempActive = 0;
  RestoreHandlers();
  mTemp.clear();
  return true;
}

void SafeOutputFile::Discard() {
  if (mFd >= 0) {
    close(mFd);
    mFd = -1;
  }
  if (!mTemp.empty()) {
    unlink(mTemp.c_str());
    mTemp.clear();
    s_tempActive = 0;
    RestoreHandlers();
  }
}
