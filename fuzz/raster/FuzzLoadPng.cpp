// Arbitrary bytes as a PNG file: the loader must fail cleanly or give a
// bitmap of the header's size, never touch memory it does not own.
#include "Raster_PNG.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/corvel-fuzz-png-" + std::to_string(getpid()) + ".png";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    return 0;
  }
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  Raster_IBitmap* bm = Raster_LoadPNG(path.c_str());
  if (bm) {
    // Every pixel the bitmap reports is readable.
    volatile Raster_PixelValue sum = 0;
    for (int y = 0; y < bm->getHeight(); ++y) {
      sum = sum +
            bm->getBits()[static_cast<std::ptrdiff_t>(y) * bm->getRowSpan() + bm->getWidth() - 1];
    }
    delete bm;
  }
  Raster_MemBitmap into(3, 3, 4);
  Raster_LoadPNG(path.c_str(), &into);
  return 0;
}
