// MakeFourCharCode: four-character codes such as 'Cvl1', first character in the most
// significant byte, without relying on multi-character literals.
#pragma once

#include <cstdint>

constexpr int MakeFourCharCode(const char (&code)[5]) {
  return static_cast<int>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}
