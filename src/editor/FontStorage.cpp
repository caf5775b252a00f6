/*
 * Keeps the process-wide font cache as a vector of entries keyed by size, orientation, style and
 * face, searched linearly under one mutex; Find and Add share FindLocked, which expects that lock
 * held.
 */
#include "FontStorage.h"

#include <cstring>

FontStorage& FontStorage::Instance() {
  static FontStorage storage;
  return storage;
}

FontStorage::~FontStorage() {
  for (Entry& e : mEntries) {
    delete e.font;
  }
}

Raster_IFont* FontStorage::FindLocked(const IText& text) {
  for (const Entry& e : mEntries) {
    if (e.size == text.mSize && e.orientation == text.mOrientation && e.style == text.mStyle &&
        std::strncmp(e.face, text.mFont, FONT_FACE_LEN) == 0) {
      return e.font;
    }
  }
  return nullptr;
}

Raster_IFont* FontStorage::Find(const IText& text) {
  std::lock_guard lock(mMutex);
  return FindLocked(text);
}

Raster_IFont* FontStorage::Add(Raster_IFont* pFont, const IText& text) {
  if (!pFont) {
    return nullptr;
  }
  std::lock_guard lock(mMutex);
  if (Raster_IFont* existing = FindLocked(text)) {
    if (existing != pFont) {
      delete pFont;
    }
    return existing;
  }
  Entry e{text.mSize, text.mOrientation, text.mStyle, {}, pFont};
  std::memcpy(e.face, text.mFont, FONT_FACE_LEN);
  // Forces a terminator, so a face of FONT_FACE_LEN characters or more is stored cut to
  // FONT_FACE_LEN - 1.
  e.face[FONT_FACE_LEN - 1] = '\0';
  mEntries.push_back(e);
  return pFont;
}

int FontStorage::Size() {
  std::lock_guard lock(mMutex);
  return static_cast<int>(mEntries.size());
}
