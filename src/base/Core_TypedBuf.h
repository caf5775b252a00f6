// Core_TypedBuf / Core_HeapBuf: growable buffers of elements or bytes.
//
// Resize keeps the old contents when the allocation fails and returns null in
// that case, so callers can tell. Growing does not clear the new tail for
// class-less element types beyond what value-initialisation gives (zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <class T> class Core_TypedBuf {
public:
  Core_TypedBuf() = default;

  T* Get() { return mItems.empty() ? nullptr : mItems.data(); }
  const T* Get() const { return mItems.empty() ? nullptr : mItems.data(); }
  int GetSize() const { return static_cast<int>(mItems.size()); }

  // Returns the (possibly moved) data, or null when growth failed (contents
  // unchanged) or the new size is 0.
  T* Resize(int n) {
    if (n < 0) {
      n = 0;
    }
    try {
      mItems.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return Get();
  }

  // Appends one element; false when the buffer could not grow.
  bool Add(const T& item) {
    try {
      mItems.push_back(item);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

private:
  std::vector<T> mItems;
};

using Core_HeapBuf = Core_TypedBuf<std::uint8_t>;
