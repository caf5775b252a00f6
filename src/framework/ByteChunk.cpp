/*
 * Appends values to the end of a growable byte buffer and reads them back from a caller-given
 * position, returning the position just past the data. Strings are stored as a 32-bit length
 * followed by the raw bytes, so PutString and GetString are built on Put/Get of an int32 and on
 * PutBytes.
 */
#include "ByteChunk.h"

#include <climits>

int ByteChunk::PutBytes(const void* data, int size) {
  if (!data || size <= 0) {
    return Size();
  }
  int oldSize = Size();
  // The overflow test comes before the resize so the sum cannot wrap. For example, oldSize 10 with
  // size INT_MAX - 5 is refused, and then nothing is appended and the old size comes back.
  if (size > INT_MAX - oldSize || !mBytes.Resize(oldSize + size)) {
    return oldSize;
  }
  std::memcpy(mBytes.Get() + oldSize, data, static_cast<size_t>(size));
  return Size();
}

int ByteChunk::PutString(const char* text) {
  if (!text) {
    text = "";
  }
  size_t n = std::strlen(text);
  // The length must leave room for the 4-byte prefix within the int size range.
  if (n > static_cast<size_t>(INT_MAX) - sizeof(std::int32_t)) {
    return Size();
  }
  std::int32_t len = static_cast<std::int32_t>(n);
  // The prefix goes in first. For an empty text PutBytes appends nothing, so "" is stored as the
  // 4-byte length 0 alone.
  Put(&len);
  return PutBytes(text, len);
}

int ByteChunk::GetString(Core_String* pStr, int pos) const {
  std::int32_t len = 0;
  int dataPos = Get(&len, pos);
  if (dataPos < 0 || len < 0) {
    return -1;
  }
  // The end is computed in 64 bits so dataPos + len cannot overflow an int; dataPos 4 with len 3
  // gives 7.
  std::int64_t end = static_cast<std::int64_t>(dataPos) + len;
  if (end > INT_MAX) {
    return -1;
  }
  if (end <= Size() && pStr) {
    if (len > 0) {
      pStr->Set(reinterpret_cast<const char*>(mBytes.Get() + dataPos), len);
    } else {
      pStr->Set("");
    }
  }
  return static_cast<int>(end);
}

int ByteChunk::PutBool(bool flag) {
  std::uint8_t byte = flag ? 1 : 0;
  return Put(&byte);
}

int ByteChunk::GetBool(bool* pFlag, int pos) const {
  std::uint8_t byte = 0;
  int next = Get(&byte, pos);
  if (next >= 0 && pFlag) {
    *pFlag = byte != 0;
  }
  return next;
}

int ByteChunk::Append(const ByteChunk* pOther) {
  if (!pOther || pOther == this) {
    // Appending a chunk to itself would read from memory being resized.
    if (pOther == this && Size() > 0) {
      ByteChunk copy;
      copy.PutBytes(Data(), Size());
      return PutBytes(copy.Data(), copy.Size());
    }
    return Size();
  }
  return PutBytes(pOther->Data(), pOther->Size());
}

int ByteChunk::Resize(int n) {
  mBytes.Resize(n);
  return Size();
}

bool ByteChunk::IsEqual(const ByteChunk& other) const {
  // Two empty chunks compare equal without their data being touched.
  return Size() == other.Size() && (Size() == 0 || std::memcmp(Data(), other.Data(), Size()) == 0);
}
