// PNG images to and from rasterizer bitmaps, on libpng.
//
// Decoded pixels are Raster_PixelValue (bytes B, G, R, A), straight alpha:
// palette, grey and 1-, 2-, 4- and 16-bit images are expanded to 8 bits per
// channel, a transparency chunk becomes per-pixel alpha, images without alpha
// are opaque, and interlaced images are read whole. Colour-space and gamma
// chunks are not applied.
//
// Limits: images wider or taller than RASTER_MAX_BITMAP_SIDE are refused.
// Failure: a missing, truncated or corrupt file (any checksum error
// included) gives null, closes the file, frees everything and leaves a given
// bitmap as it was; libpng's warnings are not printed.
#pragma once

#include "Raster_Bitmap.h"

#include <cstdio>

// Decodes path into bmp (resized to the image) and returns bmp, or, with no
// bitmap given, into a new Raster_MemBitmap (rows padded to 4 pixels) that
// the caller owns. Null on failure; also when bmp cannot take the image's
// size (bmp may then have been resized).
Raster_IBitmap* Raster_LoadPNG(const char* path, Raster_IBitmap* bmp = nullptr);

// Writes the bitmap as an 8-bit RGBA PNG (RGB when withAlpha is false). False
// when the bitmap is empty or the file cannot be written; no partial file is
// left behind.
bool Raster_WritePNG(const char* path, Raster_IBitmap* bmp, bool withAlpha = true);
// The same into an open stream, which stays open and is not flushed. False
// when the bitmap is empty or a write fails (errno then says why).
bool Raster_WritePNG(std::FILE* file, Raster_IBitmap* bmp, bool withAlpha = true);

// The process-wide list of image loaders. Each load function takes a file
// name, whether to check the name's extension first, and an optional bitmap
// to decode into, and returns the bitmap or null. The extension list is a
// sequence of NUL-terminated description and pattern strings ending with an
// empty one. The PNG loader links itself in front of the list when the
// library loads.
struct Raster_ImageLoader {
  Raster_IBitmap* (*loadfunc)(const char* filename, bool checkFileName, Raster_IBitmap* bmp);
  const char* (*get_extlist)();
  Raster_ImageLoader* _next;
};
extern Raster_ImageLoader* Raster_ImageLoader_list;
