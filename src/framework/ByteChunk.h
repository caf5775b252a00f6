// ByteChunk: a growable byte buffer that state and presets travel in.
//
// Values are appended raw in the machine's byte order (little-endian on every
// target we build for) with no padding, tag or terminator. Reads take a byte
// position and return the position just after what they read, or -1 when the
// read does not fit; a failed read changes neither the chunk nor the output.
#pragma once

#include "Core_String.h"
#include "Core_TypedBuf.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class ByteChunk {
public:
  ByteChunk() = default;

  // Appends the raw bytes of a plain value; returns the new size.
  template <class T> int Put(const T* pValue) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(pValue, static_cast<int>(sizeof(T)));
  }

  // Copies sizeof(T) bytes at pos into *pValue; returns pos + sizeof(T), or
  // -1 (value untouched) when pos is negative or the bytes run past the end.
  template <class T> int Get(T* pValue, int pos) const {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!pValue || !Fits(pos, static_cast<std::int64_t>(sizeof(T)))) {
      return -1;
    }
    std::memcpy(pValue, mBytes.Get() + pos, sizeof(T));
    return pos + static_cast<int>(sizeof(T));
  }

  // 32-bit length, then the bytes without terminator.
  int PutString(const char* text);
  // Reads a length-prefixed string. Returns -1 when the length cannot be
  // read or is negative. Otherwise returns the end of the string data, also
  // when that lies beyond the chunk (the string is then left unchanged, and
  // the caller's next read fails); -1 when that end is beyond any position.
  int GetString(Core_String* pStr, int pos) const;

  int PutBool(bool flag);
  int GetBool(bool* pFlag, int pos) const; // any non-zero byte reads as true

  int Append(const ByteChunk* pOther); // the other chunk's bytes, unprefixed
  int PutBytes(const void* data, int size);

  void Clear() { mBytes.Resize(0); }
  int Size() const { return mBytes.GetSize(); }
  // Returns the new size (the old one when growth failed).
  int Resize(int n);
  std::uint8_t* Data() { return mBytes.Get(); }
  const std::uint8_t* Data() const { return mBytes.Get(); }

  bool IsEqual(const ByteChunk& other) const;

private:
  bool Fits(std::int64_t pos, std::int64_t width) const {
    return pos >= 0 && width >= 0 && pos + width <= Size();
  }

  Core_TypedBuf<std::uint8_t> mBytes;
};
