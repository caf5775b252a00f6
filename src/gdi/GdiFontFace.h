// GdiFontFace: one opened FreeType face at one pixel size, with the metrics
// and glyph images text drawing needs. Internal to the drawing-context layer.
//
// FreeType's library object and its faces are not thread-safe, so every call
// below that touches FreeType expects the caller to hold GdiFreeTypeMutex();
// Open and destruction take it themselves.
#pragma once

#include "GdiFontResolver.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// A rendered glyph: coverage rows (one byte per pixel, 0..255) placed
// relative to the pen position on the baseline.
struct GdiGlyphImage {
  const std::uint8_t* rows = nullptr; // valid until the next FreeType call
  int pitch = 0;                      // bytes from one row to the next
  int width = 0;
  int height = 0;
  int left = 0;      // first column, relative to the pen
  int top = 0;       // first row above the baseline
  bool mono = false; // one bit per pixel, most significant first
};

std::recursive_mutex& GdiFreeTypeMutex();

class GdiFontFace {
public:
  // Null when the file cannot be opened as a scalable face. Styles the file
  // lacks are synthesised: a slant for italic, emboldening for bold.
  static std::shared_ptr<GdiFontFace> Open(const GdiFaceFile& file, int pixelSize, bool wantBold,
                                           bool wantItalic);
  ~GdiFontFace();
  GdiFontFace(const GdiFontFace&) = delete;
  GdiFontFace& operator=(const GdiFontFace&) = delete;

  // Unrounded, in pixels: ascent above the baseline, descent below it, and the
  // gap between lines the font asks for.
  double Ascent() const { return mAscent; }
  double Descent() const { return mDescent; }
  double Leading() const { return mLeading; }
  int PixelSize() const { return mPixelSize; }
  const std::string& Path() const { return mPath; }
  bool SyntheticBold() const { return mSynthBold; }
  bool SyntheticItalic() const { return mSynthItalic; }

  // Unhinted advance of a code point in pixels (0 for control characters).
  double Advance(char32_t cp);
  // Renders a code point; false for control characters and glyphs that
  // cannot be rendered.
  bool Render(char32_t cp, bool antialias, GdiGlyphImage* out);

private:
  GdiFontFace() = default;
  static bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

  FT_Face mFace = nullptr;
  std::string mPath;
  int mPixelSize = 0;
  bool mSynthBold = false;
  bool mSynthItalic = false;
  double mAscent = 0.0;
  double mDescent = 0.0;
  double mLeading = 0.0;
  double mBoldExtra = 0.0; // pixels added to every advance when emboldening
};
