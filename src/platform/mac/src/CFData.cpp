// CFData: a byte buffer, immutable or growable.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CFObject.h"

namespace corvelmac {
namespace {

class DataObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kDataType;

  DataObject(std::vector<UInt8> bytes, bool isMutable)
      : CFObject(kType, false), mBytes(std::move(bytes)), mMutable(isMutable) {}

  std::vector<UInt8>& bytes() { return mBytes; }
  const std::vector<UInt8>& bytes() const { return mBytes; }
  bool isMutable() const { return mMutable; }

  bool equals(const CFObject& other) const override {
    return other.typeID() == kType && static_cast<const DataObject&>(other).mBytes == mBytes;
  }
  CFHashCode hash() const override {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(mBytes.data()), mBytes.size()));
  }
  std::string describe() const override {
    return "<data, " + std::to_string(mBytes.size()) + " bytes>";
  }

private:
  std::vector<UInt8> mBytes;
  bool mMutable;
};

DataObject* mutableData(CFMutableDataRef ref) {
  DataObject* data = mutableObjectAs<DataObject>(ref);
  return (data != nullptr && data->isMutable()) ? data : nullptr;
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

CFTypeID CFDataGetTypeID(void) {
  return kDataType;
}

// The allocator argument is ignored. A null bytes pointer is accepted only with length 0, so
// (nullptr, 0) gives empty data, while (nullptr, 5) or any negative length gives null.
CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (bytes == nullptr && length != 0))
    return nullptr;
  try {
    // The caller's bytes are copied, so later changes to the caller's buffer do not reach this
    // object.
    std::vector<UInt8> copy(bytes, bytes + length);
    return handleOf<CFDataRef>(new DataObject(std::move(copy), false));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Capacity is only a reservation, and the data still starts at length 0. A capacity beyond what a
// vector can hold throws length_error, and that case also returns null.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
  if (capacity < 0)
    return nullptr;
  try {
    std::vector<UInt8> bytes;
    bytes.reserve(static_cast<std::size_t>(capacity));
    return handleOf<CFMutableDataRef>(new DataObject(std::move(bytes), true));
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

CFIndex CFDataGetLength(CFDataRef theData) {
  const auto* data = objectAs<DataObject>(theData);
  // A null result from objectAs reads as length 0, the same as empty data.
  return data != nullptr ? static_cast<CFIndex>(data->bytes().size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  const auto* data = objectAs<DataObject>(theData);
  // Empty data gives null even for a valid object, so callers should test the length rather than
  // the pointer.
  return (data != nullptr && !data->bytes().empty()) ? data->bytes().data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  DataObject* data = mutableData(theData);
  // Null is returned both for immutable data and for empty mutable data. A pointer returned here
  // may move after an append or a length change, because the vector can reallocate.
  return (data != nullptr && !data->bytes().empty()) ? data->bytes().data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  const auto* data = objectAs<DataObject>(theData);
  if (data == nullptr || buffer == nullptr || range.location < 0 || range.length < 0)
    return;
  const auto size = static_cast<CFIndex>(data->bytes().size());
  // Writing the test as size - location keeps location + length from overflowing. With 10 bytes,
  // location 8 and length 3, we get 3 > 2, so nothing is copied and the buffer is left untouched.
  if (range.location > size || range.length > size - range.location)
    return;
  if (range.length > 0)
    std::memcpy(buffer, data->bytes().data() + range.location,
                static_cast<std::size_t>(range.length));
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  DataObject* data = mutableData(theData);
  // A zero or negative length appends nothing.
  if (data == nullptr || bytes == nullptr || length <= 0)
    return;
  try {
    // Copied first: the bytes may lie inside this very data.
    const std::vector<UInt8> appended(bytes, bytes + length);
    data->bytes().insert(data->bytes().end(), appended.begin(), appended.end());
  } catch (const std::exception&) {
    // Out of memory: the data stays as it was.
  }
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  DataObject* data = mutableData(theData);
  if (data == nullptr || length < 0)
    return;
  try {
    // Growing fills the new bytes with zeros, and shrinking drops the tail. For example, a 4-byte
    // data set to length 6 gains two zero bytes at the end.
    data->bytes().resize(static_cast<std::size_t>(length), 0);
  } catch (const std::exception&) {
    // Out of memory: the data stays as it was.
  }
}

} // extern "C"
