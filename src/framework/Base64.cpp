#include "Base64.h"

#include <cstring>

namespace {

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  if (c == '+') {
    return 62;
  }
  if (c == '/') {
    return 63;
  }
  return -1;
}

} // namespace

void DecodeBase64(const char* text, std::uint8_t* out, int outSize) {
  if (!out || outSize <= 0) {
    return;
  }
  std::memset(out, 0, static_cast<size_t>(outSize));
  if (!text) {
    return;
  }
  // Only the low bits of the accumulator are ever emitted, so letting the
  // unsigned value wrap on long texts changes nothing.
  std::uint32_t accumulator = 0;
  int bits = 0;
  int remaining = outSize;
  for (const char* p = text; *p; ++p) {
    int digit = Base64Digit(*p);
    if (digit < 0) {
      break;
    }
    accumulator = (accumulator << 6) + static_cast<std::uint32_t>(digit);
    bits += 6;
    while (bits >= 8 && remaining > 0) {
      bits -= 8;
      *out++ = static_cast<std::uint8_t>((accumulator >> bits) & 0xFFu);
      --remaining;
    }
    if (bits >= 8) {
      bits -= 8; // nothing more fits; keep the count bounded
    }
  }
}
