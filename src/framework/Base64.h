// Base64 of preset blobs: bytes into text with the standard alphabet, and a
// text such as "AAE=" back into a fixed number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes text into exactly outSize bytes of out, which it zero-fills first.
// Decoding stops at the first character outside A-Z a-z 0-9 + / (the padding
// '=' included); characters beyond what fits are read but emit nothing.
void DecodeBase64(const char* text, std::uint8_t* out, int outSize);

// Every 3 bytes give 4 characters; a final single byte gives 2 characters
// and "==", a final pair 3 characters and "=". No line breaks.
std::string EncodeBase64(const std::uint8_t* data, std::size_t size);
