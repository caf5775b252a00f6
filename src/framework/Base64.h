// Base64 decoding of preset blobs: a text such as "AAE=" into a fixed number
// of bytes.
#pragma once

#include <cstdint>

// Decodes text into exactly outSize bytes of out, which it zero-fills first.
// Decoding stops at the first character outside A-Z a-z 0-9 + / (the padding
// '=' included); characters beyond what fits are read but emit nothing.
void DecodeBase64(const char* text, std::uint8_t* out, int outSize);
