/*
 * Starts an Xvfb child process that chooses its own display number and reports it through a pipe,
 * then exports that display as DISPLAY. The constructor forks, the child execs Xvfb with the
 * pipe's write end passed to -displayfd, and the parent reads one line from the read end. The
 * destructor terminates and reaps the child, and SharedXvfb keeps one lazily built instance per
 * program.
 */
#include "XvfbServer.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

// Reads the display number the server writes when it is ready; "" when it
// does not within the time.
std::string ReadDisplayNumber(int fd, int timeoutMs) {
  std::string number;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The timeout restarts for each character, and a timeout or poll error yields "".
    if (poll(&p, 1, timeoutMs) <= 0) {
      return "";
    }
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    // End of file means Xvfb exited or exec failed before writing a newline.
    if (n <= 0) {
      return "";
    }
    if (c == '\n') {
      return number;
    }
    number.push_back(c);
  }
}

} // namespace

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) {
    return;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal would ever arrive, so the child exits
    // itself.
    if (getppid() != parent) {
      _exit(1);
    }
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end so that read sees end of file once the child's copy closes.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  // This is stored before reading, so the destructor still kills a child that never reports a
  // display.
  mPid = pid;
  const std::string number = ReadDisplayNumber(fds[0], 20000);
  close(fds[0]);
  if (number.empty()) {
    return;
  }
  mDisplay = ":" + number;
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  if (mPid <= 0) {
    return;
  }
  kill(mPid, SIGTERM);
  int status = 0;
  // This loop retries only when a signal interrupts the wait.
  while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
  }
}

XvfbServer& SharedXvfb() {
  static XvfbServer server;
  return server;
}
