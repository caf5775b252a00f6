/*
 * Keeps the process-wide image cache as a flat vector of {id, bitmap, holders} entries, searched
 * linearly under one mutex. Add and Retain create entries or add a holder. Acquire adds a holder
 * by id. Release drops one and deletes the bitmap when the count reaches zero. FindLocked is the
 * by-bitmap search these calls share, and it expects the mutex already held.
 */
#include "BitmapStorage.h"

BitmapStorage& BitmapStorage::Instance() {
  // Built on the first call and destroyed at process exit, when the destructor deletes every
  // bitmap still in the list.
  static BitmapStorage storage;
  return storage;
}

BitmapStorage::~BitmapStorage() {
  for (Entry& e : mEntries) {
    delete e.bitmap;
  }
}

// The caller holds mMutex; the returned pointer points into mEntries and is only good until the
// vector next grows or erases.
BitmapStorage::Entry* BitmapStorage::FindLocked(const Raster_IBitmap* pBitmap) {
  for (Entry& e : mEntries) {
    if (e.bitmap == pBitmap) {
      return &e;
    }
  }
  return nullptr;
}

Raster_IBitmap* BitmapStorage::Acquire(int id) {
  std::lock_guard lock(mMutex);
  for (Entry& e : mEntries) {
    if (e.id == id) {
      ++e.holders;
      return e.bitmap;
    }
  }
  return nullptr;
}

Raster_IBitmap* BitmapStorage::Add(Raster_IBitmap* pBitmap, int id) {
  if (!pBitmap) {
    return nullptr;
  }
  std::lock_guard lock(mMutex);
  if (id != -1) {
    for (Entry& e : mEntries) {
      if (e.id == id) {
        // Two editors decoded the same resource at once: keep one copy.
        ++e.holders;
        if (e.bitmap != pBitmap) {
          delete pBitmap;
        }
        return e.bitmap;
      }
    }
  }
  // An id of -1, or an id not cached yet, gets here: a bitmap already listed under some entry
  // gains a holder instead of a second entry.
  if (Entry* e = FindLocked(pBitmap)) {
    ++e->holders;
    return pBitmap;
  }
  mEntries.push_back({id, pBitmap, 1});
  return pBitmap;
}

void BitmapStorage::Retain(Raster_IBitmap* pBitmap) {
  if (!pBitmap) {
    return;
  }
  std::lock_guard lock(mMutex);
  if (Entry* e = FindLocked(pBitmap)) {
    ++e->holders;
    return;
  }
  mEntries.push_back({-1, pBitmap, 1});
}

void BitmapStorage::Release(Raster_IBitmap* pBitmap) {
  Raster_IBitmap* doomed = nullptr;
  {
    std::lock_guard lock(mMutex);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
      if (it->bitmap == pBitmap) {
        // Erasing inside the loop is fine because the loop breaks right after it.
        if (--it->holders <= 0) {
          doomed = it->bitmap;
          mEntries.erase(it);
        }
        break;
      }
    }
  }
  // Deleted after the lock is dropped, so the bitmap's destructor runs without the cache's mutex;
  // when no count reached zero this deletes null, which does nothing.
  delete doomed;
}

bool BitmapStorage::Holds(const Raster_IBitmap* pBitmap) {
  return Holders(pBitmap) > 0;
}

int BitmapStorage::Holders(const Raster_IBitmap* pBitmap) {
  std::lock_guard lock(mMutex);
  const Entry* e = FindLocked(pBitmap);
  return e ? e->holders : 0;
}
