// Reading and writing whole preset and dump files.
//
// A write never loses the old file: the bytes go to a temporary file beside
// the destination, which is flushed to disk, closed and only then renamed
// over it, every step checked. A failure removes the temporary and leaves
// the destination as it was. A replaced file keeps its permission bits; a
// symbolic link at the destination is followed, so the link stays a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads the whole file. False with a one-line reason when it cannot be
// opened or read, is not a regular file, or is larger than maxBytes (then
// nothing past the limit is read).
bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                   std::string& error);

// Creates or replaces path with exactly bytes. False with a one-line reason.
bool WriteFileReplacing(const char* path, std::span<const std::uint8_t> bytes, std::string& error);
