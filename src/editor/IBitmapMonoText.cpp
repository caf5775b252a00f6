/*
 * Lays a string out as fixed-size cells of a bitmap font strip, placing the start by the style's
 * alignment and wrapping onto further rows when multiline.
 */
#include "IBitmapMonoText.h"

#include "IGraphics.h"

#include <cstring>

void DrawBitmapedText(IGraphics* pGraphics, IBitmap* pTextBitmap, IRECT* pR, IText* pTxt,
                      const IChannelBlend* pBlend, const char* str, bool vCenter, bool multiline,
                      int charWidth, int charHeight, int charOffset) {
  if (!pGraphics || !pTextBitmap || !pR || !pTxt || !str || !*str || charWidth <= 0 ||
      charHeight <= 0) {
    return;
  }
  const int n = static_cast<int>(std::strlen(str));
  const int y0 = vCenter ? pR->T + (pR->H() - charHeight) / 2 : pR->T;
  // Kept in 64 bits so a long string times a wide cell cannot overflow int.
  const long long textWidth = static_cast<long long>(n) * charWidth;
  int x0 = pR->L;
  if (pTxt->mAlign == IText::kTextRight) {
    x0 = static_cast<int>(pR->R - textWidth);
  } else if (pTxt->mAlign == IText::kTextCentred) {
    x0 = static_cast<int>(pR->L + (pR->W() - textWidth) / 2);
  }
  const int available = pR->W();
  if (available <= 0) {
    return;
  }
  const int perLine = available / charWidth;
  if (perLine <= 0) {
    return;
  }
  long long lines = 1;
  if (multiline && available < textWidth) {
    // For example, 30 characters of 8 pixels (240) in 100 pixels give 240 / 100 + 1 = 3 rows; each
    // row holds perLine = 100 / 8 = 12 characters, so drawing stops once all 30 are placed.
    lines = textWidth / available + 1;
  }
  int i = 0;
  for (long long line = 0; line < lines && i < n; ++line) {
    const int top = static_cast<int>(y0 + line * charHeight);
    int x = x0;
    for (int k = 0; k < perLine && i < n; ++k, ++i) {
      // Frame c - 32 shows the byte c (frame state c - 31).
      const int state = static_cast<unsigned char>(str[i]) - 31;
      if (state >= 1 && state <= pTextBitmap->N) {
        IRECT cell(x, top, x + charWidth, top + charHeight);
        pGraphics->DrawBitmap(pTextBitmap, &cell, state, pBlend);
      }
      x += charWidth + charOffset;
    }
  }
}
