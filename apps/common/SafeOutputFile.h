// A file written under a temporary name beside its destination and renamed
// over the destination only when complete.
//
// Until Commit succeeds the destination is untouched: a failure, an early
// return (the destructor discards) or a signal that ends the process (a
// handler removes the temporary and lets the signal end the process as
// usual) leave nothing behind. A replaced destination keeps its permission
// bits (and, where the system allows, its owner and group). One instance is
// active at a time in a process.
#pragma once

#include <string>
#include <sys/types.h>

class SafeOutputFile {
public:
  SafeOutputFile() = default;
  ~SafeOutputFile();
  SafeOutputFile(const SafeOutputFile&) = delete;
  SafeOutputFile& operator=(const SafeOutputFile&) = delete;

  // Creates the temporary in the destination's folder (following a symbolic
  // link at destPath to its target). False with a one-line message, also
  // when the destination exists and is not a regular file.
  bool Create(const std::string& destPath, std::string& error);
  int Fd() const { return mFd; }
  const std::string& Destination() const { return mDest; }
  // The temporary's path while there is one (for tests and messages).
  const std::string& TemporaryPath() const { return mTemp; }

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

// True when something (a file, a folder, a link even to nothing) has this name.
bool PathExists(const std::string& path);

// The temporary's name for a destination file name: ".NAME.corvel-XXXXXX"
// (the X's for mkstemp), with NAME cut short at a character boundary when
// the whole would be longer than nameMax bytes; it need only be unique in
// the folder. Empty when nameMax leaves no room at all.
std::string TemporaryNameFor(const std::string& name, long nameMax);
