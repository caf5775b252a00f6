/*
 * Runs a program beside the test with fork and execvp, then tracks it by pid. Running polls
 * waitpid without blocking and, once the child is reaped, stores its status and sets mPid to -1;
 * Wait and Stop both go through Running, so the child is reaped exactly once. mStatus holds the
 * exit code, or 128 plus the signal number.
 */
#include "ChildProcess.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env, const std::string& outputPath,
                           int deathSignal) {
  // An empty argv leaves mPid at -1: Started is false and Stop does nothing.
  if (argv.empty()) {
    return;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, deathSignal);
    // If the parent died before prctl ran, no death signal will ever come; the changed parent id
    // shows this.
    if (getppid() != parent) {
      _exit(1);
    }
    for (const std::string& entry : env) {
      const std::size_t eq = entry.find('=');
      if (eq != std::string::npos) {
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
      }
    }
    if (!outputPath.empty()) {
      const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
    }
    // stdin comes from /dev/null, so the child never reads the test's terminal.
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
      dup2(devNull, 0);
      close(devNull);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
      args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // execvp returns only on failure; _exit skips the copied parent's exit handlers and stdio
    // buffers.
    execvp(args[0], args.data());
    _exit(127);
  }
  // A failed fork returns -1, which leaves the object not started.
  mPid = pid;
}

ChildProcess::~ChildProcess() {
  Stop();
}

bool ChildProcess::Running() {
  if (mPid <= 0) {
    return false;
  }
  int status = 0;
  const pid_t r = waitpid(mPid, &status, WNOHANG);
  if (r == mPid) {
    // For example, a child ended by SIGTERM (15) gives 143.
    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    mPid = -1;
    return false;
  }
  return true;
}

int ChildProcess::Wait(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return mStatus;
}

void ChildProcess::Stop(int graceMs) {
  if (!Running()) {
    return;
  }
  kill(mPid, SIGTERM);
  // Wait may already have reaped the child; mPid > 0 means it is still alive after the grace time.
  if (Wait(graceMs) < 0 && mPid > 0) {
    kill(mPid, SIGKILL);
    int status = 0;
    // The blocking wait, retried on EINTR, reaps the killed child so no zombie is left.
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    mPid = -1;
  }
}
