/*
 * Creates fonts and tracks which pen, brush and font each drawing context has selected, and when
 * those objects are freed. CreateFont turns the requested height, weight, style and face name into
 * a style-suffixed name. It resolves that name to a file through the font resolver and wraps the
 * opened face in a pooled object record. SelectObject, DeleteObject and GdiLeaveSlot share each
 * record's selection count and deferred-deletion flag, always under the pool mutex. An object
 * deleted while a slot holds it is only marked, and LeaveSlotReturning frees it when the last slot
 * lets go.
 */
#include "GdiFontFace.h"
#include "GdiFontResolver.h"
#include "GdiObjectSlots.h"
#include "GdiRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Used when the requested size is out of range, and by the default font.
constexpr int kDefaultFontSize = 10;
constexpr std::size_t kMaxFaceNameBytes = 899;

// Height wins over width and the sign is dropped, so -13 gives 13. A size under 2 or over 8192
// falls back to 10, so a height and width of 0 give 10. The 64-bit copies let negating INT_MIN not
// overflow.
int FontSizeFrom(int height, int width) {
  const std::int64_t h = height;
  const std::int64_t wd = width;
  const std::int64_t size = h != 0 ? (h < 0 ? -h : h) : (wd < 0 ? -wd : wd);
  if (size < 2 || size > 8192) {
    return kDefaultFontSize;
  }
  return static_cast<int>(size);
}

// The face name cut to its byte limit without splitting a UTF-8 sequence.
std::string FaceNameFrom(const char* faceName) {
  if (!faceName) {
    return {};
  }
  // Reads at most one byte past the limit, enough to tell an overlong name from one that fits.
  std::size_t n = strnlen(faceName, kMaxFaceNameBytes + 1);
  if (n > kMaxFaceNameBytes) {
    n = kMaxFaceNameBytes;
    // Steps back over up to three continuation bytes at the cut, so a character straddling the
    // limit is dropped whole; a three-byte character starting at 898 leaves n at 898.
    for (int back = 0;
         back < 3 && n > 0 && (static_cast<unsigned char>(faceName[n]) & 0xC0) == 0x80; ++back) {
      --n;
    }
  }
  return std::string(faceName, n);
}

void FreeObject(GDI_Object* obj) {
  GdiReleaseObject(obj); // drops the face with the record
}

// The slot's occupant leaves it. Returns it, or pseudo when the slot held no
// live object of the type (an object deleted while selected is freed here and
// is not handed back).
HGDIOBJ LeaveSlotReturning(HGDIOBJ* slot, int type, HGDIOBJ pseudo) {
  // The slot is emptied before any free, so a context never points at a record that has gone back
  // to the pool.
  HGDIOBJ prev = *slot;
  *slot = nullptr;
  if (!GdiIsLiveObject(prev)) {
    return pseudo;
  }
  --prev->mSelectedCount;
  if (prev->mDeletePending) {
    if (prev->mSelectedCount <= 0) {
      FreeObject(prev);
    }
    return pseudo;
  }
  // A live occupant of another type is not handed back; the pseudo-handle is returned instead.
  return prev->mType == type ? prev : pseudo;
}

HGDIOBJ* SlotFor(HDC hdc, int type) {
  switch (type) {
  case kGdiPen:
    return &hdc->mPen;
  case kGdiBrush:
    return &hdc->mBrush;
  case kGdiFont:
    return &hdc->mFont;
  default:
    return nullptr;
  }
}

HGDIOBJ PseudoFor(int type) {
  return GDI_PseudoHandle(static_cast<std::uintptr_t>(type));
}

HFONT MakeFont(const std::shared_ptr<GdiFontFace>& face, const std::string& name, double rotation,
               int quality) {
  // The record arrives zeroed from the pool or the heap; it is null when allocation fails.
  GDI_Object* obj = GdiAcquireObject();
  if (!obj) {
    return nullptr;
  }
  obj->mType = kGdiFont;
  // The string copy can throw. The record then goes back to the pool and the caller sees a null
  // font.
  try {
    obj->mName = name;
  } catch (...) {
    GdiReleaseObject(obj);
    return nullptr;
  }
  obj->mFace = face;
  obj->mRotation = rotation;
  obj->mAntialias = quality == NONANTIALIASED_QUALITY ? 3 : quality == ANTIALIASED_QUALITY ? 4 : 0;
  return obj;
}

} // namespace

void GdiLeaveSlot(HGDIOBJ* slot) {
  Core_MutexLock lock(GdiPoolMutex());
  // Type 0 and a null pseudo-handle: only the count and the deferred free matter here, not the
  // returned handle.
  LeaveSlotReturning(slot, 0, nullptr);
}

HFONT GdiDefaultFont() {
  // A function-local static is initialised once, even with concurrent callers, and a failed
  // creation stays null for the process. mNeverFree makes DeleteObject refuse this font, so
  // contexts falling back to it never see it pooled.
  static HFONT font = [] {
    HFONT f = CreateFont(kDefaultFontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "");
    if (f) {
      f->mNeverFree = true;
    }
    return f;
  }();
  return font;
}

HFONT CreateFont(int height, int width, int /*escapement*/, int orientation, int weight, int italic,
                 int /*underline*/, int /*strikeOut*/, int /*charset*/, int /*outPrecision*/,
                 int /*clipPrecision*/, int quality, int /*pitchAndFamily*/, const char* faceName) {
  const int size = FontSizeFrom(height, width);
  // Orientation is in tenths of a degree: 900 gives 90.0.
  const double rotation = orientation / 10.0;
  // Weights of 700 and up count as bold, so 600 stays regular.
  const bool bold = weight > 699;
  const std::string family = FaceNameFrom(faceName);
  std::string name = family;
  if (bold) {
    name += " Bold";
  }
  if (italic) {
    name += " Italic";
  }

  std::shared_ptr<GdiFontFace> face;
  GdiFaceFile file;
  // The cache key carries the style suffixes, for example "Arial Bold Italic", while fontconfig is
  // asked for the bare family plus flags.
  if (GdiResolveFace(name, family, bold, italic != 0, &file)) {
    face = GdiFontFace::Open(file, size, bold, italic != 0);
  }
  // A second lookup with no name or style, so a face that resolved but failed to open still yields
  // a font. The result is null only when both lookups fail.
  if (!face && GdiResolveFace("", "", false, false, &file)) {
    face = GdiFontFace::Open(file, size, false, false); // the system's label face
  }
  if (!face) {
    return nullptr;
  }
  return MakeFont(face, name, rotation, quality);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) {
    return nullptr;
  }
  // One extra zeroed byte, so a full-length name without a terminator still ends in NUL before
  // FaceNameFrom reads it.
  char face[sizeof lf->lfFaceName + 1] = {};
  std::memcpy(face, lf->lfFaceName, sizeof lf->lfFaceName); // may lack its NUL
  return CreateFont(lf->lfHeight, lf->lfWidth, 0, lf->lfOrientation, lf->lfWeight, lf->lfItalic, 0,
                    0, 0, 0, 0, lf->lfQuality, 0, face);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  if (!GdiIsLiveContext(hdc) || !obj) {
    return nullptr;
  }
  Core_MutexLock lock(GdiPoolMutex());
  const auto value = reinterpret_cast<std::uintptr_t>(obj);
  // A handle equal to a type number is that type's pseudo-handle. The slot is emptied, and its
  // former occupant is returned, or the same pseudo-handle when there was none.
  if (value == kGdiPen || value == kGdiBrush || value == kGdiFont) {
    const int type = static_cast<int>(value);
    return LeaveSlotReturning(SlotFor(hdc, type), type, obj);
  }
  // An object already deleted but still selected elsewhere cannot be selected again.
  if (!GdiIsLiveObject(obj) || obj->mDeletePending) {
    return nullptr;
  }
  HGDIOBJ* slot = SlotFor(hdc, obj->mType);
  if (!slot) {
    return nullptr;
  }
  // Reselecting the current occupant changes no counts.
  if (*slot == obj) {
    return obj;
  }
  // The new object gains its selection. The old one loses its selection and is freed if its
  // deletion was pending. The caller gets the old object or the type's pseudo-handle.
  ++obj->mSelectedCount;
  HGDIOBJ prev = LeaveSlotReturning(slot, obj->mType, PseudoFor(obj->mType));
  *slot = obj;
  return prev;
}

bool DeleteObject(HGDIOBJ obj) {
  Core_MutexLock lock(GdiPoolMutex());
  if (!GdiIsLiveObject(obj) || obj->mNeverFree || obj->mDeletePending) {
    return false;
  }
  // A positive use count absorbs one delete per unit before the object can go, and each such call
  // still reports success.
  if (obj->mUseCount > 0) {
    --obj->mUseCount;
    return true;
  }
  // While still selected the object is only marked; LeaveSlotReturning frees it once
  // mSelectedCount reaches zero.
  if (obj->mSelectedCount > 0) {
    obj->mDeletePending = true;
    return true;
  }
  FreeObject(obj);
  return true;
}

bool GDI_GetFontInfo(HFONT font, GDI_FontInfo* info) {
  Core_MutexLock lock(GdiPoolMutex());
  // Only font records with an opened face answer; pens, brushes and dead handles give false.
  if (!info || !GdiIsLiveObject(font) || font->mType != kGdiFont || !font->mFace) {
    return false;
  }
  *info = GDI_FontInfo{};
  // snprintf cuts names and paths longer than the fixed buffers and always terminates them.
  std::snprintf(info->name, sizeof info->name, "%s", font->mName.c_str());
  std::snprintf(info->file, sizeof info->file, "%s", font->mFace->Path().c_str());
  info->size = font->mFace->PixelSize();
  info->quality = font->mAntialias;
  info->rotation = font->mRotation;
  info->syntheticBold = font->mFace->SyntheticBold();
  info->syntheticItalic = font->mFace->SyntheticItalic();
  return true;
}
