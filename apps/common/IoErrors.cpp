#include "IoErrors.h"

#include <cerrno>
#include <cstring>

std::string DescribeIoError(int errnum) {
  switch (errnum) {
  case ENOSPC:
    return "disk full";
  case EDQUOT:
    return "disk quota exceeded";
  case EFBIG:
    return "file too large (over the file size limit)";
  case EROFS:
    return "read-only file system";
  case EIO:
    return "input/output error";
  case EPIPE:
    return "the reading end was closed";
  default:
    return std::strerror(errnum);
  }
}

bool FinishOutput(std::FILE* stream, const char* name, std::string& error) {
  errno = 0;
  const bool flushed = std::fflush(stream) == 0;
  // An earlier failed write leaves the error flag set even when this flush
  // had nothing left to do.
  if (flushed && !std::ferror(stream)) {
    return true;
  }
  const int errnum = errno;
  error = std::string(name) + ": write error";
  if (errnum != 0) {
    error += ": " + DescribeIoError(errnum);
  }
  return false;
}
