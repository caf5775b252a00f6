/*
 * Keeps a bitmap's pixels in one heap buffer, with rows padded to a power-of-two pixel count
 * chosen at construction and the first pixel aligned to 64 bytes by getBits. resize works out the
 * padded byte size. It grows the buffer with a quarter of headroom or allocates it fresh, and
 * empties the bitmap on a zero or negative side or when allocation fails. The destructor frees the
 * buffer.
 */
#include "Raster_Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kAlignSlack = 63; // bytes to reach a 64-byte boundary

} // namespace

Raster_MemBitmap::Raster_MemBitmap(int w, int h, int lineAlign) {
  // Below 2, mRowAlignMask keeps its initial value. For example, lineAlign 12 has lowest set bit
  // 4, which gives mask 3; lineAlign 64 is capped at 16, which gives mask 15.
  if (lineAlign >= 2) {
    const auto align = static_cast<unsigned>(lineAlign);
    // The lowest set bit makes any alignment a power of two; past 16 pixels
    // (64 bytes, the start alignment) padding buys nothing.
    mRowAlignMask = static_cast<int>(std::min(align & (~align + 1u), 16u)) - 1;
  }
  if (w > 0 && h > 0) {
    resize(w, h);
  }
}

Raster_MemBitmap::~Raster_MemBitmap() {
  std::free(mBuffer);
}

Raster_PixelValue* Raster_MemBitmap::getBits() {
  if (!mBuffer) {
    return nullptr;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(mBuffer);
  // Rounds up to a multiple of 64: an address ending in 0x05 moves 59 bytes to 0x40. The 63 spare
  // bytes allocated in resize cover the largest such shift.
  const std::uintptr_t aligned = (address + kAlignSlack) & ~std::uintptr_t{kAlignSlack};
  return reinterpret_cast<Raster_PixelValue*>(mBuffer + (aligned - address));
}

bool Raster_MemBitmap::resize(int w, int h) {
  if (w == mWidth && h == mHeight) {
    return false;
  }
  // An oversized request leaves the bitmap untouched and reports no change.
  if (w > RASTER_MAX_BITMAP_SIDE || h > RASTER_MAX_BITMAP_SIDE) {
    return false;
  }
  if (w <= 0 || h <= 0) {
    std::free(mBuffer);
    mBuffer = nullptr;
    mCapacity = 0;
    // Reports true only when the bitmap held pixels before.
    const bool changed = mWidth != 0 || mHeight != 0;
    mWidth = 0;
    mHeight = 0;
    return changed;
  }
  // Pads the width up to the row alignment: with mask 3, w 10 gives a 12-pixel span, so needed is
  // h times 48 bytes.
  const std::size_t span = (static_cast<std::size_t>(w) + static_cast<std::size_t>(mRowAlignMask)) &
                           ~static_cast<std::size_t>(mRowAlignMask);
  const std::size_t needed = static_cast<std::size_t>(h) * span * 4u;
  if (!mBuffer || mCapacity < needed) {
    unsigned char* grown = nullptr;
    std::size_t capacity = 0;
    if (mBuffer) {
      // A buffer that already exists grows with a quarter of headroom, so needed 4800 reserves
      // 6000. A first allocation is exact.
      capacity = needed / 4u * 5u;
      grown = static_cast<unsigned char*>(std::realloc(mBuffer, capacity + kAlignSlack));
      if (grown) {
        mBuffer = nullptr; // moved into grown
      }
    }
    if (!grown) {
      std::free(mBuffer);
      mBuffer = nullptr;
      capacity = needed;
      grown = static_cast<unsigned char*>(std::malloc(capacity + kAlignSlack));
    }
    // Both allocations failed and the old buffer is already freed, so the bitmap is left empty.
    if (!grown) {
      mCapacity = 0;
      mWidth = 0;
      mHeight = 0;
      return false;
    }
    mBuffer = grown;
    mCapacity = capacity;
  }
  mWidth = w;
  mHeight = h;
  return true;
}
