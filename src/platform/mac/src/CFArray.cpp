// CFArray: an ordered list of values handled through the array's callbacks.
#include <new>
#include <string>
#include <vector>

#include "CFObject.h"

namespace corvelmac {
namespace {

// Holds raw value pointers. The callbacks copied in at creation decide everything about retaining,
// releasing, comparing and describing a value. With null callbacks every callback field is null,
// so values are stored unretained and compared by identity.
class ArrayObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kArrayType;

  ArrayObject(CFAllocatorRef allocator, const CFArrayCallBacks* callBacks, bool isMutable)
      : CFObject(kType, false), mAllocator(static_cast<CFAllocatorRef>(CFRetain(allocator))),
        mCallBacks(callBacks != nullptr ? *callBacks : CFArrayCallBacks{}), mMutable(isMutable) {}

  // Values are released through the callbacks before the allocator they were given is released.
  ~ArrayObject() override {
    removeAll();
    CFRelease(mAllocator);
  }

  bool isMutable() const { return mMutable; }
  CFIndex count() const { return static_cast<CFIndex>(mValues.size()); }
  const void* at(CFIndex index) const { return mValues[static_cast<std::size_t>(index)]; }

  // Each mutator retains what goes in before anything comes out, so that
  // replacing a value by itself keeps it alive.
  bool append(const void* value) {
    // Space is reserved before the value is retained. An allocation failure then returns false
    // with no retain that nothing would balance, and push_back cannot throw.
    try {
      mValues.reserve(mValues.size() + 1);
    } catch (const std::exception&) {
      return false;
    }
    mValues.push_back(retainValue(value));
    return true;
  }
  void set(CFIndex index, const void* value) {
    const void* incoming = retainValue(value);
    const void* outgoing = mValues[static_cast<std::size_t>(index)];
    mValues[static_cast<std::size_t>(index)] = incoming;
    releaseValue(outgoing);
  }
  void remove(CFIndex index) {
    // The slot is erased before the release callback runs, so the array no longer holds the value
    // by the time that callback sees it.
    const void* outgoing = mValues[static_cast<std::size_t>(index)];
    mValues.erase(mValues.begin() + index);
    releaseValue(outgoing);
  }
  void removeAll() {
    // Swapping first leaves the array empty before any release callback runs. The destructor
    // empties the array this same way.
    std::vector<const void*> outgoing;
    outgoing.swap(mValues);
    for (const void* value : outgoing)
      releaseValue(value);
  }

  // The array's own equal callback decides, or pointer identity when it has none.
  bool valuesEqual(const void* a, const void* b) const {
    return mCallBacks.equal != nullptr ? mCallBacks.equal(a, b) != 0 : a == b;
  }

  // Only this array's equal callback is used, even when the other array was made with different
  // callbacks.
  bool equals(const CFObject& other) const override {
    if (other.typeID() != kType)
      return false;
    const auto& that = static_cast<const ArrayObject&>(other);
    if (that.mValues.size() != mValues.size())
      return false;
    for (std::size_t i = 0; i < mValues.size(); ++i) {
      if (!valuesEqual(mValues[i], that.mValues[i]))
        return false;
    }
    return true;
  }
  // The hash is the count alone. Equal arrays always have the same size, so they always hash
  // alike.
  CFHashCode hash() const override { return static_cast<CFHashCode>(mValues.size()); }
  std::string describe() const override {
    std::string text = "(";
    for (std::size_t i = 0; i < mValues.size(); ++i) {
      if (i != 0)
        text += ", ";
      text += describeValue(mValues[i]);
    }
    return text + ")";
  }

private:
  const void* retainValue(const void* value) const {
    return mCallBacks.retain != nullptr ? mCallBacks.retain(mAllocator, value) : value;
  }
  void releaseValue(const void* value) const {
    if (mCallBacks.release != nullptr)
      mCallBacks.release(mAllocator, value);
  }
  std::string describeValue(const void* value) const {
    // Without a description callback, a value is shown by its address.
    if (mCallBacks.copyDescription == nullptr) {
      char text[32];
      std::snprintf(text, sizeof text, "<%p>", value);
      return text;
    }
    CFStringRef description = mCallBacks.copyDescription(value);
    std::string text = stringText(description);
    CFRelease(description);
    return text;
  }

  CFAllocatorRef mAllocator;
  CFArrayCallBacks mCallBacks;
  bool mMutable;
  std::vector<const void*> mValues;
};

// Immutable arrays and non-arrays give null, so the mutating calls below do nothing on them.
ArrayObject* mutableArray(CFMutableArrayRef ref) {
  ArrayObject* array = mutableObjectAs<ArrayObject>(ref);
  return (array != nullptr && array->isMutable()) ? array : nullptr;
}

const void* typeRetain(CFAllocatorRef, const void* value) {
  return CFRetain(value);
}
void typeRelease(CFAllocatorRef, const void* value) {
  CFRelease(value);
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

// Callbacks for arrays of CF objects: version 0, CFRetain and CFRelease (the allocator argument is
// ignored), CFCopyDescription and CFEqual.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, typeRetain, typeRelease, CFCopyDescription,
                                                CFEqual};

CFTypeID CFArrayGetTypeID(void) {
  return kArrayType;
}

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  // A negative count, or a null values pointer with a nonzero count, gives null.
  if (numValues < 0 || (values == nullptr && numValues != 0))
    return nullptr;
  auto* array = new (std::nothrow) ArrayObject(allocator, callBacks, false);
  if (array == nullptr)
    return nullptr;
  for (CFIndex i = 0; i < numValues; ++i) {
    // If an append fails, releasing the partial array also releases, through its destructor, the
    // values appended so far.
    if (!array->append(values[i])) {
      array->release();
      return nullptr;
    }
  }
  return handleOf<CFArrayRef>(array);
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
  // capacity is only checked, never used to reserve space.
  if (capacity < 0)
    return nullptr;
  return handleOf<CFMutableArrayRef>(new (std::nothrow) ArrayObject(allocator, callBacks, true));
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  const auto* array = objectAs<ArrayObject>(theArray);
  return array != nullptr ? array->count() : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  const auto* array = objectAs<ArrayObject>(theArray);
  if (array == nullptr || idx < 0 || idx >= array->count())
    return nullptr;
  return array->at(idx);
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  if (ArrayObject* array = mutableArray(theArray))
    array->append(value);
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  ArrayObject* array = mutableArray(theArray);
  // An index equal to the count appends. With 3 values, index 3 adds a fourth, while index 4 or a
  // negative index is ignored.
  if (array == nullptr || idx < 0 || idx > array->count())
    return;
  if (idx == array->count()) {
    array->append(value);
  } else {
    array->set(idx, value);
  }
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  ArrayObject* array = mutableArray(theArray);
  if (array != nullptr && idx >= 0 && idx < array->count())
    array->remove(idx);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  if (ArrayObject* array = mutableArray(theArray))
    array->removeAll();
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const auto* array = objectAs<ArrayObject>(theArray);
  if (array == nullptr || range.location < 0 || range.length < 0)
    return -1;
  // The end is clamped without computing location + length, which could overflow. With 5 values
  // and range {2, 10}, 10 > 5 - 2, so end is 5 and indexes 2 to 4 are searched; with {1, 2}, end
  // is 3. A location past the count leaves nothing to search and gives -1.
  const CFIndex end = range.length > array->count() - range.location
                          ? array->count()
                          : range.location + range.length;
  for (CFIndex i = range.location; i < end; ++i) {
    if (array->valuesEqual(array->at(i), value))
      return i;
  }
  return -1;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) {
  // The range rules above apply here too, so a negative location or length gives false.
  return CFArrayGetFirstIndexOfValue(theArray, range, value) >= 0;
}

} // extern "C"
