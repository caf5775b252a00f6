/*
 * Builds PNG test files with libpng's writer from a pixel formula, and predicts the 8-bit pixels a
 * decoder should produce from them. Sample derives every channel of every pixel from its
 * coordinates. Row packs those samples into libpng's row layout, and Encode writes the header,
 * palette, tRNS chunk and rows. Expected recomputes the same samples as RGBA. WriteTestPng returns
 * the expected pixels only after the file was fully written, so an empty result means the write
 * failed.
 */
#include "PngFixture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Keeps only the low depth bits, so every value fits the sample depth; x=1, y=2, channel 0 at
// depth 4 gives 37+22+0+10 = 69, and 69 & 15 = 5.
int Sample(int x, int y, int channel, int depth) {
  const int max = (1 << depth) - 1;
  return (x * 37 + y * 11 + channel * 73 + x * y * 5) & max;
}

// 16-bit keeps the high byte, 8-bit passes through, and lower depths stretch to 0..255, so a 4-bit
// 5 becomes 5*255/15 = 85.
int To8(int v, int depth) {
  if (depth == 16) {
    return v >> 8;
  }
  return depth == 8 ? v : v * 255 / ((1 << depth) - 1);
}

Raster_PixelValue PaletteColour(int i) {
  return Raster_RGBA((i * 53) & 255, (255 - i * 29) & 255, (i * 7) & 255, 255);
}

int PaletteSize(int depth) {
  return 1 << depth;
}

// Both Encode's tRNS entry count and Expected's alpha cut-off use this value, so the two agree; at
// depth 4 that is 16/2+1 = 9.
int PaletteAlphas(int depth) {
  return PaletteSize(depth) / 2 + 1; // fewer than the entries: the rest stay opaque
}

int PaletteAlpha(int i) {
  return (i * 37 + 5) & 255;
}

int Channels(int colorType) {
  switch (colorType) {
  case PNG_COLOR_TYPE_GRAY:
  case PNG_COLOR_TYPE_PALETTE:
    return 1;
  case PNG_COLOR_TYPE_GRAY_ALPHA:
    return 2;
  case PNG_COLOR_TYPE_RGB:
    return 3;
  default:
    return 4;
  }
}

Raster_PixelValue Expected(const PngKind& s, int x, int y) {
  const int d = s.bitDepth;
  auto v = [&](int ch) { return Sample(x, y, ch, d); };
  // Encode writes pixel (0,0)'s samples as the tRNS key, so every pixel whose samples all match
  // them decodes with alpha 0.
  auto key = [&](int ch) { return Sample(0, 0, ch, d); }; // the transparent colour
  switch (s.colorType) {
  case PNG_COLOR_TYPE_GRAY: {
    const int g = To8(v(0), d);
    return Raster_RGBA(g, g, g, s.transparency && v(0) == key(0) ? 0 : 255);
  }
  case PNG_COLOR_TYPE_GRAY_ALPHA: {
    const int g = To8(v(0), d);
    return Raster_RGBA(g, g, g, To8(v(1), d));
  }
  case PNG_COLOR_TYPE_RGB: {
    const bool clear = s.transparency && v(0) == key(0) && v(1) == key(1) && v(2) == key(2);
    return Raster_RGBA(To8(v(0), d), To8(v(1), d), To8(v(2), d), clear ? 0 : 255);
  }
  case PNG_COLOR_TYPE_RGB_ALPHA:
    return Raster_RGBA(To8(v(0), d), To8(v(1), d), To8(v(2), d), To8(v(3), d));
  // For palette images the sample is the index; when tRNS is on, only indices below PaletteAlphas
  // take PaletteAlpha, and the rest stay at 255.
  default: {
    const int i = v(0);
    const Raster_PixelValue c = PaletteColour(i);
    const int a = s.transparency && i < PaletteAlphas(d) ? PaletteAlpha(i) : 255;
    return (c & 0xFFFFFFu) | (static_cast<Raster_PixelValue>(a) << 24);
  }
  }
}

// Packs one row as libpng expects it: samples below 8 bits most significant
// first, 16-bit samples big-endian.
std::vector<png_byte> Row(const PngKind& s, int y) {
  const int channels = Channels(s.colorType);
  const int bits = s.width * channels * s.bitDepth;
  // Rounds the bit count up to whole bytes; the vector starts zeroed, which the OR below relies
  // on.
  std::vector<png_byte> row(static_cast<std::size_t>((bits + 7) / 8));
  int bit = 0;
  for (int x = 0; x < s.width; ++x) {
    for (int ch = 0; ch < channels; ++ch) {
      const int v = Sample(x, y, ch, s.bitDepth);
      if (s.bitDepth == 16) {
        row[static_cast<std::size_t>(bit / 8)] = static_cast<png_byte>(v >> 8);
        row[static_cast<std::size_t>(bit / 8 + 1)] = static_cast<png_byte>(v & 255);
      } else if (s.bitDepth == 8) {
        row[static_cast<std::size_t>(bit / 8)] = static_cast<png_byte>(v);
      } else {
        // Earlier pixels go to higher bits; at depth 2, bit offset 2 gives shift 4 and offset 6
        // gives shift 0.
        const int shift = 8 - s.bitDepth - bit % 8;
        row[static_cast<std::size_t>(bit / 8)] |= static_cast<png_byte>(v << shift);
      }
      bit += s.bitDepth;
    }
  }
  return row;
}

struct WriteJob {
  std::FILE* file;
  png_structp png;
  png_infop info;
  const PngKind* kind;
  png_bytep* rows;
  png_color* palette;
  png_byte* alphas;
};

bool Encode(WriteJob* job) {
  // libpng jumps back here on any write error, so Encode returns false; the caller still destroys
  // the structures and closes the file.
  if (setjmp(png_jmpbuf(job->png))) {
    return false;
  }
  const PngKind& s = *job->kind;
  png_init_io(job->png, job->file);
  png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(s.width),
               static_cast<png_uint_32>(s.height), s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(job->png, job->info, job->palette, PaletteSize(s.bitDepth));
  }
  if (s.transparency) {
    // Both the grey and RGB fields are filled, and libpng takes those the colour type uses;
    // palette images use the n alphas instead.
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(Sample(0, 0, 0, s.bitDepth));
    key.red = static_cast<png_uint_16>(Sample(0, 0, 0, s.bitDepth));
    key.green = static_cast<png_uint_16>(Sample(0, 0, 1, s.bitDepth));
    key.blue = static_cast<png_uint_16>(Sample(0, 0, 2, s.bitDepth));
    const int n = s.colorType == PNG_COLOR_TYPE_PALETTE ? PaletteAlphas(s.bitDepth) : 0;
    png_set_tRNS(job->png, job->info, job->alphas, n, &key);
  }
  png_write_info(job->png, job->info);
  // Lets png_write_image emit every Adam7 pass from full, uninterlaced rows.
  png_set_interlace_handling(job->png);
  png_write_image(job->png, job->rows);
  png_write_end(job->png, nullptr);
  return true;
}

} // namespace

std::string Describe(const PngKind& s) {
  // Indexed by the PNG colour type number; "?" fills 1 and 5, which no colour type uses.
  static const char* const kTypes[] = {"grey", "?", "rgb", "palette", "grey+alpha", "?", "rgba"};
  return std::string(kTypes[s.colorType]) + " " + std::to_string(s.bitDepth) + "-bit" +
         (s.interlaced ? " interlaced" : "") + (s.transparency ? " tRNS" : "");
}

std::vector<Raster_PixelValue> WriteTestPng(const std::string& path, const PngKind& kind) {
  std::vector<std::vector<png_byte>> rows;
  std::vector<png_bytep> rowPointers;
  for (int y = 0; y < kind.height; ++y) {
    rows.push_back(Row(kind, y));
  }
  // Pointers are taken only after every row is built, and rows stays alive until Encode has run.
  for (auto& r : rows) {
    rowPointers.push_back(r.data());
  }
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  // All 256 entries are prepared whatever the depth; Encode passes only PaletteSize of them.
  for (int i = 0; i < 256; ++i) {
    const Raster_PixelValue c = PaletteColour(i);
    palette.push_back(png_color{static_cast<png_byte>(Raster_GETR(c)),
                                static_cast<png_byte>(Raster_GETG(c)),
                                static_cast<png_byte>(Raster_GETB(c))});
    alphas.push_back(static_cast<png_byte>(PaletteAlpha(i)));
  }
  WriteJob job{std::fopen(path.c_str(), "wb"),
               nullptr,
               nullptr,
               &kind,
               rowPointers.data(),
               palette.data(),
               alphas.data()};
  if (!job.file) {
    return {};
  }
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  job.info = job.png ? png_create_info_struct(job.png) : nullptr;
  const bool ok = job.info && Encode(&job);
  // Runs whether Encode succeeded or not, before the result is checked.
  png_destroy_write_struct(&job.png, &job.info);
  std::fclose(job.file);
  if (!ok) {
    return {};
  }
  // Top row first, the same order the tests read decoded bitmaps.
  std::vector<Raster_PixelValue> expected;
  for (int y = 0; y < kind.height; ++y) {
    for (int x = 0; x < kind.width; ++x) {
      expected.push_back(Expected(kind, x, y));
    }
  }
  return expected;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
