#include "ArtText.h"

#include "Raster_Blit.h"
#include "Raster_Font.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

const char* FaceOf(EArtFont font) {
  return font == EArtFont::kMonoBold ? "DejaVu Sans Mono" : "DejaVu Sans";
}

// One glyph-cached font per style, kept for the run. The store is never
// destroyed: the font layer's own statics may be gone by the time a static
// store would be, and the fonts must not outlive it.
Raster_CachedFont& FontFor(const ArtTextStyle& style) {
  using Store = std::map<std::tuple<int, int>, std::unique_ptr<Raster_CachedFont>>;
  static Store* s_fonts = new Store;
  auto& slot = (*s_fonts)[{static_cast<int>(style.font), style.size}];
  if (!slot) {
    slot = std::make_unique<Raster_CachedFont>();
    const int weight = style.font == EArtFont::kRegular ? FW_NORMAL : FW_BOLD;
    slot->SetFromHFont(CreateFont(style.size, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0,
                                  ANTIALIASED_QUALITY, 0, FaceOf(style.font)),
                       RASTER_FONT_OWNHFONT);
    slot->SetTextColor(0xFFFFFFFFu);
    slot->SetCombineMode(RASTER_BLIT_MODE_COPY, 1.0f);
  }
  return *slot;
}

int MeasureWidth(Raster_CachedFont& font, const char* text, int bytes) {
  RECT r{0, 0, 0, 0};
  font.DrawText(nullptr, text, bytes, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return r.right;
}

// The first and last rows with ink in a mask, -1 when it has none.
void InkRows(const ArtMask& mask, int& first, int& last) {
  first = -1;
  last = -1;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.At(x, y) > 0.25) {
        if (first < 0) {
          first = y;
        }
        last = y;
        break;
      }
    }
  }
}

// White text on black: the red channel is the coverage.
ArtText Render(const std::string& text, const ArtTextStyle& style) {
  Raster_CachedFont& font = FontFor(style);
  const int lineHeight = std::max(font.GetLineHeight(), 1);
  const int margin = style.size / 4 + 2;

  // Character by character when tracked, so every gap widens alike.
  struct Piece {
    int offset;
    int bytes;
    int pen;
  };
  std::vector<Piece> pieces;
  int pen = 0;
  if (style.tracking != 0.0) {
    double tracked = 0.0;
    for (std::size_t i = 0; i < text.size();) {
      unsigned short code = 0;
      const int n = utf8char(text.c_str() + i, &code, static_cast<int>(text.size() - i));
      pieces.push_back({static_cast<int>(i), n, static_cast<int>(std::lround(tracked))});
      tracked += MeasureWidth(font, text.c_str() + i, n) + style.tracking;
      i += static_cast<std::size_t>(std::max(n, 1));
    }
    pen = static_cast<int>(std::lround(tracked - style.tracking));
  } else {
    pieces.push_back({0, static_cast<int>(text.size()), 0});
    pen = MeasureWidth(font, text.c_str(), static_cast<int>(text.size()));
  }

  const int width = pen + 2 * margin;
  Raster_MemBitmap scratch(width, lineHeight);
  Raster_Clear(&scratch, 0xFF000000u);
  for (const Piece& piece : pieces) {
    RECT r{margin + piece.pen, 0, width, lineHeight};
    font.DrawText(&scratch, text.c_str() + piece.offset, piece.bytes, &r,
                  DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }

  ArtText out;
  out.advance = pen;
  out.margin = margin;
  out.mask.width = width;
  out.mask.height = lineHeight;
  out.mask.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(lineHeight));
  for (int y = 0; y < lineHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      out.mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)] =
          Raster_GETR(Raster_GetPixel(&scratch, x, y)) / 255.0;
    }
  }
  return out;
}

} // namespace

ArtText ArtMakeText(const std::string& text, const ArtTextStyle& style) {
  ArtText out = Render(text, style);
  // Capital height from an "H" of the same style, so labels in a row share
  // their baseline whatever letters they hold.
  const ArtText h = Render("H", {style.font, style.size, 0.0});
  int first = 0;
  int last = 0;
  InkRows(h.mask, first, last);
  out.capTop = std::max(first, 0);
  out.baseline = std::max(last + 1, out.capTop + 1);
  return out;
}

namespace {

ArtVec Origin(const ArtText& text, double x, double y, EArtAlign align) {
  double left = x;
  if (align == EArtAlign::kCentre) {
    left = x - text.advance / 2.0;
  } else if (align == EArtAlign::kRight) {
    left = x - text.advance;
  }
  const double top = y - (text.capTop + text.baseline) / 2.0;
  return {std::floor(left + 0.5) - text.margin, std::floor(top + 0.5)};
}

} // namespace

void ArtDrawText(ArtCanvas& canvas, const ArtText& text, double x, double y, EArtAlign align,
                 const ArtColor& color) {
  const ArtVec o = Origin(text, x, y, align);
  canvas.FillMask(text.mask, static_cast<int>(o.x), static_cast<int>(o.y), color);
}

void ArtDrawLegend(ArtCanvas& canvas, const ArtText& text, double x, double y, EArtAlign align,
                   const ArtColor& color) {
  const ArtVec o = Origin(text, x, y, align);
  const int ox = static_cast<int>(o.x);
  const int oy = static_cast<int>(o.y);
  canvas.FillMask(text.mask, ox, oy + 1, ArtRgb(0, 0, 0, 0.45));
  canvas.FillMask(text.mask, ox, oy, color);
}
