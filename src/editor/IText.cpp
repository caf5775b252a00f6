/*
 * Builds text styles with defaults for any null colour or face, and copies the face into the fixed
 * buffer, which keeps at most FONT_FACE_LEN - 1 characters.
 */
#include "IText.h"

#include <cstring>

IText::IText(int size, const IColor* pColor, const char* font, EStyle style, EAlign align,
             int orientation, EQuality quality, const IColor* pTextEntryBGColor,
             const IColor* pTextEntryFGColor)
    : mSize(size), mColor(pColor ? *pColor : DEFAULT_TEXT_COLOR),
      mTextEntryBGColor(pTextEntryBGColor ? *pTextEntryBGColor : DEFAULT_TEXT_ENTRY_BGCOLOR),
      mTextEntryFGColor(pTextEntryFGColor ? *pTextEntryFGColor : DEFAULT_TEXT_ENTRY_FGCOLOR),
      mStyle(style), mAlign(align), mOrientation(orientation), mQuality(quality) {
  SetFont(font);
}

IText::IText(const IColor* pColor) : IText(DEFAULT_TEXT_SIZE, pColor) {}

void IText::SetFont(const char* font) {
  const char* face = font ? font : DEFAULT_FONT;
  // strncpy writes no terminator when the face fills the copy, so the last byte is set by hand; a
  // 40-character face keeps its first 31.
  std::strncpy(mFont, face, FONT_FACE_LEN - 1);
  mFont[FONT_FACE_LEN - 1] = '\0';
  mCached = nullptr; // another face is another font
}
