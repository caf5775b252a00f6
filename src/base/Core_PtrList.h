// Core_PtrList: an ordered list of pointers.
//
// The list itself never deletes what it holds unless asked (Delete and Empty
// with deletePtrs); owners empty their lists in their destructors, last entry
// first. Indices out of range read as null and are ignored by the mutators.
// A failed growth leaves the list as it was and reports null.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

template <class T> class Core_PtrList {
public:
  Core_PtrList() = default;
  Core_PtrList(const Core_PtrList&) = delete;
  Core_PtrList& operator=(const Core_PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mItems.size()); }

  T* Get(int idx) const {
    return (idx >= 0 && idx < GetSize()) ? mItems[static_cast<std::size_t>(idx)] : nullptr;
  }
  T* GetFirst() const { return Get(0); }
  T* GetLast() const { return Get(GetSize() - 1); }

  // Appends p; returns p, or null when the list could not grow.
  T* Add(T* p) {
    try {
      mItems.push_back(p);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return p;
  }

  // Inserts p before idx; an idx beyond the end appends. Returns p or null.
  T* Insert(int idx, T* p) {
    if (idx < 0) {
      idx = 0;
    }
    if (idx >= GetSize()) {
      return Add(p);
    }
    try {
      mItems.insert(mItems.begin() + idx, p);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return p;
  }

  // Removes entry idx, deleting it when deletePtr is set.
  void Delete(int idx, bool deletePtr = false) {
    if (idx < 0 || idx >= GetSize()) {
      return;
    }
    T* p = mItems[static_cast<std::size_t>(idx)];
    mItems.erase(mItems.begin() + idx);
    if (deletePtr) {
      delete p;
    }
  }

  int Find(const T* p) const {
    for (int i = 0; i < GetSize(); ++i) {
      if (mItems[static_cast<std::size_t>(i)] == p) {
        return i;
      }
    }
    return -1;
  }

  // Removes every entry, last first, deleting them when deletePtrs is set.
  void Empty(bool deletePtrs = false) {
    while (!mItems.empty()) {
      T* p = mItems.back();
      mItems.pop_back();
      if (deletePtrs) {
        delete p;
      }
    }
  }

private:
  std::vector<T*> mItems;
};
