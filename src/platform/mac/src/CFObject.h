// The object model under every CoreFoundation handle of this layer: a header
// with a magic word, a type id and an atomic retain count, and checked casts
// from handles back to objects.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

#include "CorvelMac/CoreFoundation.h"

namespace corvelmac {

enum ObjectType : CFTypeID {
  kAllocatorType = 1,
  kStringType,
  kNumberType,
  kBooleanType,
  kDataType,
  kArrayType,
  kDictionaryType,
  kURLType,
  kBundleType,
};

class CFObject;

// What a handle points at: a plain record that can be checked byte by byte
// before anything is taken for an object.
struct ObjectHeader {
  static constexpr UInt32 kMagic = 0x46436C76; // "vlCF"
  UInt32 magic;
  CFObject* object;
};

class CFObject {
public:
  CFObject(CFTypeID type, bool immortal) : mType(type), mImmortal(immortal) {}
  virtual ~CFObject() { mHeader.magic = 0; }
  CFObject(const CFObject&) = delete;
  CFObject& operator=(const CFObject&) = delete;

  const ObjectHeader* header() const { return &mHeader; }
  CFTypeID typeID() const { return mType; }

  void retain() const;
  // Drops one reference and destroys the object when it was the last.
  void release() const;
  CFIndex retainCount() const;

  virtual bool equals(const CFObject& other) const { return this == &other; }
  virtual CFHashCode hash() const;
  virtual std::string describe() const = 0;

private:
  ObjectHeader mHeader{ObjectHeader::kMagic, this};
  CFTypeID mType;
  bool mImmortal;
  mutable std::atomic<CFIndex> mRefs{1};
};

// The object behind a handle; null for null or anything that is not a live
// object of this layer.
inline const CFObject* objectOf(CFTypeRef ref) {
  if (ref == nullptr)
    return nullptr;
  // Read as bytes: the pointer may be anything a caller passed.
  UInt32 magic = 0;
  std::memcpy(&magic, ref, sizeof magic);
  if (magic != ObjectHeader::kMagic)
    return nullptr;
  const CFObject* object = nullptr;
  std::memcpy(&object, static_cast<const char*>(ref) + offsetof(ObjectHeader, object),
              sizeof object);
  return object;
}

// The object behind a handle when it has type T (T::kType); null otherwise.
template <class T> const T* objectAs(CFTypeRef ref) {
  const CFObject* object = objectOf(ref);
  return (object != nullptr && object->typeID() == T::kType) ? static_cast<const T*>(object)
                                                             : nullptr;
}
template <class T> T* mutableObjectAs(CFTypeRef ref) {
  return const_cast<T*>(objectAs<T>(ref));
}

// Handles are the address of the object's header seen through an opaque
// pointer type; null stays null.
template <class Ref> Ref handleOf(const CFObject* object) {
  return object != nullptr ? reinterpret_cast<Ref>(const_cast<ObjectHeader*>(object->header()))
                           : nullptr;
}

// Text of a CFString handle, or empty for anything else.
const std::string& stringText(CFStringRef string);
// A new CFString of text that is known to be valid UTF-8.
CFStringRef makeString(std::string text);
// CFCopyDescription's text.
std::string describeObject(CFTypeRef ref);

} // namespace corvelmac
