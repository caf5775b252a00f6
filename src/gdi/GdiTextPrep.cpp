/*
 * Turns caller-supplied bytes into lines of Unicode characters for the text drawer. GdiPrepareText
 * caps the input with GdiCutAtCharBoundary and strips carriage returns and prefix ampersands. It
 * then decodes the bytes with the strict DecodeUtf8, falling back to one character per byte when
 * any sequence fails, and splits the result at line feeds.
 */
#include "GdiTextPrep.h"

#include "Gdi.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const std::string& bytes, std::u32string* out) {
  out->clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead-byte ranges leave out C0, C1 and F5 upward, which can only start overlong or
    // out-of-range sequences.
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
      min = 0x10000;
    } else {
      return false;
    }
    // A sequence that would run past the end fails the whole decode.
    if (i + static_cast<std::size_t>(extra) >= bytes.size()) {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if (!IsContinuation(cc)) {
        return false;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms decode below min: E0 80 80 gives 0, which is under 0x800. Surrogates are
    // refused too, and so is F4 90 80 80, which gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    out->push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

} // namespace

std::size_t GdiCutAtCharBoundary(const char* text, std::size_t length, std::size_t limit) {
  if (length <= limit) {
    return length;
  }
  // text[limit] is the first byte left out; if it continues a sequence, the
  // sequence's lead (at most three bytes back) goes too.
  std::size_t n = limit;
  // With a limit of 4095 and a three-byte sequence starting at 4094, text[4095] is a continuation
  // byte. n steps back to 4094, which holds the lead byte, and 4094 is returned.
  for (int back = 0; back < 3 && n > 0 && IsContinuation(static_cast<unsigned char>(text[n]));
       ++back) {
    --n;
  }
  // Only a real lead byte justifies the shorter cut; a run of stray continuation bytes leaves the
  // limit as it is.
  if (n < limit && !IsContinuation(static_cast<unsigned char>(text[n])) &&
      static_cast<unsigned char>(text[n]) >= 0xC0) {
    return n;
  }
  return limit; // no lead byte found: not UTF-8, any cut will do
}

std::vector<std::u32string> GdiPrepareText(const char* text, int length, unsigned flags) {
  std::vector<std::u32string> lines;
  if (!text) {
    return lines;
  }
  // With no length given, the scan stops a few bytes past the limit, enough for the cut to see
  // whether text[limit] continues a sequence.
  const std::size_t available =
      length < 0 ? strnlen(text, kGdiMaxTextBytes + 4) : static_cast<std::size_t>(length);
  const std::size_t n = GdiCutAtCharBoundary(text, available, kGdiMaxTextBytes);

  std::string prepared;
  prepared.reserve(n);
  const bool prefixes = (flags & DT_NOPREFIX) == 0;
  const bool single = (flags & DT_SINGLELINE) != 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    // "&&" gives one '&' and "&x" gives 'x'; a trailing '&' is dropped.
    if (prefixes && c == '&') {
      if (++i == n) {
        break;
      }
      c = text[i];
    }
    if (c == '\r') {
      continue;
    }
    if (c == '\n' && single) {
      c = ' ';
    }
    prepared.push_back(c);
  }
  if (prepared.empty()) {
    return lines;
  }

  std::u32string chars;
  // One bad sequence anywhere switches the whole text to one character per byte, so Latin-1 bytes
  // map to the same code points.
  if (!DecodeUtf8(prepared, &chars)) {
    chars.clear();
    for (char c : prepared) {
      chars.push_back(static_cast<unsigned char>(c));
    }
  }
  std::u32string line;
  for (char32_t c : chars) {
    if (c == U'\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // "a\n" gives one line, "\n" gives one empty line and "a\n\nb" gives three lines.
  if (!line.empty() || lines.empty()) {
    lines.push_back(line);
  }
  return lines;
}
