// CFString: immutable UTF-8 text with its length in UTF-16 code units.
#pragma once

#include <string>

#include "CFObject.h"

namespace corvelmac {

class StringObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kStringType;

  StringObject(std::string text, std::size_t utf16Length, bool immortal = false)
      : CFObject(kType, immortal), mText(std::move(text)), mUtf16Length(utf16Length) {}

  const std::string& text() const { return mText; }
  std::size_t utf16Length() const { return mUtf16Length; }

  bool equals(const CFObject& other) const override;
  CFHashCode hash() const override;
  std::string describe() const override { return mText; }

private:
  std::string mText;
  std::size_t mUtf16Length;
};

// The formatted text of a CFString format and its arguments (see
// CFStringCreateWithFormat).
std::string formatText(const std::string& format, va_list arguments);

} // namespace corvelmac
