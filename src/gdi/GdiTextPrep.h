// Turning the bytes handed to GDI_DrawText into lines of characters. Internal
// to the drawing-context layer; pure functions, no font needed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t kGdiMaxTextBytes = 4095;

// The largest n <= limit (and <= length) such that text[0, n) ends on a
// UTF-8 character boundary: a sequence running across the limit is left out
// whole.
std::size_t GdiCutAtCharBoundary(const char* text, std::size_t length, std::size_t limit);

// Prepares at most kGdiMaxTextBytes bytes (length < 0: up to the NUL):
// carriage returns are dropped; without DT_NOPREFIX an '&' is dropped and the
// character after it kept as it is; with DT_SINGLELINE a line feed becomes a
// space, otherwise it ends a line (a final line feed opens no empty line).
// Valid UTF-8 is decoded; anything else is read one byte per character.
// Returns the lines; none for empty text.
std::vector<std::u32string> GdiPrepareText(const char* text, int length, unsigned flags);
