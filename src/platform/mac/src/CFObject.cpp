// Retain counting and the operations every object answers.
#include "CFObject.h"

#include <cstdint>
#include <limits>

namespace corvelmac {

namespace {
// This is the count reported for immortal objects, which release never frees.
constexpr CFIndex kImmortalCount = std::numeric_limits<CFIndex>::max();
}

void CFObject::retain() const {
  if (!mImmortal)
    mRefs.fetch_add(1, std::memory_order_relaxed);
}

void CFObject::release() const {
  if (mImmortal)
    return;
  // acq_rel so that the thread that frees sees every other thread's writes.
  if (mRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

CFIndex CFObject::retainCount() const {
  return mImmortal ? kImmortalCount : mRefs.load(std::memory_order_relaxed);
}

CFHashCode CFObject::hash() const {
  // The default hash is by address. Types whose equality compares contents override it, as data
  // and numbers do.
  return static_cast<CFHashCode>(reinterpret_cast<std::uintptr_t>(this));
}

std::string describeObject(CFTypeRef ref) {
  const CFObject* object = objectOf(ref);
  return object != nullptr ? object->describe() : std::string("(null)");
}

} // namespace corvelmac

using namespace corvelmac;

extern "C" {

CFTypeRef CFRetain(CFTypeRef object) {
  const CFObject* o = objectOf(object);
  if (o == nullptr)
    return nullptr;
  o->retain();
  return object;
}

void CFRelease(CFTypeRef object) {
  if (const CFObject* o = objectOf(object))
    o->release();
}

CFIndex CFGetRetainCount(CFTypeRef object) {
  const CFObject* o = objectOf(object);
  return o != nullptr ? o->retainCount() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef object) {
  const CFObject* o = objectOf(object);
  return o != nullptr ? o->typeID() : 0;
}

Boolean CFEqual(CFTypeRef object1, CFTypeRef object2) {
  // The same pointer is equal to itself, except that two nulls are not. A null against anything
  // else is false.
  if (object1 == object2)
    return object1 != nullptr;
  const CFObject* a = objectOf(object1);
  const CFObject* b = objectOf(object2);
  if (a == nullptr || b == nullptr)
    return false;
  return a->equals(*b);
}

CFHashCode CFHash(CFTypeRef object) {
  const CFObject* o = objectOf(object);
  return o != nullptr ? o->hash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef object) {
  if (objectOf(object) == nullptr)
    return nullptr;
  // Null for a null object. Otherwise the text comes from the object's own describe.
  return makeString(describeObject(object));
}

} // extern "C"
