// Four-character codes from their text, for code that is the same on every
// system (this helper is ours, not part of any platform interface).
#pragma once

#include <cstdint>

// First character in the high byte: "aufx" becomes 0x61756678. A function
// because multi-character literals are implementation-defined.
constexpr std::uint32_t CorvelMacFourCC(const char (&code)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}
