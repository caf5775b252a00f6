// Raster_IFont and Raster_CachedFont: text drawn into rasterizer bitmaps with
// a system font of the drawing-context layer (Gdi.h).
//
// Text is drawn natively (by the drawing-context layer, straight into the
// bitmap's context or through a scratch surface) or from a cache of 8-bit
// coverage masks rendered once per font and character and blended with the
// font's colour, weight and combine mode. Text is UTF-8; format flags are the
// DT_ values of Gdi.h plus the RASTER_DT_ flags below.
//
// Ownership: a font owns its system font only with RASTER_FONT_OWNHFONT.
// Limits: glyphs are cached for line heights up to 1023 pixels (larger text
// is drawn natively); the glyph store holds at most GlyphStoreLimit() bytes,
// and when a new glyph would pass that the cache starts afresh.
//
// Threads: each call on a font is atomic (the font has its own mutex), and
// the scratch surfaces fonts share are guarded, so editors on two threads
// may draw text at once. A colour set on a font shared between threads and
// the draw that relies on it are two calls: such callers serialise the pair.
#pragma once

#include "Gdi.h"
#include "Raster_Bitmap.h"
#include "Raster_Types.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Flags of SetFromHFont.
inline constexpr int RASTER_FONT_VERTICAL = 0x1;
inline constexpr int RASTER_FONT_BOTTOMUP = 0x2; // with RASTER_FONT_VERTICAL
inline constexpr int RASTER_FONT_PRECALCALL = 0x4;
inline constexpr int RASTER_FONT_BLUR = 0x10;
inline constexpr int RASTER_FONT_INVERT = 0x20;
inline constexpr int RASTER_FONT_MONO = 0x40;
inline constexpr int RASTER_FONT_SHADOW = 0x80;
inline constexpr int RASTER_FONT_OUTLINE = 0x100;
inline constexpr int RASTER_FONT_OWNHFONT = 0x200;
inline constexpr int RASTER_FONT_FORCENATIVE = 0x400;

// Format flags of DrawText beside the DT_ values: scale the weight by the text
// colour's alpha / 255; never draw natively.
inline constexpr unsigned RASTER_DT_USEFGALPHA = 0x40000000u;
inline constexpr unsigned RASTER_DT_NONATIVE = 0x80000000u;

class Raster_IFont {
public:
  virtual ~Raster_IFont() = default;
  virtual void SetFromHFont(HFONT font, int flags) = 0;
  virtual void SetTextColor(Raster_PixelValue color) = 0;
  virtual void SetBkColor(Raster_PixelValue color) = 0;
  virtual void SetEffectColor(Raster_PixelValue color) = 0;
  virtual void SetBkMode(int mode) = 0; // 0 transparent, 1 opaque
  virtual void SetCombineMode(int mode, float alpha) = 0;
  // Draws (or, with DT_CALCRECT, measures and sets rect->right and
  // rect->bottom) count bytes of text (count < 0: up to the NUL); returns
  // the text height (its width for vertical text). 0 for bad arguments.
  virtual int DrawText(Raster_IBitmap* bm, const char* str, int count, RECT* rect,
                       unsigned format) = 0;
  virtual Raster_PixelValue GetTextColor() = 0;
  virtual HFONT GetHFont() = 0;
  virtual int GetLineHeight() = 0;

protected:
  Raster_IFont() = default;
  Raster_IFont(const Raster_IFont&) = default;
  Raster_IFont& operator=(const Raster_IFont&) = default;
};

class Raster_CachedFont : public Raster_IFont {
public:
  Raster_CachedFont();
  ~Raster_CachedFont() override;
  Raster_CachedFont(const Raster_CachedFont&) = delete;
  Raster_CachedFont& operator=(const Raster_CachedFont&) = delete;

  void SetFromHFont(HFONT font, int flags) override;
  void SetTextColor(Raster_PixelValue color) override;
  void SetBkColor(Raster_PixelValue color) override;
  void SetEffectColor(Raster_PixelValue color) override;
  void SetBkMode(int mode) override;
  void SetCombineMode(int mode, float alpha) override;
  int DrawText(Raster_IBitmap* bm, const char* str, int count, RECT* rect,
               unsigned format) override;
  Raster_PixelValue GetTextColor() override;
  HFONT GetHFont() override;
  int GetLineHeight() override;

  // Draws one cached glyph with its cell's top left at (x, y) minus its left
  // trim, clipped to clip; false when the glyph cannot be rendered.
  virtual bool DrawGlyph(Raster_IBitmap* bm, unsigned short c, int x, int y, const RECT* clip);

  // How many glyphs have been rendered into the cache since the font was
  // set, and the store's byte limit (adjustable, for tests and tools).
  int GlyphRenderCount();
  std::size_t GlyphStoreLimit();
  void SetGlyphStoreLimit(std::size_t bytes);

private:
  enum class EGlyphState : std::uint8_t { kUnrendered, kReady, kFailed };
  struct Glyph {
    EGlyphState state = EGlyphState::kUnrendered;
    std::uint32_t offset = 0; // into the store
    int width = 0;
    int height = 0;
    int advance = 0;
    int leftTrim = 0;
    unsigned short code = 0;
  };
  struct Pen {
    int x = 0;
    int y = 0;
  };
  struct TextSize {
    int width = 0;
    int height = 0;
  };

  bool UsesNative(unsigned format) const;
  int DrawNative(Raster_IBitmap* bm, const char* str, int count, RECT* rect, unsigned format);
  int DrawNativeIntoDC(HDC dc, const char* str, int count, RECT* rect, unsigned format);
  int DrawNativeViaScratch(Raster_IBitmap* bm, const char* str, int count, RECT* rect,
                           unsigned format);
  TextSize MeasureGlyphs(const char* str, int count, unsigned format);
  int DrawGlyphs(Raster_IBitmap* bm, const char* str, int count, RECT* rect, unsigned format);
  // Walks the text, calling visit(glyph, pen) for each renderable character.
  template <class Visit> void WalkText(const char* str, int count, unsigned format, Visit visit);

  // The glyph of a code point, rendered on first use; null when it cannot be.
  const Glyph* FindGlyph(unsigned short c);
  // Renders into g; returns the entry holding the result (another one when
  // the store had to start afresh), null when the glyph cannot be rendered.
  Glyph* RenderGlyph(Glyph* g, unsigned short c);
  void ResetGlyphs();
  bool DrawGlyphUnlocked(Raster_IBitmap* bm, const Glyph& g, int x, int y, const RECT& clip,
                         float alpha);
  int Pad() const { return mLineHeight < 16 ? 2 : mLineHeight / 16 + 2; }

  std::mutex mMutex;
  Raster_PixelValue mTextColor = 0;
  Raster_PixelValue mBkColor = 0xFFFFFFFF;
  Raster_PixelValue mEffectColor = 0xFFFFFFFF;
  int mBkMode = 0;
  int mCombineMode = 0;
  float mAlpha = 1.0f;
  int mFlags = 0;
  int mLineHeight = 0;
  int mLineAdjustment = 0;
  Glyph mLowGlyphs[128];
  std::vector<Glyph> mGlyphList; // code points from 128, sorted
  std::vector<std::uint8_t> mGlyphStore;
  std::size_t mStoreLimit = std::size_t{32} << 20;
  int mRenderCount = 0;
  HFONT mFont = nullptr;
};

// Decodes one character of UTF-8 at ptr, reading at most maxBytes bytes
// (maxBytes < 0: the text ends at a NUL). Two- and three-byte sequences give
// their code point; a four-byte sequence (outside what glyphs are cached for)
// gives a space; anything else is one byte taken as its own value. Returns
// the bytes consumed: 0 only when maxBytes is 0.
int utf8char(const char* ptr, unsigned short* cOut, int maxBytes = -1);
