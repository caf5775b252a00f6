/*
 * Renders text into raster bitmaps in one of two ways: the system's native text drawing, or cached
 * per-character coverage masks that this code composites itself. DrawText locks the font and asks
 * UsesNative which path to take. The native path draws straight into the bitmap's drawing context,
 * or else round-trips the affected pixels through a shared scratch surface. The glyph path
 * measures or draws through WalkText, which decodes UTF-8, handles line breaks and moves a pen,
 * asking FindGlyph for each character. FindGlyph renders each character on first use through
 * RenderGlyph and appends its mask to one byte store. The scratch surfaces are shared by all fonts
 * under a process-wide mutex, which is always taken after the font's own mutex.
 */
#include "Raster_Font.h"

#include "Raster_Blit.h"
#include "Raster_Clip.h"
#include "Raster_Combine.h"

#include <algorithm>
#include <cstring>

using namespace raster_detail;

namespace {

// RenderGlyph fails for any font whose measured line height exceeds this, so such a font caches no
// glyphs at all.
constexpr int kMaxCachedLineHeight = 1023;
// UsesNative sends every font at least this tall to native drawing, whatever its flags.
constexpr int kNativeLineHeight = 256;
// The glyph store reserves memory in whole multiples of this; a need of 70000 bytes reserves
// 131072.
constexpr std::size_t kStoreGrowth = 65536;
// Side of the glyph surface when a font is first measured; RenderGlyph grows it per glyph as
// needed.
constexpr int kMinScratchSide = 256;
// Any of these flags makes DrawGlyphs measure the text first so it can place it in the rectangle.
constexpr unsigned kAlignFlags = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM;
// Font flags that only the glyph path can honour.
constexpr int kGlyphOnlyFlags = 0x1F7;
constexpr unsigned kGdiFlags = 0xFFFF; // what the drawing-context layer understands

// The surfaces every font renders through: s_tempbitmap for glyphs,
// s_nativerender_tempbitmap for native text onto bitmaps without a context.
// They live while any font exists (s_tempbitmap_refcnt counts fonts); the
// mutex lives for the whole process, since fonts owned by static caches may
// be destroyed at unload after this file's statics.
struct ScratchSurfaces {
  std::mutex mutex;
  // Both surfaces only grow while fonts exist; a surface sized for one tall glyph stays that size
  // until the last font goes.
  Raster_SysBitmap* tempbitmap = nullptr;
  Raster_SysBitmap* nativeTempbitmap = nullptr;
  int refcnt = 0;
};

// Heap-allocated once and never freed, so the object outlives every static destructor; the
// function-local static makes the first call create it exactly once.
ScratchSurfaces& Scratch() {
  static auto* scratch = new ScratchSurfaces;
  return *scratch;
}

// Grows a scratch surface to at least w x h (creating it when missing);
// null when that fails.
Raster_SysBitmap* GrowScratch(Raster_SysBitmap** surface, int w, int h) {
  // Each side becomes the larger of the current and the requested size, so a surface never shrinks
  // here.
  if (!*surface) {
    *surface = new (std::nothrow) Raster_SysBitmap();
    if (!*surface) {
      return nullptr;
    }
  }
  Raster_SysBitmap* s = *surface;
  if (s->getWidth() < w || s->getHeight() < h) {
    s->resize(std::max(s->getWidth(), w), std::max(s->getHeight(), h));
  }
  // A failed resize, or a surface without a drawing context, gives null but leaves the object in
  // *surface for the next attempt.
  if (!s->getDC() || s->getWidth() < w || s->getHeight() < h) {
    return nullptr;
  }
  return s;
}

// White text on an opaque black background, so after drawing, each pixel's red channel reads as
// the glyph's coverage from 0 to 255.
void PrepareGlyphContext(HDC dc) {
  ::SetTextColor(dc, 0xFFFFFF);
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, 0);
}

// Encodes one UTF-16 code unit as one to three UTF-8 bytes and returns the count; 0xE9 becomes
// 0xC3 0xA9.
int EncodeUtf8(unsigned short c, char out[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// Keeps coordinates within plus or minus 2^30, so adding a width or glyph offset to the result
// cannot overflow an int.
int ClampCoord(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
}

// Disjoint inputs give an inverted rectangle; callers test the result with EmptyRect before using
// it.
RECT IntersectRect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r;
}

bool EmptyRect(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// 3 x 3 box blur of a coverage mask.
void Blur(std::vector<std::uint8_t>& mask, int w, int h) {
  // Reads from a copy so each output averages unblurred values; border pixels average only their
  // in-range neighbours, 4 at a corner and 6 along an edge.
  const std::vector<std::uint8_t> src = mask;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = x + dx;
          const int sy = y + dy;
          if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
            sum += src[static_cast<std::size_t>(sy * w + sx)];
            ++n;
          }
        }
      }
      mask[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(sum / n);
    }
  }
}

// Monochrome, shadow and outline: coverage becomes 0 or 255, and shadow or
// outline pixels 128.
void ApplyEffects(std::vector<std::uint8_t>& mask, int w, int h, int flags) {
  // The threshold also runs when only shadow or outline is set, so those masks are always
  // two-level before effect pixels are added.
  for (auto& v : mask) {
    v = v > 130 ? 255 : 0;
  }
  if (!(flags & (RASTER_FONT_SHADOW | RASTER_FONT_OUTLINE))) {
    return;
  }
  // Neighbours are tested in the copy, so pixels just marked 128 never spread the shadow or
  // outline further.
  const std::vector<std::uint8_t> src = mask;
  auto filled = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && src[static_cast<std::size_t>(y * w + x)] == 255;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t& v = mask[static_cast<std::size_t>(y * w + x)];
      if (v != 0) {
        continue;
      }
      // A shadow pixel lies one down and one right of an ink pixel; an outline pixel touches ink
      // on one of its four sides.
      const bool shadow = (flags & RASTER_FONT_SHADOW) && filled(x - 1, y - 1);
      const bool outline = (flags & RASTER_FONT_OUTLINE) && (filled(x - 1, y) || filled(x + 1, y) ||
                                                             filled(x, y - 1) || filled(x, y + 1));
      if (shadow || outline) {
        // 128 marks an effect pixel; DrawGlyphUnlocked paints it with the effect colour at full
        // strength.
        v = 128;
      }
    }
  }
}

// A quarter turn: clockwise for top-down text, the other way bottom-up.
std::vector<std::uint8_t> Rotate(const std::vector<std::uint8_t>& mask, int w, int h,
                                 bool bottomUp) {
  // The result is h wide and w tall; top-down, a 2 x 3 mask moves its top-left pixel (0, 0) to (2,
  // 0) of the 3 x 2 result.
  std::vector<std::uint8_t> out(mask.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int nx = bottomUp ? y : h - 1 - y;
      const int ny = bottomUp ? w - 1 - x : x;
      out[static_cast<std::size_t>(ny * h + nx)] = mask[static_cast<std::size_t>(y * w + x)];
    }
  }
  return out;
}

} // namespace

// Counts this font so the shared surfaces stay alive until the last font is destroyed.
Raster_CachedFont::Raster_CachedFont() {
  ScratchSurfaces& scratch = Scratch();
  std::lock_guard<std::mutex> lock(scratch.mutex);
  ++scratch.refcnt;
}

Raster_CachedFont::~Raster_CachedFont() {
  // The handle is deleted only when the flags given to SetFromHFont gave this font ownership of
  // it.
  if ((mFlags & RASTER_FONT_OWNHFONT) && mFont) {
    DeleteObject(mFont);
  }
  ScratchSurfaces& scratch = Scratch();
  std::lock_guard<std::mutex> lock(scratch.mutex);
  // The last font frees both surfaces; a later font recreates them on first use through
  // GrowScratch.
  if (--scratch.refcnt == 0) {
    delete scratch.tempbitmap;
    delete scratch.nativeTempbitmap;
    scratch.tempbitmap = nullptr;
    scratch.nativeTempbitmap = nullptr;
  }
}

void Raster_CachedFont::SetFromHFont(HFONT font, int flags) {
  std::lock_guard<std::mutex> lock(mMutex);
  // A previous owned handle is deleted unless the same handle is set again, which would otherwise
  // delete the one being installed.
  if ((mFlags & RASTER_FONT_OWNHFONT) && mFont && mFont != font) {
    DeleteObject(mFont);
  }
  mFlags = flags;
  mFont = font;
  // Stays 0 when the glyph surface cannot be made; RenderGlyph then sizes its surface from a
  // height of 1.
  mLineHeight = 0;
  if (font) {
    ScratchSurfaces& scratch = Scratch();
    std::lock_guard<std::mutex> scratchLock(scratch.mutex);
    Raster_SysBitmap* temp = GrowScratch(&scratch.tempbitmap, kMinScratchSide, kMinScratchSide);
    if (temp) {
      HDC dc = temp->getDC();
      PrepareGlyphContext(dc);
      // The glyph surface is borrowed to read the font's metrics, with the font's mutex already
      // held before the scratch mutex.
      HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      mLineHeight = tm.tmHeight;
      SelectObject(dc, old);
    }
  }
  // Cached masks belong to the previous font, so every glyph is dropped.
  ResetGlyphs();
  // Renders codes 0 to 127 ahead of time; with this flag FindGlyph never adds codes 128 and above,
  // so only the low table can be drawn.
  if (font && (flags & RASTER_FONT_PRECALCALL)) {
    for (unsigned short c = 0; c < 128; ++c) {
      FindGlyph(c);
    }
  }
}

void Raster_CachedFont::SetTextColor(Raster_PixelValue color) {
  std::lock_guard<std::mutex> lock(mMutex);
  mTextColor = color;
}

void Raster_CachedFont::SetBkColor(Raster_PixelValue color) {
  std::lock_guard<std::mutex> lock(mMutex);
  mBkColor = color;
}

void Raster_CachedFont::SetEffectColor(Raster_PixelValue color) {
  std::lock_guard<std::mutex> lock(mMutex);
  mEffectColor = color;
}

void Raster_CachedFont::SetBkMode(int mode) {
  std::lock_guard<std::mutex> lock(mMutex);
  mBkMode = mode;
}

void Raster_CachedFont::SetCombineMode(int mode, float alpha) {
  std::lock_guard<std::mutex> lock(mMutex);
  mCombineMode = mode;
  mAlpha = Raster_ClampAlpha(alpha);
}

Raster_PixelValue Raster_CachedFont::GetTextColor() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mTextColor;
}

HFONT Raster_CachedFont::GetHFont() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mFont;
}

int Raster_CachedFont::GetLineHeight() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mLineHeight;
}

// Counts every RenderGlyph call, including the ones that fail.
int Raster_CachedFont::GlyphRenderCount() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRenderCount;
}

std::size_t Raster_CachedFont::GlyphStoreLimit() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mStoreLimit;
}

void Raster_CachedFont::SetGlyphStoreLimit(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mMutex);
  mStoreLimit = bytes;
  // A limit below the bytes already stored drops every glyph; each is rendered again on next use.
  if (mGlyphStore.size() > mStoreLimit) {
    ResetGlyphs();
  }
}

// Caller holds mMutex. Clearing the list invalidates any Glyph pointer into it, which RenderGlyph
// handles when it resets in the middle of a render.
void Raster_CachedFont::ResetGlyphs() {
  for (Glyph& g : mLowGlyphs) {
    g = Glyph{};
  }
  mGlyphList.clear();
  mGlyphStore.clear();
}

// Chooses native system drawing over cached glyphs. Without a font the glyph path is taken, where
// every glyph fails and nothing is drawn.
bool Raster_CachedFont::UsesNative(unsigned format) const {
  if (!mFont) {
    return false;
  }
  if (mLineHeight >= kNativeLineHeight) {
    return true;
  }
  // Otherwise native drawing only on request and when nothing needs glyphs: a 20-pixel font with
  // RASTER_FONT_FORCENATIVE and an mLineAdjustment of 2 goes native for DT_SINGLELINE text, but
  // stays on glyphs for multi-line text, where WalkText adds the adjustment to each line step.
  return (mFlags & RASTER_FONT_FORCENATIVE) && !(mFlags & kGlyphOnlyFlags) &&
         !(format & (RASTER_DT_USEFGALPHA | RASTER_DT_NONATIVE)) &&
         (mLineAdjustment == 0 || (format & DT_SINGLELINE) || mLineHeight > 255);
}

int Raster_CachedFont::DrawText(Raster_IBitmap* bm, const char* str, int count, RECT* rect,
                                unsigned format) {
  // bm may be null only when measuring.
  if (!str || !rect || (!bm && !(format & DT_CALCRECT))) {
    return 0;
  }
  // The font's mutex covers glyph lookup and rendering for the whole call.
  std::lock_guard<std::mutex> lock(mMutex);
  if (UsesNative(format)) {
    return DrawNative(bm, str, count, rect, format);
  }
  if (format & DT_CALCRECT) {
    const TextSize size = MeasureGlyphs(str, count, format);
    rect->right = ClampCoord(std::int64_t{rect->left} + size.width);
    rect->bottom = ClampCoord(std::int64_t{rect->top} + size.height);
    // Returns the text's extent across lines: its width for vertical text, its height otherwise.
    return (mFlags & RASTER_FONT_VERTICAL) ? size.width : size.height;
  }
  return DrawGlyphs(bm, str, count, rect, format);
}

int Raster_CachedFont::DrawNative(Raster_IBitmap* bm, const char* str, int count, RECT* rect,
                                  unsigned format) {
  // Draws straight into the bitmap's own drawing context when it has one.
  if (bm && bm->getDC()) {
    return DrawNativeIntoDC(bm->getDC(), str, count, rect, format);
  }
  return DrawNativeViaScratch(bm, str, count, rect, format);
}

int Raster_CachedFont::DrawNativeIntoDC(HDC dc, const char* str, int count, RECT* rect,
                                        unsigned format) {
  // The old font is restored afterwards, but the text colour and background settings stay changed
  // on the context. Only the colour's low 24 bits reach the context, so mTextColor's alpha, mAlpha
  // and the combine mode play no part on this path.
  HGDIOBJ old = SelectObject(dc, mFont);
  ::SetTextColor(dc, static_cast<int>(mTextColor & 0xFFFFFF));
  ::SetBkMode(dc, mBkMode);
  if (mBkMode == OPAQUE) {
    ::SetBkColor(dc, static_cast<int>(mBkColor & 0xFFFFFF));
  }
  // DT_NOPREFIX makes '&' draw as itself; the height the context reports is returned.
  const int height = GDI_DrawText(dc, str, count, rect, (format & kGdiFlags) | DT_NOPREFIX);
  SelectObject(dc, old);
  return height;
}

int Raster_CachedFont::DrawNativeViaScratch(Raster_IBitmap* bm, const char* str, int count,
                                            RECT* rect, unsigned format) {
  // Measures on the shared surface, copies the touched part of the target into it, draws the text
  // over those pixels with the context, then blits the result back with mAlpha.
  ScratchSurfaces& scratch = Scratch();
  std::lock_guard<std::mutex> scratchLock(scratch.mutex);
  Raster_SysBitmap* surface = GrowScratch(&scratch.nativeTempbitmap, 4, 4);
  if (!surface) {
    return 0;
  }
  // Only DT_SINGLELINE reaches the context; alignment is done below by placing the measured box.
  const unsigned lineFlags = (format & DT_SINGLELINE) | DT_NOPREFIX;
  RECT measured{0, 0, 0, 0};
  HGDIOBJ old = SelectObject(surface->getDC(), mFont);
  const int height = GDI_DrawText(surface->getDC(), str, count, &measured, DT_CALCRECT | lineFlags);
  SelectObject(surface->getDC(), old);
  const int tw = measured.right;
  const int th = measured.bottom;
  if (format & DT_CALCRECT) {
    rect->right = ClampCoord(std::int64_t{rect->left} + tw);
    rect->bottom = ClampCoord(std::int64_t{rect->top} + th);
    return height;
  }

  // Place the text's box in the rectangle, then take the part of the target
  // it touches (widened to the left for glyphs that overhang their start).
  std::int64_t bx = rect->left;
  std::int64_t by = rect->top;
  const std::int64_t rw = std::int64_t{rect->right} - rect->left;
  const std::int64_t rh = std::int64_t{rect->bottom} - rect->top;
  if (format & DT_RIGHT) {
    bx += rw - tw;
  } else if (format & DT_CENTER) {
    // Centring example: a 100-wide rectangle and 31-wide text give bx = left + 50 - 15 = left +
    // 35.
    bx += rw / 2 - tw / 2;
  }
  if (format & DT_BOTTOM) {
    by += rh - th;
  } else if (format & DT_VCENTER) {
    by += rh / 2 - th / 2;
  }
  RECT area{ClampCoord(bx), ClampCoord(by), ClampCoord(bx + tw), ClampCoord(by + th)};
  if (!(format & DT_NOCLIP)) {
    area = IntersectRect(area, *rect);
  }
  // Also limited to the bitmap so both blits stay inside it; an empty result draws nothing but
  // still returns the height.
  area = IntersectRect(area, RECT{0, 0, bm->getWidth(), bm->getHeight()});
  if (EmptyRect(area)) {
    return height;
  }
  // Widens to the left by up to Pad() columns, but never below column 0: a left of 3 with a pad of
  // 5 becomes 0.
  area.left -= std::min(area.left, Pad());
  const int aw = area.right - area.left;
  const int ah = area.bottom - area.top;
  surface = GrowScratch(&scratch.nativeTempbitmap, aw, ah);
  if (!surface) {
    return height;
  }
  HDC dc = surface->getDC();
  // The target pixels are copied in first, so text drawn with a transparent background lands on
  // what is already there.
  Raster_Blit(surface, bm, 0, 0, area.left, area.top, aw, ah, 1.0f, RASTER_BLIT_MODE_COPY);
  old = SelectObject(dc, mFont);
  ::SetTextColor(dc, static_cast<int>(mTextColor & 0xFFFFFF));
  ::SetBkMode(dc, mBkMode);
  if (mBkMode == OPAQUE) {
    ::SetBkColor(dc, static_cast<int>(mBkColor & 0xFFFFFF));
  }
  // Text position relative to the copied area, which starts at area.left and area.top in the
  // target.
  const int ox = ClampCoord(bx - area.left);
  const int oy = ClampCoord(by - area.top);
  RECT at{ox, oy, ClampCoord(std::int64_t{ox} + tw), ClampCoord(std::int64_t{oy} + th)};
  GDI_DrawText(dc, str, count, &at, DT_NOCLIP | lineFlags);
  SelectObject(dc, old);
  Raster_Blit(bm, surface, area.left, area.top, 0, 0, aw, ah, mAlpha, RASTER_BLIT_MODE_COPY);
  return height;
}

// Decodes str as UTF-8, NUL-terminated when count is negative. It calls visit with each glyph and
// the pen offset from the rectangle's origin, then advances the pen by the glyph's advance.
// Vertical text steps glyphs along y and lines along x.
template <class Visit>
void Raster_CachedFont::WalkText(const char* str, int count, unsigned format, Visit visit) {
  const bool vertical = (mFlags & RASTER_FONT_VERTICAL) != 0;
  Pen pen;
  int i = 0;
  while (count < 0 ? str[i] != 0 : i < count) {
    unsigned short c = 0;
    const int used = utf8char(str + i, &c, count < 0 ? -1 : count - i);
    // A sequence utf8char cannot decode ends the walk.
    if (used <= 0) {
      break;
    }
    i += used;
    if (c == '\r') {
      continue;
    }
    // A line break returns the pen to the line start and moves it one line height plus
    // mLineAdjustment; under DT_SINGLELINE it is drawn as a space instead.
    if (c == '\n') {
      if (!(format & DT_SINGLELINE)) {
        if (vertical) {
          pen.x += mLineHeight + mLineAdjustment;
          pen.y = 0;
        } else {
          pen.y += mLineHeight + mLineAdjustment;
          pen.x = 0;
        }
        continue;
      }
      c = ' ';
    }
    const Glyph* g = FindGlyph(c);
    // A character without a glyph is skipped and the pen does not move.
    if (!g) {
      continue;
    }
    visit(*g, pen);
    if (vertical) {
      pen.y += g->advance;
    } else {
      pen.x += g->advance;
    }
    if (i > (1 << 30)) {
      break; // no text is that long; keeps the pen far from overflowing
    }
  }
}

// Width is the furthest reach of any glyph's advance or ink: a glyph at pen 0 with advance 10,
// width 12 and leftTrim 1 makes the width 11, since its ink ends at 0 - 1 + 12.
Raster_CachedFont::TextSize Raster_CachedFont::MeasureGlyphs(const char* str, int count,
                                                             unsigned format) {
  TextSize size;
  const bool vertical = (mFlags & RASTER_FONT_VERTICAL) != 0;
  WalkText(str, count, format, [&](const Glyph& g, const Pen& pen) {
    if (vertical) {
      size.height = std::max({size.height, pen.y + g.advance, pen.y + g.height - g.leftTrim});
      size.width = std::max(size.width, pen.x + g.width);
    } else {
      size.width = std::max({size.width, pen.x + g.advance, pen.x + g.width - g.leftTrim});
      size.height = std::max(size.height, pen.y + g.height);
    }
  });
  return size;
}

int Raster_CachedFont::DrawGlyphs(Raster_IBitmap* bm, const char* str, int count, RECT* rect,
                                  unsigned format) {
  // RASTER_DT_USEFGALPHA scales the font's alpha by the text colour's own: 0.8 with a colour alpha
  // of 128 gives about 0.4.
  float alpha = mAlpha;
  if (format & RASTER_DT_USEFGALPHA) {
    alpha *= static_cast<float>(Raster_GETA(mTextColor)) / 255.0f;
  }
  const bool vertical = (mFlags & RASTER_FONT_VERTICAL) != 0;
  std::int64_t x0 = rect->left;
  std::int64_t y0 = rect->top;
  TextSize size;
  if (format & kAlignFlags) {
    // Only the flags that change the walk are passed on; the size is measured from the pen origin.
    size = MeasureGlyphs(str, count, format & (DT_SINGLELINE | RASTER_DT_NONATIVE));
    const std::int64_t rw = std::int64_t{rect->right} - rect->left;
    const std::int64_t rh = std::int64_t{rect->bottom} - rect->top;
    if (format & DT_CENTER) {
      // Centring example: a 100-wide rectangle and 40-wide text start at left + 30. DT_RIGHT and
      // DT_BOTTOM put the far edge exactly on the rectangle's edge.
      x0 += (rw - size.width) / 2;
    } else if (format & DT_RIGHT) {
      x0 = std::int64_t{rect->right} - size.width;
    }
    if (format & DT_VCENTER) {
      y0 += (rh - size.height) / 2;
    } else if (format & DT_BOTTOM) {
      y0 = std::int64_t{rect->bottom} - size.height;
    }
  }
  // Clipping is always to the bitmap, and also to the rectangle unless DT_NOCLIP is set.
  RECT area{0, 0, bm->getWidth(), bm->getHeight()};
  if (!(format & DT_NOCLIP)) {
    area = IntersectRect(area, *rect);
  }
  // The walk runs even when nothing is drawn, so the returned extent is the same either way.
  const bool draw = alpha > 0.0f && !EmptyRect(area) && bm->getBits();
  TextSize extent;
  WalkText(str, count, format, [&](const Glyph& g, const Pen& pen) {
    if (vertical) {
      extent.width = std::max(extent.width, pen.x + g.width);
    } else {
      extent.height = std::max(extent.height, pen.y + g.height);
    }
    if (draw) {
      DrawGlyphUnlocked(bm, g, ClampCoord(x0 + pen.x), ClampCoord(y0 + pen.y), area, alpha);
    }
  });
  // Only the extent across lines is tracked here; it is the same value DrawText returns when
  // measuring.
  return vertical ? extent.width : extent.height;
}

// Codes below 128 live in a fixed table. Others live in mGlyphList, kept sorted by code so
// lower_bound finds them and insert keeps the order. Returns null for a glyph that failed, whether
// now or earlier.
const Raster_CachedFont::Glyph* Raster_CachedFont::FindGlyph(unsigned short c) {
  Glyph* g = nullptr;
  if (c < 128) {
    g = &mLowGlyphs[c];
  } else {
    auto it = std::lower_bound(mGlyphList.begin(), mGlyphList.end(), c,
                               [](const Glyph& e, unsigned short code) { return e.code < code; });
    if (it != mGlyphList.end() && it->code == c) {
      g = &*it;
    } else {
      // When all glyphs were rendered ahead of time, codes not already present are never added.
      if (mFlags & RASTER_FONT_PRECALCALL) {
        return nullptr;
      }
      Glyph fresh;
      fresh.code = c;
      try {
        it = mGlyphList.insert(it, fresh);
      } catch (...) {
        return nullptr;
      }
      g = &*it;
    }
  }
  if (g->state == EGlyphState::kUnrendered) {
    Glyph* rendered = RenderGlyph(g, c);
    if (!rendered) {
      // A failed glyph stays kFailed and is not rendered again until the glyphs are reset.
      g->state = EGlyphState::kFailed;
      return nullptr;
    }
    // RenderGlyph may return a different entry when it reset the store and re-created this one.
    g = rendered;
  }
  return g->state == EGlyphState::kReady ? g : nullptr;
}

// Draws one character white on black in the shared surface and turns the red channel into a
// coverage mask. It then applies the font's effects, trims blank columns, appends the mask to
// mGlyphStore and fills in g's size, offset and placement. Null means failure.
Raster_CachedFont::Glyph* Raster_CachedFont::RenderGlyph(Glyph* g, unsigned short c) {
  ++mRenderCount;
  g->code = c;
  if (!mFont || mLineHeight > kMaxCachedLineHeight) {
    return nullptr;
  }
  ScratchSurfaces& scratch = Scratch();
  std::lock_guard<std::mutex> scratchLock(scratch.mutex);
  // Room to measure: a line height of 20 asks for a 48 x 48 surface.
  const int side = 2 * std::max(mLineHeight, 1) + 8;
  Raster_SysBitmap* temp = GrowScratch(&scratch.tempbitmap, side, side);
  if (!temp) {
    return nullptr;
  }
  char text[4];
  const int n = EncodeUtf8(c, text);
  RECT measured{0, 0, 0, 0};
  HGDIOBJ old = SelectObject(temp->getDC(), mFont);
  GDI_DrawText(temp->getDC(), text, n, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(temp->getDC(), old);
  const int w = measured.right;
  const int h = measured.bottom;
  // A character the context measures as empty fails, and FindGlyph marks it kFailed.
  if (w <= 0 || h <= 0) {
    return nullptr;
  }
  // Pad blank columns on each side catch ink that overhangs the measured box.
  const int pad = Pad();
  const int areaW = w + 2 * pad;
  temp = GrowScratch(&scratch.tempbitmap, areaW, h);
  if (!temp) {
    return nullptr;
  }
  HDC dc = temp->getDC();
  PrepareGlyphContext(dc);
  // Clears the area to opaque black so the previous glyph leaves nothing behind.
  Raster_FillRect(temp, 0, 0, areaW, h, 0xFF000000u, 1.0f, RASTER_BLIT_MODE_COPY);
  old = SelectObject(dc, mFont);
  RECT at{pad, 0, pad + w, h};
  GDI_DrawText(dc, text, n, &at, DT_NOCLIP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);

  // Coverage from the red channel of white on black.
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(areaW) * static_cast<std::size_t>(h));
  Raster_PixelValue* bits = temp->getBits();
  for (int y = 0; y < h; ++y) {
    const Raster_PixelValue* row = Raster_Row(temp, bits, y);
    for (int x = 0; x < areaW; ++x) {
      std::uint8_t v = static_cast<std::uint8_t>(Raster_GETR(row[x]));
      // Inversion comes before blur and effects, so they work on the inverted coverage.
      if (mFlags & RASTER_FONT_INVERT) {
        v = static_cast<std::uint8_t>(255 - v);
      }
      mask[static_cast<std::size_t>(y * areaW + x)] = v;
    }
  }
  if (mFlags & RASTER_FONT_BLUR) {
    Blur(mask, areaW, h);
  }
  if (mFlags & (RASTER_FONT_MONO | RASTER_FONT_SHADOW | RASTER_FONT_OUTLINE)) {
    ApplyEffects(mask, areaW, h, mFlags);
  }

  // Trim empty columns on both sides; a blank glyph (a space) keeps only its
  // advance.
  int first = areaW;
  int last = -1;
  // Scans column by column and stops at each column's first inked row; first and last end up as
  // the outermost inked columns.
  for (int x = 0; x < areaW; ++x) {
    for (int y = 0; y < h; ++y) {
      if (mask[static_cast<std::size_t>(y * areaW + x)]) {
        first = std::min(first, x);
        last = std::max(last, x);
        break;
      }
    }
  }
  // The advance is always the measured width, however much blank space was trimmed.
  g->advance = w;
  if (last < first) {
    g->width = 0;
    // A blank glyph keeps the full height so an opaque background still fills its cell.
    g->height = h;
    g->leftTrim = 0;
    g->offset = 0;
    g->state = EGlyphState::kReady;
    return g;
  }
  int gw = last - first + 1;
  int gh = h;
  std::vector<std::uint8_t> trimmed(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
  for (int y = 0; y < gh; ++y) {
    std::memcpy(&trimmed[static_cast<std::size_t>(y * gw)],
                &mask[static_cast<std::size_t>(y * areaW + first)], static_cast<std::size_t>(gw));
  }
  // Vertical fonts store the mask already turned, with width and height swapped.
  if (mFlags & RASTER_FONT_VERTICAL) {
    trimmed = Rotate(trimmed, gw, gh, (mFlags & RASTER_FONT_BOTTOMUP) != 0);
    std::swap(gw, gh);
  }

  // Append to the store; a store at its limit starts afresh.
  const std::size_t bytes = trimmed.size();
  // A mask larger than the whole limit fails, since it would not fit even in an empty store.
  if (bytes > mStoreLimit) {
    return nullptr;
  }
  if (mGlyphStore.size() + bytes > mStoreLimit) {
    // The reset wipes g too, so the entry is re-created, alone in the list (which keeps it sorted)
    // or from its table slot, and its code and advance are set again.
    ResetGlyphs();
    if (c >= 128) {
      // The list entry being rendered is gone; put it back.
      Glyph fresh;
      fresh.code = c;
      mGlyphList.push_back(fresh);
      g = &mGlyphList.back();
    } else {
      g = &mLowGlyphs[c];
    }
    g->code = c;
    g->advance = w;
  }
  const std::size_t offset = mGlyphStore.size();
  if (mGlyphStore.capacity() < offset + bytes) {
    // Rounds the reservation up to a whole multiple of kStoreGrowth so that reallocation is rare.
    mGlyphStore.reserve((offset + bytes + kStoreGrowth - 1) / kStoreGrowth * kStoreGrowth);
  }
  mGlyphStore.insert(mGlyphStore.end(), trimmed.begin(), trimmed.end());
  g->offset = static_cast<std::uint32_t>(offset);
  g->width = gw;
  g->height = gh;
  // Distance from pen to ink: with a pad of 2, ink starting at column 1 gives 1, so the ink begins
  // one pixel before the pen; ink starting at column 4 gives -2, two pixels after it.
  g->leftTrim = pad - first;
  g->state = EGlyphState::kReady;
  return g;
}

// Draws one character at pen position x, y with the font's alpha. Returns false when the bitmap
// has no pixels or the glyph is missing, and true otherwise, even when clipping hides it.
bool Raster_CachedFont::DrawGlyph(Raster_IBitmap* bm, unsigned short c, int x, int y,
                                  const RECT* clip) {
  if (!bm || !bm->getBits()) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mMutex);
  const Glyph* g = FindGlyph(c);
  if (!g) {
    return false;
  }
  RECT area{0, 0, bm->getWidth(), bm->getHeight()};
  if (clip) {
    area = IntersectRect(area, *clip);
  }
  if (!EmptyRect(area)) {
    DrawGlyphUnlocked(bm, *g, x, y, area, mAlpha);
  }
  return true;
}

// Caller holds mMutex. The ink cell starts leftTrim before the pen along the writing direction: x
// for horizontal text, y for vertical.
bool Raster_CachedFont::DrawGlyphUnlocked(Raster_IBitmap* bm, const Glyph& g, int x, int y,
                                          const RECT& clip, float alpha) {
  const bool vertical = (mFlags & RASTER_FONT_VERTICAL) != 0;
  const int cellX = vertical ? x : x - g.leftTrim;
  const int cellY = vertical ? y - g.leftTrim : y;
  // Integer weight from Raster_Weight; 256 or more counts as full strength in the copy blend
  // below.
  const int ia = Raster_Weight(alpha);
  if (ia <= 0) {
    return true;
  }
  if (mBkMode == OPAQUE) {
    // The ink cell and the advance together, so spaces get their background.
    RECT cell{std::min(cellX, x), std::min(cellY, y),
              vertical ? x + g.width : std::max(cellX + g.width, x + g.advance),
              vertical ? std::max(cellY + g.height, y + g.advance) : y + g.height};
    cell = IntersectRect(cell, clip);
    if (!EmptyRect(cell)) {
      Raster_FillRect(bm, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                      mBkColor, alpha, mCombineMode & ~RASTER_BLIT_USE_ALPHA);
    }
  }
  // A blank glyph stops after its background.
  if (g.width <= 0 || g.height <= 0) {
    return true;
  }
  const RECT ink = IntersectRect(RECT{cellX, cellY, cellX + g.width, cellY + g.height}, clip);
  if (EmptyRect(ink)) {
    return true;
  }
  Raster_PixelValue* bits = bm->getBits();
  const std::uint8_t* mask = mGlyphStore.data() + g.offset;
  const bool effects = (mFlags & (RASTER_FONT_SHADOW | RASTER_FONT_OUTLINE)) != 0;
  const bool mono = (mFlags & RASTER_FONT_MONO) != 0;
  const int op = mCombineMode & RASTER_BLIT_MODE_MASK;
  const Src fg = SrcOf(mTextColor);
  const Src effect = SrcOf(mEffectColor);

  for (int py = ink.top; py < ink.bottom; ++py) {
    Raster_PixelValue* row = Raster_Row(bm, bits, py);
    // Mask row for py, indexed by px - cellX.
    const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(py - cellY) * g.width;
    for (int px = ink.left; px < ink.right; ++px) {
      int v = m[px - cellX];
      if (!v) {
        continue;
      }
      const Src* src = &fg;
      // Effect pixels take the effect colour at full coverage; with mono or effects on, ink pixels
      // are full coverage too, since those masks hold only 0, 128 and 255.
      if (effects && v == 128) {
        src = &effect;
        v = 255;
      } else if (mono || effects) {
        v = 255;
      }
      Raster_PixelValue* p = row + px;
      if (op == RASTER_BLIT_MODE_COPY) {
        // keep is the destination's share out of 256. At full weight, coverage 255 keeps 0 and
        // gives the text colour, and 128 keeps 127, about half. At weight 128, coverage 255 gives
        // 127, so keep is 129. The alpha channel moves toward 255 by the same share.
        const int keep = ia >= 256 ? 255 - v : 256 - std::min(256, ia * v / 256);
        int c[4];
        Unpack(*p, c);
        for (int i = 0; i < 3; ++i) {
          c[i] = src->ch[i] + (c[i] - src->ch[i]) * keep / 256;
        }
        c[3] = 255 + (c[3] - 255) * keep / 256;
        *p = Pack(c);
      } else {
        // Other modes pass the combined weight to that mode's operation.
        const int weight = ia * v / 256;
        DispatchSolidOp(op, weight, [&]<class Op>() { Op::Apply(p, *src, weight); });
      }
    }
  }
  return true;
}
