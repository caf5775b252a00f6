// ArtText: text for the artwork, drawn with the rasterizer's glyph-cached
// fonts on DejaVu faces and handed to the canvas as coverage masks, so a
// legend can be painted in any colour, with a shadow or engraved.
//
// Fonts are looked up by family through fontconfig; the build runs the
// generator with a configuration that offers only the DejaVu core faces, so
// text has the same pixels on every machine.
#pragma once

#include "ArtCanvas.h"

#include <string>

enum class EArtFont { kRegular, kBold, kMonoBold };

struct ArtTextStyle {
  EArtFont font = EArtFont::kBold;
  int size = 10;         // pixels per em
  double tracking = 0.0; // extra pixels between characters
};

// A line of text as a mask. The mask is as wide as the text's advance (plus
// a margin for overhanging glyphs) and one line tall; capTop and baseline
// are the rows where a capital letter's ink begins and where the line's
// baseline lies, for aligning labels of different sizes.
struct ArtText {
  ArtMask mask;
  int advance = 0; // pixels from the pen start to the pen end
  int margin = 0;  // columns left of the pen start
  int capTop = 0;
  int baseline = 0;
};

ArtText ArtMakeText(const std::string& text, const ArtTextStyle& style);

enum class EArtAlign { kLeft, kCentre, kRight };

// Paints text with its capital letters centred on y: horizontally placed by
// alignment at x (left edge, centre or right edge of the advance).
void ArtDrawText(ArtCanvas& canvas, const ArtText& text, double x, double y, EArtAlign align,
                 const ArtColor& color);

// The same, with a one-pixel shadow under it and a faint light edge above,
// as a legend printed on a matte face looks under light from above.
void ArtDrawLegend(ArtCanvas& canvas, const ArtText& text, double x, double y, EArtAlign align,
                   const ArtColor& color);
