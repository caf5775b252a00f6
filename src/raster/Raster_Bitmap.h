// Raster_IBitmap and its two implementations: Raster_MemBitmap (plain memory)
// and Raster_SysBitmap (the pixels of a drawing context, which platform views
// put on screen and native text draws into).
//
// Layout: getBits() is the first pixel of the first row (null when the bitmap
// has no pixels); rows are getRowSpan() pixels apart, top to bottom unless
// isFlipped(); pixels are Raster_PixelValue (bytes B, G, R, A). Both
// implementations start their pixels on a 64-byte boundary.
//
// Limits: neither takes a side above RASTER_MAX_BITMAP_SIDE; resize refuses
// such a size and changes nothing. A bitmap whose allocation failed is 0 x 0,
// which every operation treats as empty.
//
// Ownership: a bitmap owns its pixels and context. Threads: none of this
// locks; one bitmap is drawn into by one thread at a time.
#pragma once

#include "Gdi.h"
#include "Raster_Types.h"

#include <cstddef>
#include <cstdint>

inline constexpr int RASTER_MAX_BITMAP_SIDE = 16384;

class Raster_IBitmap {
public:
  virtual ~Raster_IBitmap() = default;
  virtual Raster_PixelValue* getBits() = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  virtual int getRowSpan() = 0;
  virtual bool isFlipped() { return false; }
  // True when the bitmap now has the new size (and, unless empty, pixels for
  // it) and that differs from the old one.
  virtual bool resize(int w, int h) = 0;
  virtual HDC getDC() { return nullptr; }
  virtual std::intptr_t Extended(int /*id*/, void* /*data*/) { return 0; }

protected:
  Raster_IBitmap() = default;
  Raster_IBitmap(const Raster_IBitmap&) = default;
  Raster_IBitmap& operator=(const Raster_IBitmap&) = default;
};

// Rows padded to the line alignment (a power of two up to 16 pixels; the
// editor uses 4). Buffers grow with 25 % headroom and never shrink until the
// size becomes empty.
class Raster_MemBitmap : public Raster_IBitmap {
public:
  explicit Raster_MemBitmap(int w = 0, int h = 0, int lineAlign = 4);
  ~Raster_MemBitmap() override;
  Raster_MemBitmap(const Raster_MemBitmap&) = delete;
  Raster_MemBitmap& operator=(const Raster_MemBitmap&) = delete;

  Raster_PixelValue* getBits() override;
  int getWidth() override { return mWidth; }
  int getHeight() override { return mHeight; }
  int getRowSpan() override { return (mWidth + mRowAlignMask) & ~mRowAlignMask; }
  bool resize(int w, int h) override;

  // Usable bytes of the current buffer, for tests of its growth.
  std::size_t AllocatedBytes() const { return mCapacity; }

private:
  unsigned char* mBuffer = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  std::size_t mCapacity = 0; // bytes usable from the aligned start
  int mRowAlignMask = 0;
};

// Rows padded to 4 pixels. The context is kept while it is large enough.
class Raster_SysBitmap : public Raster_IBitmap {
public:
  explicit Raster_SysBitmap(int w = 0, int h = 0);
  ~Raster_SysBitmap() override;
  Raster_SysBitmap(const Raster_SysBitmap&) = delete;
  Raster_SysBitmap& operator=(const Raster_SysBitmap&) = delete;

  Raster_PixelValue* getBits() override { return mBits; }
  int getWidth() override { return mWidth; }
  int getHeight() override { return mHeight; }
  int getRowSpan() override { return mRowSpan; }
  // False, with the bitmap left 0 x 0 and no context, when the size is empty
  // or the context cannot be made.
  bool resize(int w, int h) override;
  HDC getDC() override { return mDC; }

private:
  int mWidth = 0;
  int mHeight = 0;
  HDC mDC = nullptr;
  Raster_PixelValue* mBits = nullptr;
  int mRowSpan = 0;
  int mAllocHeight = 0;
};

// Row y of a bitmap, honouring flipped bitmaps; callers keep y in range.
inline Raster_PixelValue* Raster_Row(Raster_IBitmap* bm, Raster_PixelValue* bits, int y) {
  const std::ptrdiff_t span = bm->getRowSpan();
  const int row = bm->isFlipped() ? bm->getHeight() - 1 - y : y;
  return bits + span * row;
}
