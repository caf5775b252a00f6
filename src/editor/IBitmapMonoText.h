// Text drawn from a bitmap font strip: one frame per character from the space
// (frame 0, state 1) upwards, every character charWidth x charHeight.
#pragma once

#include "IBitmap.h"
#include "IChannelBlend.h"
#include "IRECT.h"
#include "IText.h"

class IGraphics;

// Draws str in the rectangle, aligned by the style, from its top (or centred
// vertically), charOffset pixels between characters. Single-line text shows
// the characters that fit; multiline text wraps onto further lines. Bytes
// the strip has no frame for (below the space, or beyond its last frame)
// leave their cell empty. Nothing without room for one character.
void DrawBitmapedText(IGraphics* pGraphics, IBitmap* pTextBitmap, IRECT* pR, IText* pTxt,
                      const IChannelBlend* pBlend, const char* str, bool vCenter, bool multiline,
                      int charWidth, int charHeight, int charOffset);
