// FontStorage: the process-wide cache of fonts by text style, shared by every
// editor in the process. The key is the style's size, orientation, style and
// face (compared case-sensitively); colour, alignment and quality are not part
// of it. Fonts are never removed; they are deleted when the process ends.
//
// Threads: any thread; the list is guarded by the cache's own mutex, held
// only while it is searched or changed (fonts are created outside it).
#pragma once

#include "IText.h"
#include "Raster_Font.h"

#include <mutex>
#include <vector>

class FontStorage {
public:
  static FontStorage& Instance();

  FontStorage() = default;
  ~FontStorage();
  FontStorage(const FontStorage&) = delete;
  FontStorage& operator=(const FontStorage&) = delete;

  // The font cached for the style's key, or null.
  Raster_IFont* Find(const IText& text);
  // Caches pFont (owned from now on) under the style's key and returns it.
  // When another thread cached a font for that key meanwhile, pFont is
  // deleted and that font is returned: one font per key.
  Raster_IFont* Add(Raster_IFont* pFont, const IText& text);

  int Size(); // for tests

private:
  struct Entry {
    int size;
    int orientation;
    int style;
    char face[FONT_FACE_LEN];
    Raster_IFont* font;
  };
  Raster_IFont* FindLocked(const IText& text);

  std::mutex mMutex;
  std::vector<Entry> mEntries;
};
