// Arbitrary bytes as a PNG file: the loader must fail cleanly or give a
// bitmap of the header's size, never touch memory it does not own.
//
// Mutated chunks almost never keep a valid checksum, and the loader rightly
// refuses a chunk whose checksum fails before it decodes anything. So the
// target writes every complete chunk's checksum anew before loading (the
// first input byte, when odd, leaves them as they are): the mutations then
// reach the header, palette, transparency and image-data decoding.
#include "Raster_PNG.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

std::uint32_t ReadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// Walks the chunks after the 8-byte signature: length, type, data, checksum.
void FixChecksums(std::vector<std::uint8_t>& png) {
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = ReadBE32(&png[at]);
    if (length > png.size() - at - 12) {
      return;
    }
    const std::size_t crcAt = at + 8 + length;
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, &png[at + 4], static_cast<uInt>(length + 4)));
    for (int k = 0; k < 4; ++k) {
      png[crcAt + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    }
    at = crcAt + 4;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::vector<std::uint8_t> png(data + 1, data + size);
  if ((data[0] & 1) == 0) {
    FixChecksums(png);
  }
  // Memory-backed where the system has it: the loader reads a named file.
  static const std::string path =
      (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
      "/corvel-fuzz-png-" + std::to_string(getpid()) + ".png";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    return 0;
  }
  std::fwrite(png.data(), 1, png.size(), f);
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
  std::remove(path.c_str());
  return 0;
}
