// A file written under a temporary name beside its destination and renamed
// over the destination only when complete.
//
// Until Commit succeeds the destination is untouched: a failure, an early
// return (the destructor discards) or SIGINT, SIGTERM or SIGHUP (a handler
// removes the temporary and lets the signal end the process as usual) leave
// nothing behind. One instance is active at a time in a process.
#pragma once

#include <string>

class SafeOutputFile {
public:
  SafeOutputFile() = default;
  ~SafeOutputFile();
  SafeOutputFile(const SafeOutputFile&) = delete;
  SafeOutputFile& operator=(const SafeOutputFile&) = delete;

  // Creates the temporary in the destination's folder (following a symbolic
  // link at destPath to its target). False with a one-line message.
  bool Create(const std::string& destPath, std::string& error);
  int Fd() const { return mFd; }
  const std::string& Destination() const { return mDest; }

  // Flushes the data to disk, closes and renames onto the destination.
  bool Commit(std::string& error);
  // Removes the temporary; the destination stays as it was.
  void Discard();

private:
  std::string mDest;
  std::string mTemp;
  int mFd = -1;
};

// True when both paths name one existing file (same device and inode, so
// links and different spellings count).
bool SameFile(const std::string& a, const std::string& b);
