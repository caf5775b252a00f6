// CFURL: an absolute file-system location.
#pragma once

#include <string>

#include "CFObject.h"

namespace corvelmac {

class URLObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kURLType;

  URLObject(std::string path, bool isDirectory)
      : CFObject(kType, false), mPath(std::move(path)), mIsDirectory(isDirectory) {}

  const std::string& path() const { return mPath; }
  bool isDirectory() const { return mIsDirectory; }

  bool equals(const CFObject& other) const override {
    return other.typeID() == kType && static_cast<const URLObject&>(other).mPath == mPath;
  }
  CFHashCode hash() const override { return std::hash<std::string>{}(mPath); }
  std::string describe() const override { return mPath; }

private:
  std::string mPath;
  bool mIsDirectory;
};

// A new URL of a path; relative paths are taken against the current directory
// and the result normalised (no "." or ".." parts, no trailing separator).
CFURLRef makeFileURL(const std::string& path, bool isDirectory);

} // namespace corvelmac
