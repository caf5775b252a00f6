/*
 * Converts between bytes and Base64 text. The decoder shifts six bits per digit into an
 * accumulator and emits a byte whenever eight or more bits are pending, until out is full. The
 * encoder packs up to three bytes into a 24-bit group and writes four characters, padding short
 * groups with '='.
 */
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
  // The '=' padding and any other character also return -1, which ends decoding.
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
    // For example, "AAE=" gives 0x00 after the second digit, 0x01 after "E" (the accumulator holds
    // 4, shifted down by 2), then stops at '='.
    while (bits >= 8 && remaining > 0) {
      bits -= 8;
      *out++ = static_cast<std::uint8_t>((accumulator >> bits) & 0xFFu);
      --remaining;
    }
    // Once out is full, dropping eight bits here keeps the count under 14.
    if (bits >= 8) {
      bits -= 8; // nothing more fits; keep the count bounded
    }
  }
}

std::string EncodeBase64(const std::uint8_t* data, std::size_t size) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t n = size - i < 3 ? size - i : 3;
    // For example, the bytes {0x00, 0x01} make the group 0x000100, whose digits 0, 0 and 4 give
    // "AAE" plus one '='.
    std::uint32_t group = std::uint32_t{data[i]} << 16;
    if (n > 1) {
      group |= std::uint32_t{data[i + 1]} << 8;
    }
    if (n > 2) {
      group |= data[i + 2];
    }
    text += ALPHABET[(group >> 18) & 63];
    text += ALPHABET[(group >> 12) & 63];
    text += n > 1 ? ALPHABET[(group >> 6) & 63] : '=';
    text += n > 2 ? ALPHABET[group & 63] : '=';
  }
  return text;
}
