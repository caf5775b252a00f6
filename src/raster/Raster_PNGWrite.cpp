/*
 * Encodes a bitmap as an 8-bit RGB or RGBA PNG through libpng. The stream overload checks the
 * bitmap, then allocates a row buffer and the libpng structures into a PngWrite job. EncodePng
 * then converts each bitmap row to file byte order and writes it. A libpng error long-jumps back
 * to EncodePng's setjmp and becomes false. The path overload opens the file, hands it to the
 * stream overload, and deletes the file when writing or closing fails.
 */
#include "Raster_PNG.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct PngWrite {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  Raster_IBitmap* bmp = nullptr;
  Raster_PixelValue* bits = nullptr;
  // Holds width times 4 bytes, which fits both the 3- and 4-channel layouts.
  unsigned char* row = nullptr; // one row in file order
  bool withAlpha = true;
};

// Must not return to libpng; it jumps to the setjmp in EncodePng.
[[noreturn]] void OnPngError(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// As with reading, errors arrive by long jump: nothing here has a destructor.
bool EncodePng(PngWrite* job) {
  // Reached a second time, with a nonzero value, when libpng reports an error.
  if (setjmp(png_jmpbuf(job->png))) {
    return false;
  }
  const int w = job->bmp->getWidth();
  const int h = job->bmp->getHeight();
  png_init_io(job->png, job->file);
  png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               job->withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(job->png, job->info);
  // Bytes per pixel in the written row; alpha is dropped when withAlpha is false.
  const int channels = job->withAlpha ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    const Raster_PixelValue* src = Raster_Row(job->bmp, job->bits, y);
    for (int x = 0; x < w; ++x) {
      unsigned char* out = job->row + static_cast<std::ptrdiff_t>(x) * channels;
      // Pixel values are taken apart channel by channel into the PNG's R, G, B order.
      out[0] = static_cast<unsigned char>(Raster_GETR(src[x]));
      out[1] = static_cast<unsigned char>(Raster_GETG(src[x]));
      out[2] = static_cast<unsigned char>(Raster_GETB(src[x]));
      if (job->withAlpha) {
        out[3] = static_cast<unsigned char>(Raster_GETA(src[x]));
      }
    }
    png_write_row(job->png, job->row);
  }
  png_write_end(job->png, nullptr);
  return true;
}

} // namespace

bool Raster_WritePNG(std::FILE* file, Raster_IBitmap* bmp, bool withAlpha) {
  if (!file || !bmp || bmp->getWidth() <= 0 || bmp->getHeight() <= 0 || !bmp->getBits()) {
    return false;
  }
  PngWrite job;
  job.file = file;
  job.bmp = bmp;
  job.bits = bmp->getBits();
  job.withAlpha = withAlpha;
  job.row =
      static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(bmp->getWidth()) * 4u));
  if (job.row) {
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  }
  if (job.png) {
    job.info = png_create_info_struct(job.png);
  }
  // EncodePng runs only when the row buffer, the write struct and the info struct all exist; a
  // failed allocation simply yields false.
  const bool ok = job.info && EncodePng(&job);
  if (job.png) {
    // Runs on success and after a long jump alike, so the libpng structures are always released.
    png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
  }
  std::free(job.row);
  // Any write error left on the stream turns success into false.
  return ok && !std::ferror(file);
}

bool Raster_WritePNG(const char* path, Raster_IBitmap* bmp, bool withAlpha) {
  if (!path || !bmp || bmp->getWidth() <= 0 || bmp->getHeight() <= 0 || !bmp->getBits()) {
    return false;
  }
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    return false;
  }
  bool ok = Raster_WritePNG(file, bmp, withAlpha);
  // fclose runs before the test of ok, so the file is always closed, and its failure counts
  // because buffered bytes are written only then.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    // Deletes the partial file so no truncated PNG stays behind.
    std::remove(path);
  }
  return ok;
}
