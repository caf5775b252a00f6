#include "Raster_PNG.h"

#include <png.h>

#include <bit>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "decoded rows are copied as bytes B, G, R, A into pixel values");

namespace {

struct PngRead {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  unsigned char* pixels = nullptr; // width x height, 4 bytes each, B G R A
  png_bytep* rows = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Every libpng call of a decode. libpng reports errors by a long jump back to
// the setjmp here, so this function owns no object with a destructor: what it
// allocates is kept in *job, which the caller frees on every path.
bool DecodePng(PngRead* job) {
  if (setjmp(png_jmpbuf(job->png))) {
    return false;
  }
  png_init_io(job->png, job->file);
  png_set_user_limits(job->png, RASTER_MAX_BITMAP_SIDE, RASTER_MAX_BITMAP_SIDE);
  // A checksum error anywhere is a corrupt file, not a warning.
  png_set_crc_action(job->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(job->png, job->info);

  const png_byte colorType = png_get_color_type(job->png, job->info);
  const png_byte depth = png_get_bit_depth(job->png, job->info);
  bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(job->png);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
    png_set_expand_gray_1_2_4_to_8(job->png);
  }
  if (png_get_valid(job->png, job->info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(job->png);
    hasAlpha = true;
  }
  if (depth == 16) {
    png_set_strip_16(job->png);
  }
  if (depth < 8) {
    png_set_packing(job->png);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(job->png);
  }
  png_set_bgr(job->png);
  if (!hasAlpha) {
    png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);

  job->width = png_get_image_width(job->png, job->info);
  job->height = png_get_image_height(job->png, job->info);
  if (job->width == 0 || job->height == 0 ||
      png_get_rowbytes(job->png, job->info) != std::size_t{job->width} * 4u) {
    return false;
  }
  const std::size_t rowBytes = std::size_t{job->width} * 4u;
  job->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * job->height));
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * job->height));
  if (!job->pixels || !job->rows) {
    return false;
  }
  for (png_uint_32 y = 0; y < job->height; ++y) {
    job->rows[y] = job->pixels + rowBytes * y;
  }
  png_read_image(job->png, job->rows);
  // Reading to the end checks the rest of the file too.
  png_read_end(job->png, nullptr);
  return true;
}

void Release(PngRead* job) {
  if (job->png) {
    png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
  }
  if (job->file) {
    std::fclose(job->file);
  }
  std::free(job->rows);
  std::free(job->pixels);
  *job = PngRead{};
}

bool HasPngExtension(const char* name) {
  const char* mark = nullptr;
  for (const char* p = name; *p; ++p) {
    if (*p == '.' || *p == '/' || *p == '\\') {
      mark = p;
    }
  }
  if (!mark || std::strlen(mark) != 4) {
    return false;
  }
  const char* ext = ".png";
  for (int i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(mark[i])) != ext[i]) {
      return false;
    }
  }
  return true;
}

Raster_IBitmap* LoadPngFile(const char* filename, bool checkFileName, Raster_IBitmap* bmp) {
  if (!filename || (checkFileName && !HasPngExtension(filename))) {
    return nullptr;
  }
  return Raster_LoadPNG(filename, bmp);
}

const char* PngExtensions() {
  return "PNG files (*.PNG)\0*.PNG\0\0";
}

Raster_ImageLoader s_pngLoader{LoadPngFile, PngExtensions, nullptr};

// Links the PNG loader in when the library loads.
struct PngLoaderRegistration {
  PngLoaderRegistration() {
    s_pngLoader._next = Raster_ImageLoader_list;
    Raster_ImageLoader_list = &s_pngLoader;
  }
};
const PngLoaderRegistration s_pngLoaderRegistration;

} // namespace

Raster_ImageLoader* Raster_ImageLoader_list = nullptr;

Raster_IBitmap* Raster_LoadPNG(const char* path, Raster_IBitmap* bmp) {
  if (!path) {
    return nullptr;
  }
  PngRead job;
  job.file = std::fopen(path, "rb");
  if (!job.file) {
    return nullptr;
  }
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (job.png) {
    job.info = png_create_info_struct(job.png);
  }
  if (!job.png || !job.info || !DecodePng(&job)) {
    Release(&job);
    return nullptr;
  }

  const int w = static_cast<int>(job.width);
  const int h = static_cast<int>(job.height);
  Raster_IBitmap* target = bmp;
  Raster_MemBitmap* created = nullptr;
  if (!target) {
    created = new (std::nothrow) Raster_MemBitmap(0, 0, 4);
    target = created;
  }
  if (target) {
    target->resize(w, h);
  }
  if (!target || target->getWidth() != w || target->getHeight() != h || !target->getBits()) {
    delete created;
    Release(&job);
    return nullptr;
  }
  Raster_PixelValue* bits = target->getBits();
  for (int y = 0; y < h; ++y) {
    // Bytes B, G, R, A are the pixel value's layout on every target we build for.
    std::memcpy(Raster_Row(target, bits, y), job.rows[y], std::size_t{job.width} * 4u);
  }
  Release(&job);
  return target;
}
