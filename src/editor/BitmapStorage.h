// BitmapStorage: the process-wide cache of decoded images, shared by every
// editor of every plug-in instance in the process.
//
// Entries are found by resource id (an image is decoded once per process and
// shared) or by bitmap; id -1 marks bitmaps added without a resource (scaled
// and cropped copies, retained bitmaps). Each entry counts its holders: every
// load by id, every Add and every Retain is one, every Release drops one,
// and the bitmap is deleted only when the last holder lets go, so one editor
// releasing a shared image never pulls it from under another. Bitmaps nobody
// releases stay until the process ends.
//
// Threads: any thread; the list is guarded by the cache's own mutex, held
// only while it is searched or changed (images are decoded outside it).
#pragma once

#include "Raster_Bitmap.h"

#include <mutex>
#include <vector>

class BitmapStorage {
public:
  static BitmapStorage& Instance();

  BitmapStorage() = default;
  ~BitmapStorage();
  BitmapStorage(const BitmapStorage&) = delete;
  BitmapStorage& operator=(const BitmapStorage&) = delete;

  // The first bitmap cached under id, with one more holder; null when none.
  Raster_IBitmap* Acquire(int id);
  // Caches pBitmap (owned from now on) under id with one holder. When
  // another thread cached the same resource id meanwhile, pBitmap is deleted
  // and that one is returned instead (with one more holder). Null pBitmap:
  // nothing, null.
  Raster_IBitmap* Add(Raster_IBitmap* pBitmap, int id = -1);
  // One more holder of a cached bitmap; a bitmap not in the cache is added
  // under id -1 (and owned from now on).
  void Retain(Raster_IBitmap* pBitmap);
  // One holder fewer; the last one deletes the bitmap. Nothing for a bitmap
  // not in the cache.
  void Release(Raster_IBitmap* pBitmap);

  // For tests: whether the bitmap is cached, and its holders (0 when not).
  bool Holds(const Raster_IBitmap* pBitmap);
  int Holders(const Raster_IBitmap* pBitmap);

private:
  struct Entry {
    int id;
    Raster_IBitmap* bitmap;
    int holders;
  };
  Entry* FindLocked(const Raster_IBitmap* pBitmap);

  std::mutex mMutex;
  std::vector<Entry> mEntries;
};
