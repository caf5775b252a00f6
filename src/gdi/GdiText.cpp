/*
 * Measures and draws text into a context's 32-bit pixel buffer with the selected font or the
 * default face. GDI_DrawText gets its lines from GdiPrepareText and fetches the face under the
 * pool mutex. It then holds the FreeType mutex while it measures the lines, aligns the block in
 * the caller's rectangle and blends each rendered glyph. Glyphs are clipped to the context's clip
 * and, unless DT_NOCLIP, the rectangle. GetTextMetrics reads the same face's ascent, descent and
 * leading. Each pixel write keeps the top byte of the destination.
 */
#include "GdiFontFace.h"
#include "GdiObjectSlots.h"
#include "GdiRecords.h"
#include "GdiTextPrep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace {

struct TextFont {
  std::shared_ptr<GdiFontFace> face;
  bool antialias = true;
};

// The selected font, or the default face. Resolved before FreeType is locked
// (creating the default face takes the pool mutex, which comes first).
TextFont FontOf(HDC hdc) {
  // Locked only to copy the face reference; the shared pointer keeps the face alive if the font is
  // deleted while text is drawn.
  Core_MutexLock lock(GdiPoolMutex());
  // A dead handle or a pseudo-handle in the font slot counts as no font.
  HGDIOBJ font = GdiIsLiveObject(hdc->mFont) ? hdc->mFont : GdiDefaultFont();
  if (!font) {
    return {};
  }
  // Only an explicit off (3) disables antialiasing; the default (0) and on (4) both render
  // smoothed.
  return TextFont{font->mFace, font->mAntialias != 3};
}

struct TextBox {
  int width = 0;
  int height = 0; // of all lines, before the extra row
  int lineHeight = 0;
  std::vector<double> lineWidths;
};

TextBox Measure(GdiFontFace& face, const std::vector<std::u32string>& lines) {
  TextBox box;
  // The rounded sum of ascent, descent and leading plus one: 9.3 + 2.4 + 0 gives floor(13.2) = 13.
  box.lineHeight =
      static_cast<int>(std::floor(face.Ascent() + face.Descent() + face.Leading() + 1.5));
  for (const std::u32string& line : lines) {
    double w = 0.0;
    for (char32_t c : line) {
      // Advances add up unrounded, so fractional widths don't gather rounding error; only the
      // widest line is rounded for the box.
      w += face.Advance(c);
    }
    box.lineWidths.push_back(w);
    box.width = std::max(box.width, static_cast<int>(std::floor(w + 0.5)));
  }
  // Every line gets the same height, so three lines at 13 give 39.
  box.height = box.lineHeight * static_cast<int>(lines.size());
  return box;
}

struct Surface {
  std::uint32_t* pixels;
  int width;
  RECT clip; // inside the surface
};

// Pulls B, G and R toward the colour by the coverage; the fourth byte stays.
void BlendPixel(std::uint32_t* p, std::uint32_t rgb, unsigned coverage) {
  const std::uint32_t dst = *p;
  std::uint32_t out = dst & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned c = (dst >> shift) & 0xFF;
    const unsigned f = (rgb >> shift) & 0xFF;
    // A rounded integer blend per channel: white over black at coverage 128 gives (0 + 32640 +
    // 127) / 255 = 128.
    const unsigned v = (c * (255 - coverage) + f * coverage + 127) / 255;
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  *p = out;
}

void FillBox(const Surface& s, RECT box, std::uint32_t rgb) {
  // Clipped first; an empty or inverted result makes both loops run zero times.
  box.left = std::max(box.left, s.clip.left);
  box.top = std::max(box.top, s.clip.top);
  box.right = std::min(box.right, s.clip.right);
  box.bottom = std::min(box.bottom, s.clip.bottom);
  for (int y = box.top; y < box.bottom; ++y) {
    std::uint32_t* row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
    for (int x = box.left; x < box.right; ++x) {
      // The colour is replaced outright, with no blending, and the top byte is kept.
      row[x] = (row[x] & 0xFF000000u) | rgb;
    }
  }
}

void DrawGlyphImage(const Surface& s, const GdiGlyphImage& g, int x0, int y0, std::uint32_t rgb) {
  // Only the part of the glyph inside the clip is visited; glyph rows are indexed from the glyph's
  // own origin.
  const int yBegin = std::max(y0, s.clip.top);
  const int yEnd = std::min(y0 + g.height, s.clip.bottom);
  const int xBegin = std::max(x0, s.clip.left);
  const int xEnd = std::min(x0 + g.width, s.clip.right);
  for (int y = yBegin; y < yEnd; ++y) {
    const std::uint8_t* src = g.rows + static_cast<std::ptrdiff_t>(y - y0) * g.pitch;
    std::uint32_t* row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
    for (int x = xBegin; x < xEnd; ++x) {
      const int gx = x - x0;
      // Mono bitmaps pack eight pixels per byte, most significant bit first. A set bit counts as
      // full coverage 255, and a clear bit as 0, which is skipped.
      const unsigned v = g.mono ? ((src[gx >> 3] >> (7 - (gx & 7))) & 1u) * 255u : src[gx];
      if (v) {
        BlendPixel(row + x, rgb, v);
      }
    }
  }
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Disjoint rectangles collapse to an empty one at the corner instead of an inverted one.
  if (r.right < r.left) {
    r.right = r.left;
  }
  if (r.bottom < r.top) {
    r.bottom = r.top;
  }
  return r;
}

// Offsets in 64 bits: rectangles from callers may sit anywhere.
int Saturate(std::int64_t v) {
  // Half the int range, so adding a glyph's width or offset to a saturated position still fits in
  // an int.
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

} // namespace

int GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  if (!tm) {
    return 0;
  }
  *tm = TEXTMETRIC{};
  // Fallback metrics, filled in before any check, so a caller that ignores the return value still
  // reads usable numbers.
  tm->tmHeight = 16;
  tm->tmAscent = 12;
  tm->tmDescent = 4;
  tm->tmInternalLeading = 3;
  tm->tmAveCharWidth = 10;
  if (!GdiIsLiveContext(hdc)) {
    return 0;
  }
  const TextFont font = FontOf(hdc);
  // Without any face the fallback numbers stand and the call still succeeds.
  if (!font.face) {
    return 1;
  }
  tm->tmInternalLeading = static_cast<int>(font.face->Leading());
  tm->tmAscent = static_cast<int>(font.face->Ascent());
  tm->tmDescent = static_cast<int>(font.face->Descent());
  // Each metric is truncated separately before the sum.
  tm->tmHeight = tm->tmAscent + tm->tmDescent + tm->tmInternalLeading;
  // Two thirds of the height before the extra row is added: 15 gives 10.
  tm->tmAveCharWidth = tm->tmHeight * 2 / 3;
  if (tm->tmHeight != 0) {
    // Adds the same extra row GDI_DrawText puts below the last line; a zero height stays zero.
    ++tm->tmHeight;
  }
  return 1;
}

int GDI_DrawText(HDC hdc, const char* text, int length, RECT* r, unsigned flags) {
  if (!GdiIsLiveContext(hdc) || !text || !r) {
    return 0;
  }
  // Empty text yields no lines and draws nothing.
  const std::vector<std::u32string> lines = GdiPrepareText(text, length, flags);
  if (lines.empty()) {
    return 0;
  }
  const TextFont font = FontOf(hdc);
  if (!font.face) {
    return 0;
  }
  // Taken only after FontOf has released the pool mutex, so the pool mutex is never requested
  // while this one is held.
  std::lock_guard<std::recursive_mutex> lock(GdiFreeTypeMutex());
  GdiFontFace& face = *font.face;
  const TextBox box = Measure(face, lines);
  // One extra row below the text block; the height is zero only when the face's line height is
  // zero.
  const int height = box.height != 0 ? box.height + 1 : 0;

  // Measure only: right and bottom are set from left and top, and the other edges are left alone.
  if (flags & DT_CALCRECT) {
    r->right = Saturate(std::int64_t{r->left} + box.width);
    r->bottom = Saturate(std::int64_t{r->top} + height);
    return height;
  }
  // A context without pixels still reports the height.
  if (!hdc->mPixels) {
    return height;
  }

  std::int64_t x = r->left;
  std::int64_t y = r->top;
  const std::int64_t rw = std::int64_t{r->right} - r->left;
  const std::int64_t rh = std::int64_t{r->bottom} - r->top;
  // Right alignment wins over centring. For centring, a rectangle 100 wide and text 37 wide give x
  // += 50 - 18 = 32.
  if (flags & DT_RIGHT) {
    x += rw - box.width;
  } else if (flags & DT_CENTER) {
    x += rw / 2 - box.width / 2;
  }
  // Vertical placement uses the same arithmetic with the block height, and DT_BOTTOM wins over
  // DT_VCENTER.
  if (flags & DT_BOTTOM) {
    y += rh - height;
  } else if (flags & DT_VCENTER) {
    y += rh / 2 - height / 2;
  }

  Surface surface{hdc->mPixels, hdc->mWidth, hdc->mClip};
  // With DT_NOCLIP, glyphs may spill outside r but never outside the context's clip.
  if (!(flags & DT_NOCLIP)) {
    surface.clip = Intersect(surface.clip, *r);
  }
  if (surface.clip.left >= surface.clip.right || surface.clip.top >= surface.clip.bottom) {
    return height;
  }
  const int left = Saturate(x);
  const int top = Saturate(y);
  // The background fills only the text block, not the whole rectangle.
  if (hdc->mBkMode == OPAQUE) {
    FillBox(surface, RECT{left, top, Saturate(x + box.width), Saturate(y + height)},
            static_cast<std::uint32_t>(hdc->mBkColor));
  }
  const auto rgb = static_cast<std::uint32_t>(hdc->mTextColor);
  const double ascent = face.Ascent();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::int64_t lineTop = y + static_cast<std::int64_t>(i) * box.lineHeight;
    // The baseline is the line's top plus the rounded ascent; glyph.top is measured upward from
    // it.
    const int baseline = Saturate(lineTop + static_cast<std::int64_t>(std::floor(ascent + 0.5)));
    double pen = static_cast<double>(x);
    for (char32_t c : lines[i]) {
      GdiGlyphImage glyph;
      // Glyphs that fail to render or are empty, such as spaces, still advance the pen.
      if (face.Render(c, font.antialias, &glyph) && glyph.width > 0 && glyph.height > 0) {
        const int gx = Saturate(static_cast<std::int64_t>(std::floor(pen + 0.5)) + glyph.left);
        DrawGlyphImage(surface, glyph, gx, Saturate(std::int64_t{baseline} - glyph.top), rgb);
      }
      pen += face.Advance(c);
    }
  }
  return height;
}
