// IText: a text style (face, size, colour, style, alignment, orientation,
// rendering quality) and the colours of a text entry field opened with it.
//
// The face, size, orientation and style select a font in the process-wide
// font cache; colour, alignment and quality do not. A style remembers the
// font found for it (fonts live as long as the process).
#pragma once

#include "IColor.h"

class Raster_IFont;

inline constexpr int FONT_FACE_LEN = 32; // terminator included; longer names are cut
inline constexpr int DEFAULT_TEXT_SIZE = 10;
inline constexpr const char* DEFAULT_FONT = "Monaco";

struct IText {
  enum EStyle { kTextRegular = 0, kTextBold = 1, kTextItalic = 2 };
  enum EAlign { kTextLeft = 0, kTextCentred = 1, kTextRight = 2 };
  enum EQuality {
    kRenderDefault = 0,
    kRenderAliased = 1,
    kRenderSmoothed = 2,
    kRenderSubpixel = 3
  };

  char mFont[FONT_FACE_LEN] = {};
  int mSize = DEFAULT_TEXT_SIZE;
  IColor mColor = DEFAULT_TEXT_COLOR;
  IColor mTextEntryBGColor = DEFAULT_TEXT_ENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXT_ENTRY_FGCOLOR;
  EStyle mStyle = kTextRegular;
  EAlign mAlign = kTextCentred;
  int mOrientation = 0; // degrees counter-clockwise
  EQuality mQuality = kRenderDefault;
  Raster_IFont* mCached = nullptr; // not owned; set on first use

  // Null colours and face take the defaults.
  explicit IText(int size = DEFAULT_TEXT_SIZE, const IColor* pColor = nullptr,
                 const char* font = nullptr, EStyle style = kTextRegular,
                 EAlign align = kTextCentred, int orientation = 0,
                 EQuality quality = kRenderDefault, const IColor* pTextEntryBGColor = nullptr,
                 const IColor* pTextEntryFGColor = nullptr);
  explicit IText(const IColor* pColor);

  void SetFont(const char* font);
};
