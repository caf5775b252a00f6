// utf8char over arbitrary bytes with exact counts: it must consume at least
// one byte while any remain and never read past the count.
#include "Raster_Font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  std::memcpy(bytes.get(), data, size);
  std::size_t at = 0;
  while (at < size) {
    unsigned short c = 0;
    const int used = utf8char(bytes.get() + at, &c, static_cast<int>(size - at));
    if (used < 1 || used > 4 || static_cast<std::size_t>(used) > size - at) {
      std::abort();
    }
    at += static_cast<std::size_t>(used);
  }
  return 0;
}
