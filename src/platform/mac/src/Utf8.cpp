/*
 * Validates and measures UTF-8 text in UTF-16 code units, the unit in which CFString lengths are
 * counted. decodeOne reads one code point and returns its byte length, or 0 for a malformed
 * sequence. Both public functions walk the text with it, adding 2 units for code points above
 * U+FFFF and 1 for the rest.
 */
#include "Utf8.h"

#include <cstdint>

namespace corvelmac {
namespace {

// Decodes one code point at `pos`; returns its byte length, or 0 when the
// sequence is not well-formed UTF-8.
std::size_t decodeOne(std::string_view text, std::size_t pos, std::uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  std::size_t length;
  std::uint32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is malformed; both callers pass only pos <
  // text.size().
  if (text.size() - pos < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80)
      return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // E.g. E2 82 AC builds 0x20AC, above the 0x800 minimum; C0 80 builds 0, below 0x80, and is
  // rejected as an overlong form.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

} // namespace

std::optional<std::size_t> utf16LengthOfUtf8(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = decodeOne(text, pos, codePoint);
    if (length == 0)
      return std::nullopt;
    units += codePoint >= 0x10000 ? 2 : 1;
    pos += length;
  }
  return units;
}

// Only the text up to the index is validated. For "a" followed by a 4-byte emoji, index 1 gives 1,
// index 3 gives 5, and index 2 falls inside the pair.
std::optional<std::size_t> byteOffsetOfUtf16Index(std::string_view text, std::size_t unitIndex) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (units < unitIndex) {
    if (pos >= text.size())
      return std::nullopt;
    std::uint32_t codePoint = 0;
    const std::size_t length = decodeOne(text, pos, codePoint);
    if (length == 0)
      return std::nullopt;
    units += codePoint >= 0x10000 ? 2 : 1;
    pos += length;
  }
  if (units != unitIndex)
    return std::nullopt; // inside a surrogate pair
  return pos;
}

} // namespace corvelmac
