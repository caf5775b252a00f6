// Bounded copies into fixed text fields: the copy is always terminated and
// never runs past the field, however long the source.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t N> void CopyFixedText(char (&field)[N], const char* text) {
  static_assert(N > 0);
  if (!text) {
    field[0] = '\0';
    return;
  }
  std::size_t n = strnlen(text, N - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

inline void CopyText(char* out, std::size_t outSize, const char* text) {
  if (!out || outSize == 0) {
    return;
  }
  std::size_t n = text ? strnlen(text, outSize - 1) : 0;
  if (n) {
    std::memcpy(out, text, n);
  }
  out[n] = '\0';
}
