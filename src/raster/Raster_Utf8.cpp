/*
 * Decodes one UTF-8 sequence into a 16-bit code and returns how many bytes it took. A negative
 * maxBytes means no limit.
 */
#include "Raster_Font.h"

namespace {

bool Continues(const char* ptr, int index, int maxBytes) {
  if (maxBytes >= 0 && index >= maxBytes) {
    return false;
  }
  return (static_cast<unsigned char>(ptr[index]) & 0xC0) == 0x80;
}

} // namespace

int utf8char(const char* ptr, unsigned short* cOut, int maxBytes) {
  if (!ptr || maxBytes == 0) {
    if (cOut) {
      *cOut = 0;
    }
    return 0;
  }
  const auto lead = static_cast<unsigned char>(ptr[0]);
  unsigned short c = lead;
  int used = 1;
  // A lead byte that is out of range or lacks its continuation bytes is returned as its own value,
  // using 1 byte. For example, C3 A9 gives 0xE9 in 2 bytes.
  if (lead >= 0xC2 && lead <= 0xDF && Continues(ptr, 1, maxBytes)) {
    c = static_cast<unsigned short>(((lead & 0x1F) << 6) | (ptr[1] & 0x3F));
    used = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF && Continues(ptr, 1, maxBytes) &&
             Continues(ptr, 2, maxBytes)) {
    c = static_cast<unsigned short>(((lead & 0x0F) << 12) | ((ptr[1] & 0x3F) << 6) |
                                    (ptr[2] & 0x3F));
    used = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4 && Continues(ptr, 1, maxBytes) &&
             Continues(ptr, 2, maxBytes) && Continues(ptr, 3, maxBytes)) {
    // Four-byte code points do not fit in 16 bits, so they become a space.
    c = ' ';
    used = 4;
  }
  if (cOut) {
    *cOut = c;
  }
  return used;
}
