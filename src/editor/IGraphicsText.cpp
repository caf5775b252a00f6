// IGraphics: text drawn and measured with fonts from the process-wide font
// cache.
#include "IGraphics.h"

#include "FontStorage.h"
#include "Raster_Blit.h"
#include "Raster_Font.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// A font is shared by every editor in the process, and its colour is set
// before each draw: editors on two threads must not interleave the two.
std::mutex& TextColourMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

int FontQuality(IText::EQuality quality) {
  switch (quality) {
  case IText::kRenderDefault:
    return DEFAULT_QUALITY;
  case IText::kRenderSmoothed:
  case IText::kRenderSubpixel:
    return ANTIALIASED_QUALITY;
  default:
    return NONANTIALIASED_QUALITY;
  }
}

HFONT MakeSystemFont(const IText& text, int height) {
  const int angle = 10 * text.mOrientation;
  return CreateFont(std::max(height, 2), 0, angle, angle,
                    text.mStyle == IText::kTextBold ? FW_BOLD : FW_NORMAL,
                    text.mStyle == IText::kTextItalic ? 1 : 0, 0, 0, 0, 0, 0,
                    FontQuality(text.mQuality), 0, text.mFont);
}

} // namespace

Raster_IFont* IGraphics::CacheFont(IText* pTxt) {
  if (!pTxt) {
    return nullptr;
  }
  FontStorage& storage = FontStorage::Instance();
  if (Raster_IFont* pFont = storage.Find(*pTxt)) {
    pTxt->mCached = pFont;
    return pFont;
  }
  auto font = std::make_unique<Raster_CachedFont>();
  constexpr int kFlags = RASTER_FONT_OWNHFONT | RASTER_FONT_FORCENATIVE;
  int h = pTxt->mSize;
  HFONT hFont = MakeSystemFont(*pTxt, h);
  if (!hFont) {
    return nullptr;
  }
  font->SetFromHFont(hFont, kFlags);
  // The size asks for the line height: once, scale the font so its lines are
  // as tall as that, whatever the face's own proportions.
  const int lineHeight = font->GetLineHeight();
  h = std::max(h, 2);
  if (lineHeight > 0 && lineHeight != h) {
    h = static_cast<int>(static_cast<double>(h) * h / lineHeight + 0.5);
    hFont = MakeSystemFont(*pTxt, h);
    if (!hFont) {
      return nullptr;
    }
    font->SetFromHFont(hFont, kFlags);
  }
  Raster_IFont* pFont = storage.Add(font.release(), *pTxt);
  pTxt->mCached = pFont;
  return pFont;
}

void IGraphics::DrawTextInPaintArea(Raster_IFont* pFont, const char* str, const IRECT& r,
                                    unsigned format) {
  Raster_IBitmap* pScreen = mScreenBitmap.get();
  if (!pScreen) {
    return;
  }
  // Text blends into what is under it: outside the area being repainted the
  // pixels already hold this text, and drawing it there again would thicken
  // its edges. So it is drawn on a copy of the paint area only.
  const IRECT screen(0, 0, pScreen->getWidth(), pScreen->getHeight());
  const IRECT clip = mPaintArea.Empty() ? screen : mPaintArea.Intersect(screen);
  if (clip.Empty() || clip.W() <= 0 || clip.H() <= 0) {
    return;
  }
  Raster_MemBitmap part(clip.W(), clip.H());
  Raster_Blit(&part, pScreen, 0, 0, clip.L, clip.T, clip.W(), clip.H(), 1.0f,
              RASTER_BLIT_MODE_COPY);
  RECT at{r.L - clip.L, r.T - clip.T, r.R - clip.L, r.B - clip.T};
  pFont->DrawText(&part, str, -1, &at, format);
  Raster_Blit(pScreen, &part, clip.L, clip.T, 0, 0, clip.W(), clip.H(), 1.0f,
              RASTER_BLIT_MODE_COPY);
}

bool IGraphics::DrawIText(IText* pTxt, const char* str, IRECT* pR, bool measure) {
  if (!str || !*str) {
    return true;
  }
  if (!pTxt || !pR) {
    return false;
  }
  Raster_IFont* pFont = pTxt->mCached ? pTxt->mCached : CacheFont(pTxt);
  if (!pFont) {
    return false;
  }
  unsigned format = DT_NOCLIP;
  switch (pTxt->mAlign) {
  case IText::kTextLeft:
    format |= DT_LEFT;
    break;
  case IText::kTextCentred:
    format |= DT_CENTER;
    break;
  case IText::kTextRight:
    format |= DT_RIGHT;
    break;
  }
  if (pTxt->mColor.A < 255) {
    format |= RASTER_DT_USEFGALPHA;
  }
  std::lock_guard lock(TextColourMutex());
  pFont->SetTextColor(ToLicePixel(pTxt->mColor));
  if (!measure) {
    DrawTextInPaintArea(pFont, str, *pR, format);
    return true;
  }
  RECT measured{0, 0, 0, 0};
  pFont->DrawText(mScreenBitmap.get(), str, -1, &measured, format | DT_CALCRECT);
  const int w = measured.right;
  const int h = measured.bottom;
  switch (pTxt->mAlign) {
  case IText::kTextLeft:
    pR->R = pR->L + w;
    break;
  case IText::kTextCentred:
    pR->L = static_cast<int>(pR->MW()) - w / 2;
    pR->R = pR->L + w;
    break;
  case IText::kTextRight:
    pR->L = pR->R - w;
    break;
  }
  pR->B = pR->T + h;
  return true;
}
