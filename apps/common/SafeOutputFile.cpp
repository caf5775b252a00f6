#include "SafeOutputFile.h"

#include "IoErrors.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What the signal handler may touch: a fixed buffer and a flag.
char s_tempPath[PATH_MAX + 1];
volatile std::sig_atomic_t s_tempActive = 0;

// A signal that would end the process, and what it was set to do before.
struct Guarded {
  int signal;
  struct sigaction previous;
};
std::vector<Guarded> s_guarded;

extern "C" void RemoveTempAndDie(int sig) {
  if (s_tempActive) {
    unlink(s_tempPath);
  }
  // End the process the way the signal would have, so the caller sees it.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Every signal whose default action ends the process, whether a user sends
// it (kill, Ctrl-C, Ctrl-\, a closed terminal), the system does (a closed
// pipe, a CPU or file size limit, a timer) or a fault raises it.
std::vector<int> TerminatingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGSYS,  SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    signals.push_back(sig);
  }
#endif
  return signals;
}

void InstallHandlers() {
  static const std::vector<int> signals = TerminatingSignals();
  struct sigaction action {};
  action.sa_handler = RemoveTempAndDie;
  sigemptyset(&action.sa_mask);
  s_guarded.clear();
  s_guarded.reserve(signals.size());
  for (int sig : signals) {
    Guarded g{sig, {}};
    // Only signals left at their default: one the caller chose to ignore
    // (nohup, a background job) stays ignored, and one another part of the
    // process handles (a sanitizer reporting a fault) stays with it.
    if (sigaction(sig, nullptr, &g.previous) == 0 && g.previous.sa_handler == SIG_DFL &&
        !(g.previous.sa_flags & SA_SIGINFO) && sigaction(sig, &action, nullptr) == 0) {
      s_guarded.push_back(g);
    }
  }
}

void RestoreHandlers() {
  for (const Guarded& g : s_guarded) {
    sigaction(g.signal, &g.previous, nullptr);
  }
  s_guarded.clear();
}

// The mode a newly created file would get: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Bytes of a UTF-8 text that end on a character boundary, at most limit.
size_t CharacterBoundary(const std::string& text, size_t limit) {
  size_t end = std::min(limit, text.size());
  // A continuation byte (10xxxxxx) there means the cut splits a character.
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return end;
}

} // namespace

std::string TemporaryNameFor(const std::string& name, long nameMax) {
  static constexpr char PREFIX[] = ".";
  static constexpr char SUFFIX[] = ".corvel-XXXXXX";
  const size_t fixed = sizeof PREFIX - 1 + sizeof SUFFIX - 1;
  if (nameMax <= 0 || static_cast<size_t>(nameMax) < fixed) {
    return "";
  }
  const size_t room = static_cast<size_t>(nameMax) - fixed;
  // Built by appending: GCC 12 warns falsely about the chained concatenation.
  std::string temp = PREFIX;
  temp.append(name, 0, CharacterBoundary(name, room));
  temp += SUFFIX;
  return temp;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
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
  const bool replacing = stat(mDest.c_str(), &st) == 0;
  if (replacing && S_ISDIR(st.st_mode)) {
    error = destPath + ": is a folder";
    return false;
  }
  // A device, pipe or socket would be replaced by a plain file, not written to.
  if (replacing && !S_ISREG(st.st_mode)) {
    error = destPath + ": is not a regular file";
    return false;
  }
  const size_t slash = mDest.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : mDest.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? mDest : mDest.substr(slash + 1);
  long nameMax = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) {
    nameMax = NAME_MAX;
  }
  // Found now rather than when the finished file is renamed.
  if (base.size() > static_cast<size_t>(nameMax)) {
    error = destPath + ": file name too long";
    return false;
  }
  const std::string tempName = TemporaryNameFor(base, nameMax);
  const std::string temp = folder + tempName;
  if (tempName.empty() || temp.size() > PATH_MAX) {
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
    const int errnum = errno;
    s_tempActive = 0;
    RestoreHandlers();
    error = destPath + ": cannot create a file in " + (folder.empty() ? "." : folder) + ": " +
            DescribeIoError(errnum);
    return false;
  }
  mTemp = s_tempPath;
  if (replacing) {
    // The replacement is the same file to everyone who could use the old one.
    if (fchown(mFd, st.st_uid, st.st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(mFd, static_cast<uid_t>(-1), st.st_gid);
    }
    fchmod(mFd, st.st_mode & 0777);
  } else {
    fchmod(mFd, NewFileMode());
  }
  return true;
}

bool SafeOutputFile::Commit(std::string& error) {
  if (mFd < 0) {
    error = mDest + ": nothing to write";
    return false;
  }
  const bool synced = fsync(mFd) == 0;
  int errnum = synced ? 0 : errno;
  const bool closed = close(mFd) == 0;
  if (synced && !closed) {
    errnum = errno;
  }
  mFd = -1;
  if (!synced || !closed) {
    error = mDest + ": write error: " + DescribeIoError(errnum);
    Discard();
    return false;
  }
  if (rename(mTemp.c_str(), mDest.c_str()) != 0) {
    error = mDest + ": cannot replace: " + DescribeIoError(errno);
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
