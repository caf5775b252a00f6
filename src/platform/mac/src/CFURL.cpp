// File URLs.
#include <cstring>
#include <filesystem>
#include <new>

#include "CFStringObject.h"
#include "CFURLObject.h"

namespace corvelmac {

CFURLRef makeFileURL(const std::string& path, bool isDirectory) {
  // An empty path gives null. A relative path is made absolute against the current directory and
  // lexically normalised, and trailing separators are trimmed, keeping a lone "/". In /home,
  // "a/./b/../c/" becomes "/home/a/c".
  if (path.empty())
    return nullptr;
  try {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
      return nullptr;
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
      normal.pop_back();
    return handleOf<CFURLRef>(new URLObject(std::move(normal), isDirectory));
  } catch (const std::exception&) {
    return nullptr;
  }
}

} // namespace corvelmac

using namespace corvelmac;

extern "C" {

CFTypeID CFURLGetTypeID(void) {
  return kURLType;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory) {
  if (buffer == nullptr || bufLen <= 0)
    return nullptr;
  // bufLen is a maximum: the path ends at the first NUL or after bufLen bytes, whichever comes
  // first.
  const std::string path(
      reinterpret_cast<const char*>(buffer),
      strnlen(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(bufLen)));
  return makeFileURL(path, isDirectory != 0);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
  // Only POSIX-style paths held in a CFString are accepted.
  if (pathStyle != kCFURLPOSIXPathStyle || objectAs<StringObject>(filePath) == nullptr)
    return nullptr;
  return makeFileURL(stringText(filePath), isDirectory != 0);
}

// The resolve-against-base flag is ignored because stored paths are already absolute. The buffer
// needs size+1 bytes for the terminator.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  const auto* object = objectAs<URLObject>(url);
  if (object == nullptr || buffer == nullptr || maxBufLen <= 0)
    return false;
  const std::string& path = object->path();
  if (path.size() >= static_cast<std::size_t>(maxBufLen))
    return false;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  const auto* object = objectAs<URLObject>(anURL);
  if (object == nullptr || pathStyle != kCFURLPOSIXPathStyle)
    return nullptr;
  // Returns a new string that the caller owns, or null when the path fails the UTF-8 check.
  return CFStringCreateWithCString(nullptr, object->path().c_str(), kCFStringEncodingUTF8);
}

} // extern "C"
