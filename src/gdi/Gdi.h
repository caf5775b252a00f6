// Gdi: drawing contexts, fonts, text metrics and text drawing in the manner of
// the classic Win32 device-context interface, on FreeType and fontconfig.
//
// The rasterizer's system bitmap and glyph-caching font are written against
// this interface; nothing here needs a display.
//
// Pixels: a memory context owns width x height 32-bit pixels, rows top to
// bottom with no padding (width x 4 bytes per row), the first pixel on a
// 64-byte boundary. In memory each pixel's bytes are B, G, R and a fourth byte
// that this layer never reads or writes: text and its background change B, G
// and R only. Coordinates have their origin at the top left, y growing down.
//
// Handles: an HDC or HGDIOBJ is a pointer to a record of this layer. Null and
// the pseudo-handles GDI_NOPEN, GDI_NOBRUSH, GDI_NOFONT (values 1, 2, 3) are
// never records. Released records are kept in pools for reuse (at most 100
// contexts and 200 objects) and every operation ignores a record sitting in a
// pool; a handle used after its record was freed is, as with any pointer, an
// error of the caller.
//
// Threads: any thread may create and delete contexts and fonts; the pools,
// the font-name cache and FreeType are each guarded by a mutex of this layer.
// One context is used by one thread at a time. Fonts may be shared between
// threads.
//
// Limits: memory contexts are at most GDI_MAX_CONTEXT_SIDE pixels on a side;
// GDI_DrawText takes at most 4095 bytes of text (longer text is cut at a
// character boundary).
#pragma once

#include <cstdint>

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct GDI_Context;
struct GDI_Object;
using HDC = GDI_Context*;
using HGDIOBJ = GDI_Object*;
using HFONT = GDI_Object*;

inline constexpr int GDI_MAX_CONTEXT_SIDE = 16384;

// Object types as stored in a record.
enum EGdiObjectType { kGdiPen = 1, kGdiBrush = 2, kGdiFont = 3, kGdiBitmap = 4 };

// Pseudo-handles: selecting one clears that slot of a context.
inline HGDIOBJ GDI_PseudoHandle(std::uintptr_t value) {
  return reinterpret_cast<HGDIOBJ>(value); // NOLINT(performance-no-int-to-ptr)
}
inline const HGDIOBJ GDI_NOPEN = GDI_PseudoHandle(1);
inline const HGDIOBJ GDI_NOBRUSH = GDI_PseudoHandle(2);
inline const HGDIOBJ GDI_NOFONT = GDI_PseudoHandle(3);

// Text drawing flags.
inline constexpr unsigned DT_LEFT = 0;
inline constexpr unsigned DT_TOP = 0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// Background modes.
inline constexpr int TRANSPARENT = 0;
inline constexpr int OPAQUE = 1;

// Font weights and qualities that change anything here.
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int DEFAULT_QUALITY = 0;
inline constexpr int NONANTIALIASED_QUALITY = 3;
inline constexpr int ANTIALIASED_QUALITY = 4;

struct LOGFONT {
  int lfHeight = 0;
  int lfWidth = 0;
  int lfEscapement = 0;
  int lfOrientation = 0;
  int lfWeight = 0;
  int lfItalic = 0;
  int lfUnderline = 0;
  int lfStrikeOut = 0;
  int lfCharSet = 0;
  int lfOutPrecision = 0;
  int lfClipPrecision = 0;
  int lfQuality = 0;
  int lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
};

// Memory contexts -----------------------------------------------------------

// A context over w x h zeroed pixels, text colour black, background white and
// transparent, no clip beyond its bounds. hdc is not used (any value).
// Null when w or h is not in 1..GDI_MAX_CONTEXT_SIDE or memory is short.
HDC GDI_CreateMemContext(HDC hdc, int w, int h);

// The first pixel, or null for null, pooled or window contexts.
std::uint32_t* GDI_GetCtxFrameBuffer(HDC hdc);

// Frees the pixels and releases the record; objects selected into it are
// deselected (a font whose deletion was deferred is freed now). Ignores null
// and pooled records.
void GDI_DeleteGfxContext(HDC hdc);

// Clip stack: Push saves the current clip, Set intersects it with a
// rectangle (right and bottom exclusive), Pop restores the last saved one
// (nothing when none is saved).
void GDI_PushClipRegion(HDC hdc);
void GDI_SetClipRegion(HDC hdc, const RECT* r);
void GDI_PopClipRegion(HDC hdc);

// Colours are 0xRRGGBB; the top byte is ignored.
void SetTextColor(HDC hdc, int rgb);
void SetBkColor(HDC hdc, int rgb);
void SetBkMode(HDC hdc, int mode); // OPAQUE fills the text's box first

// Fonts ---------------------------------------------------------------------

// size = |height|, or |width| when height is 0, in pixels per em; sizes below
// 2 or above 8192 become 10. weight >= 700 asks for bold, a non-zero italic for
// italic; quality NONANTIALIASED_QUALITY draws without antialiasing. The face
// name is looked up through fontconfig; faces this system lacks map to DejaVu
// faces, and a name that finds no font of that family gets the default face,
// DejaVu Sans. Orientation (tenths of a degree) is kept but text is drawn
// upright. Null only when no font at all can be opened.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, int italic,
                 int underline, int strikeOut, int charset, int outPrecision, int clipPrecision,
                 int quality, int pitchAndFamily, const char* faceName);
HFONT CreateFontIndirect(const LOGFONT* lf);

// What a font resolved to, for tools and tests.
struct GDI_FontInfo {
  char name[960];        // the face name asked for, with " Bold" and " Italic" appended
  char file[1024];       // the font file it is drawn from
  int size = 0;          // pixels per em
  int quality = 0;       // 0 the context's default (antialiased), 3 aliased, 4 antialiased
  double rotation = 0.0; // degrees
  bool syntheticBold = false;
  bool syntheticItalic = false;
};
// False for anything but a live font.
bool GDI_GetFontInfo(HFONT font, GDI_FontInfo* info);

// Puts a live pen, brush or font into the context's slot of its type and
// returns the previous occupant (or the type's pseudo-handle when the slot was
// empty). A pseudo-handle empties its slot. Null for anything else.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);

// Frees an object. An object with a positive use count has the count
// decremented instead; an object still selected into a context is freed when
// the last context lets go of it (the call reports true). False for null,
// pseudo-handles, pooled records and objects that are never freed.
bool DeleteObject(HGDIOBJ obj);

// Text ----------------------------------------------------------------------

// Fills *tm from the selected font (or the default face at size 10). Returns
// 0 and leaves the defaults (height 16, ascent 12, descent 4, internal
// leading 3, average width 10) when hdc is null or pooled; 1 otherwise.
int GetTextMetrics(HDC hdc, TEXTMETRIC* tm);

// Measures or draws UTF-8 text (length < 0: up to the terminating NUL) in the
// rectangle with the DT_ flags; returns the text height, 0 for empty text or
// bad arguments. With DT_CALCRECT it sets r->right and r->bottom from the
// measured size and draws nothing.
int GDI_DrawText(HDC hdc, const char* text, int length, RECT* r, unsigned flags);
