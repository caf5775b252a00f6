/*
 * Reads a whole file into memory with a size cap, and writes a file by putting the bytes in a
 * temporary file beside the destination and then renaming it over the destination. Fd owns a
 * descriptor for one scope, so every early return closes it. WriteFileReplacing calls Release when
 * it must check close's result itself. ResolveDestination, TemporaryFor and FolderOf turn the
 * caller's path into the file to replace, its temporary and the folder to flush, in that order of
 * use. Reason builds every error text.
 */
#include "PresetFileIO.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Formats "path: what", adding ": " and the error text when errnum is non-zero; ENOSPC reads "disk
// full". With errnum 0 only "path: what" is given.
std::string Reason(const char* path, const char* what, int errnum) {
  std::string text = std::string(path) + ": " + what;
  if (errnum != 0) {
    text += std::string(": ") + (errnum == ENOSPC ? "disk full" : std::strerror(errnum));
  }
  return text;
}

// Closes on every path; close() is retried by no one, as POSIX leaves the
// descriptor's state unspecified after EINTR.
class Fd {
public:
  explicit Fd(int fd) : mFd(fd) {}
  ~Fd() {
    if (mFd >= 0) {
      ::close(mFd);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return mFd; }
  // Hands the descriptor to the caller and sets mFd to -1, so the destructor does not close it a
  // second time.
  int Release() {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }

private:
  int mFd;
};

// Loops because write may accept fewer bytes than asked, and EINTR retries. A zero return is
// reported as ENOSPC, so on failure errnum is never left at 0.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& errnum) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      errnum = n < 0 ? errno : ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The file a write replaces: the target of a symbolic link, else the path.
std::string ResolveDestination(const char* path) {
  struct stat st {};
  // Uses lstat rather than stat, so the link itself is seen. realpath resolves every link in the
  // chain. When realpath fails, as for a link whose target is missing, the path is returned as
  // given.
  if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path, nullptr)) {
      std::string resolved(real);
      std::free(real);
      return resolved;
    }
  }
  return path;
}

// "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Keep the temporary's name within the file system's limit.
  constexpr std::size_t room = NAME_MAX - sizeof(".tmp-XXXXXX");
  // sizeof counts the NUL, giving 12, and that byte pays for the leading dot. With NAME_MAX 255,
  // room is 243 and the full name is at most 1 + 243 + 11 = 255 characters.
  if (base.size() > room) {
    base.resize(room);
  }
  // mkstemp replaces the final six X characters in place, so they must stay last.
  return folder + "." + base + ".tmp-XXXXXX";
}

} // namespace

bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error) {
  if (!path || !path[0]) {
    error = "empty file name";
    return false;
  }
  // O_CLOEXEC keeps the descriptor out of any child program started by exec.
  Fd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    error = Reason(path, "cannot open", errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    error = Reason(path, "cannot read", errno);
    return false;
  }
  // Checked on the open descriptor, so a directory, pipe or device is refused before any read.
  if (!S_ISREG(st.st_mode)) {
    error = Reason(path, "not a regular file", 0);
    return false;
  }
  out.clear();
  // Read one byte past the limit, so a file that grew since fstat is caught.
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      error = Reason(path, "cannot read", errno);
      return false;
    }
    if (n == 0) {
      return true;
    }
    // Example: maxBytes 100000 and a 100001-byte file. The first read brings 65536 bytes and the
    // second 34465; their sum exceeds the limit, so out is emptied. An empty file returns true at
    // the first read with out empty.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = std::string(path) + ": too large for a preset file (more than " +
              std::to_string(maxBytes) + " bytes)";
      out.clear();
      return false;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
}

bool WriteFileReplacing(const char* path, std::span<const std::uint8_t> bytes, std::string& error) {
  if (!path || !path[0]) {
    error = "empty file name";
    return false;
  }
  // Everything after this works on dest, while messages still name the path given.
  const std::string dest = ResolveDestination(path);
  struct stat st {};
  const bool exists = ::stat(dest.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    error = Reason(path, "not a regular file", 0);
    return false;
  }
  std::string temp = TemporaryFor(dest);
  // The temporary sits in the destination's folder, so the rename stays within one file system and
  // replaces the destination in one step.
  Fd fd(::mkstemp(temp.data()));
  if (fd.Get() < 0) {
    error = Reason(path, "cannot create a file beside it", errno);
    return false;
  }
  // mkstemp gives 0600; a new file gets what creat() would give it.
  mode_t mode = st.st_mode & 07777;
  // The umask can only be read by setting it, so it is set to 0 and put straight back. Example: a
  // umask of 022 gives 0666 & ~022 = 0644.
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int errnum = 0;
  const char* step = nullptr;
  // Each step runs only if every earlier one succeeded, and step names the first that failed.
  // close's result is checked, which is why Release takes the descriptor out of fd.
  if (::fchmod(fd.Get(), mode) != 0) {
    step = "cannot set permissions";
  } else if (!WriteAll(fd.Get(), bytes.data(), bytes.size(), errnum)) {
    step = "write error";
  } else if (::fsync(fd.Get()) != 0) {
    step = "write error";
  } else if (::close(fd.Release()) != 0) {
    step = "write error";
  } else if (::rename(temp.c_str(), dest.c_str()) != 0) {
    step = "cannot replace";
  }
  if (step) {
    // WriteAll sets errnum itself; the other steps leave their cause in errno.
    if (errnum == 0) {
      errnum = errno;
    }
    ::unlink(temp.c_str());
    error = Reason(path, step, errnum);
    return false;
  }
  // The rename is durable once the folder is flushed; a failure here loses
  // nothing, so it is not reported.
  Fd folder(::open(FolderOf(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) {
    ::fsync(folder.Get());
  }
  return true;
}
