/*
 * Wraps one FreeType face at one pixel size. Open takes the FreeType mutex, loads and sizes the
 * face, decides which styles to synthesise and computes unhinted metrics once. Advance and Render
 * then read glyphs from that face and take no lock themselves. Destruction frees the face under
 * the same mutex. The library and the mutex are created on first use and never destroyed.
 */
#include "GdiFontFace.h"

#include FT_ADVANCES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <new>

namespace {

// The FreeType library lives for the whole process: faces released while
// static objects are torn down must still find it.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      return static_cast<FT_Library>(nullptr);
    }
    return lib;
  }();
  return library;
}

} // namespace

std::recursive_mutex& GdiFreeTypeMutex() {
  // Allocated and never deleted, so faces freed during static teardown can still lock it.
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

std::shared_ptr<GdiFontFace> GdiFontFace::Open(const GdiFaceFile& file, int pixelSize,
                                               bool wantBold, bool wantItalic) {
  std::lock_guard<std::recursive_mutex> lock(GdiFreeTypeMutex());
  FT_Library lib = Library();
  if (!lib || file.path.empty()) {
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) {
    return nullptr;
  }
  // A units_per_EM of 0 would make the scale below a division by zero.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  std::shared_ptr<GdiFontFace> result(new (std::nothrow) GdiFontFace);
  if (!result) {
    FT_Done_Face(face);
    return nullptr;
  }
  result->mFace = face;
  result->mPath = file.path;
  result->mPixelSize = pixelSize;
  // A style is synthesised only when it is asked for and the file lacks it.
  result->mSynthBold = wantBold && !file.bold;
  result->mSynthItalic = wantItalic && !file.italic;

  // Design units scaled without hinting, as a layout engine reports them.
  const double scale = static_cast<double>(pixelSize) / face->units_per_EM;
  // Example: pixelSize 20 and 1000 units per em give a scale of 0.02. Ascender 800, descender -200
  // and height 1200 then give ascent 16, descent 4 and leading (1200 - 1000) x 0.02 = 4.
  result->mAscent = face->ascender * scale;
  result->mDescent = -face->descender * scale;
  result->mLeading = std::max(0, face->height - (face->ascender - face->descender)) * scale;
  if (result->mSynthBold) {
    // The strength FT_GlyphSlot_Embolden widens each glyph by (26.6 pixels).
    const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
    // FT_MulFix(units_per_EM, y_scale) is the em size in 26.6 units. At 24 pixels that is 1536,
    // and dividing by 24 gives 64, so each advance grows by one pixel.
    result->mBoldExtra = static_cast<double>(strength) / 64.0;
  }
  return result;
}

GdiFontFace::~GdiFontFace() {
  std::lock_guard<std::recursive_mutex> lock(GdiFreeTypeMutex());
  FT_Done_Face(mFace);
}

double GdiFontFace::Advance(char32_t cp) {
  if (IsControl(cp)) {
    return 0.0;
  }
  const FT_UInt glyph = FT_Get_Char_Index(mFace, cp);
  FT_Fixed advance = 0;
  // With this call the advance comes back as 16.16 fixed point, hence the division by 65536. A
  // code point the face lacks maps to glyph 0 and gets that glyph's advance.
  if (FT_Get_Advance(mFace, glyph, FT_LOAD_NO_HINTING, &advance) != 0) {
    return 0.0;
  }
  return static_cast<double>(advance) / 65536.0 + mBoldExtra;
}

bool GdiFontFace::Render(char32_t cp, bool antialias, GdiGlyphImage* out) {
  if (IsControl(cp)) {
    return false;
  }
  const FT_UInt glyph = FT_Get_Char_Index(mFace, cp);
  // FT_LOAD_NO_BITMAP keeps glyphs as outlines, which slanting and emboldening work on; any other
  // format is refused below.
  const FT_Int32 loadFlags =
      FT_LOAD_NO_BITMAP | (antialias ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(mFace, glyph, loadFlags) != 0) {
    return false;
  }
  FT_GlyphSlot slot = mFace->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    return false;
  }
  if (mSynthItalic) {
    FT_GlyphSlot_Oblique(slot);
  }
  if (mSynthBold) {
    FT_GlyphSlot_Embolden(slot);
  }
  if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
    return false;
  }
  const FT_Bitmap& bmp = slot->bitmap;
  if (bmp.pixel_mode != FT_PIXEL_MODE_GRAY && bmp.pixel_mode != FT_PIXEL_MODE_MONO) {
    return false;
  }
  out->mono = bmp.pixel_mode == FT_PIXEL_MODE_MONO;
  out->width = static_cast<int>(bmp.width);
  out->height = static_cast<int>(bmp.rows);
  // Example for the negative case below: with pitch -4 and height 3, rows becomes buffer + 8, the
  // top row, and adding the pitch twice reaches buffer, the bottom row. A null buffer, as for an
  // empty glyph, is kept as it is.
  out->pitch = bmp.pitch;
  // A negative pitch means the buffer starts at the bottom row.
  out->rows = bmp.pitch >= 0 || !bmp.buffer
                  ? bmp.buffer
                  : bmp.buffer - static_cast<std::ptrdiff_t>(bmp.pitch) * (out->height - 1);
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  return true;
}
