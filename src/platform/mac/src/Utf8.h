// UTF-8 checks and measures for CFString: strings hold UTF-8 and count their
// length in UTF-16 code units.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvelmac {

// The number of UTF-16 code units of valid UTF-8 text; nothing for text that
// is not valid UTF-8 (bad sequences, overlong forms, surrogates, values beyond
// U+10FFFF).
std::optional<std::size_t> utf16LengthOfUtf8(std::string_view text);

// The byte offset of UTF-16 unit `unitIndex` in valid UTF-8 text; nothing when
// the index falls inside a surrogate pair or beyond the end (the end itself is
// allowed).
std::optional<std::size_t> byteOffsetOfUtf16Index(std::string_view text, std::size_t unitIndex);

} // namespace corvelmac
