// CFDictionary: key-value pairs in insertion order, keys compared with the
// key callbacks' equal and values kept through the value callbacks. The
// dictionaries this layer carries are small (saved state, bundle information),
// so a linear search serves.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CFObject.h"

namespace corvelmac {
namespace {

// Entries are kept as raw key/value pointers in insertion order. Every stored key and value has
// passed through the retain callback, and each is passed to the release callback exactly once, on
// removal or destruction. The allocator is held for the object's lifetime because every callback
// receives it.
class DictionaryObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kDictionaryType;

  // The callback structs are copied by value, so the caller's structs need not outlive the
  // dictionary. A null struct becomes a zeroed one, which means keys compare by pointer identity
  // and nothing is retained or released.
  DictionaryObject(CFAllocatorRef allocator, const CFDictionaryKeyCallBacks* keyCallBacks,
                   const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable)
      : CFObject(kType, false), mAllocator(static_cast<CFAllocatorRef>(CFRetain(allocator))),
        mKeyCallBacks(keyCallBacks != nullptr ? *keyCallBacks : CFDictionaryKeyCallBacks{}),
        mValueCallBacks(valueCallBacks != nullptr ? *valueCallBacks : CFDictionaryValueCallBacks{}),
        mMutable(isMutable) {}

  ~DictionaryObject() override {
    // Entries are removed before the allocator is released, because the release callbacks still
    // receive mAllocator.
    removeAll();
    CFRelease(mAllocator);
  }

  bool isMutable() const { return mMutable; }
  CFAllocatorRef allocator() const { return mAllocator; }
  const CFDictionaryKeyCallBacks& keyCallBacks() const { return mKeyCallBacks; }
  const CFDictionaryValueCallBacks& valueCallBacks() const { return mValueCallBacks; }
  const std::vector<std::pair<const void*, const void*>>& entries() const { return mEntries; }

  // Index of the key, or -1.
  CFIndex find(const void* key) const {
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
      // The search is linear, so each lookup, add or set costs O(n) calls to the key equality
      // callback.
      if (keysEqual(mEntries[i].first, key))
        return static_cast<CFIndex>(i);
    }
    return -1;
  }

  bool add(const void* key, const void* value) {
    try {
      // Room is reserved before the retain callbacks run. If the reservation fails, nothing has
      // been retained and nothing leaks, and emplace_back cannot throw afterwards.
      mEntries.reserve(mEntries.size() + 1);
    } catch (const std::exception&) {
      return false;
    }
    mEntries.emplace_back(retainKey(key), retainValue(value));
    return true;
  }
  // The stored key stays; only the value changes.
  void replace(CFIndex index, const void* value) {
    // The new value is retained before the old one is released. When a value replaces itself and
    // holds its last reference, releasing first could free it before the retain runs.
    const void* incoming = retainValue(value);
    const void* outgoing = mEntries[static_cast<std::size_t>(index)].second;
    mEntries[static_cast<std::size_t>(index)].second = incoming;
    releaseValue(outgoing);
  }
  void remove(CFIndex index) {
    // The pair is copied and erased before any release callback runs, so the vector no longer
    // points at values that may be freed.
    const auto outgoing = mEntries[static_cast<std::size_t>(index)];
    mEntries.erase(mEntries.begin() + index);
    releaseKey(outgoing.first);
    releaseValue(outgoing.second);
  }
  void removeAll() {
    std::vector<std::pair<const void*, const void*>> outgoing;
    // Swapping empties the dictionary before the callbacks run. The destructor relies on this, and
    // a callback that looks at the dictionary sees it empty.
    outgoing.swap(mEntries);
    for (const auto& entry : outgoing) {
      releaseKey(entry.first);
      releaseValue(entry.second);
    }
  }

  bool equals(const CFObject& other) const override {
    if (other.typeID() != kType)
      return false;
    const auto& that = static_cast<const DictionaryObject&>(other);
    if (that.mEntries.size() != mEntries.size())
      return false;
    for (const auto& entry : mEntries) {
      // Each key is looked up with the other dictionary's key equality, and values are compared
      // with this dictionary's value equality. Entry order does not matter, so {a=1, b=2} equals
      // {b=2, a=1}.
      const CFIndex index = that.find(entry.first);
      if (index < 0)
        return false;
      const void* theirs = that.mEntries[static_cast<std::size_t>(index)].second;
      const bool same = mValueCallBacks.equal != nullptr
                            ? mValueCallBacks.equal(entry.second, theirs) != 0
                            : entry.second == theirs;
      if (!same)
        return false;
    }
    return true;
  }
  // Only the count is hashed, which keeps equal dictionaries with different orders at equal
  // hashes. As a result, every dictionary of the same size collides.
  CFHashCode hash() const override { return static_cast<CFHashCode>(mEntries.size()); }
  std::string describe() const override {
    // For example, two entries are described as "{ a = 1; b = 2; }", and an empty dictionary as "{
    // }".
    std::string text = "{";
    for (const auto& entry : mEntries) {
      text.append(" ").append(describeWith(mKeyCallBacks.copyDescription, entry.first));
      text.append(" = ")
          .append(describeWith(mValueCallBacks.copyDescription, entry.second))
          .append(";");
    }
    return text + " }";
  }

private:
  bool keysEqual(const void* a, const void* b) const {
    return mKeyCallBacks.equal != nullptr ? mKeyCallBacks.equal(a, b) != 0 : a == b;
  }
  const void* retainKey(const void* key) const {
    return mKeyCallBacks.retain != nullptr ? mKeyCallBacks.retain(mAllocator, key) : key;
  }
  const void* retainValue(const void* value) const {
    return mValueCallBacks.retain != nullptr ? mValueCallBacks.retain(mAllocator, value) : value;
  }
  void releaseKey(const void* key) const {
    if (mKeyCallBacks.release != nullptr)
      mKeyCallBacks.release(mAllocator, key);
  }
  void releaseValue(const void* value) const {
    if (mValueCallBacks.release != nullptr)
      mValueCallBacks.release(mAllocator, value);
  }
  static std::string describeWith(CFDictionaryCopyDescriptionCallBack copyDescription,
                                  const void* item) {
    if (copyDescription == nullptr) {
      char text[32];
      // Without a description callback, the item is shown as its pointer value.
      std::snprintf(text, sizeof text, "<%p>", item);
      return text;
    }
    CFStringRef description = copyDescription(item);
    std::string text = stringText(description);
    // The callback's string is released here, once its text has been copied out.
    CFRelease(description);
    return text;
  }

  CFAllocatorRef mAllocator;
  CFDictionaryKeyCallBacks mKeyCallBacks;
  CFDictionaryValueCallBacks mValueCallBacks;
  bool mMutable;
  std::vector<std::pair<const void*, const void*>> mEntries;
};

DictionaryObject* mutableDictionary(CFMutableDictionaryRef ref) {
  // Returns null for immutable dictionaries, so every mutator below does nothing on them.
  DictionaryObject* dict = mutableObjectAs<DictionaryObject>(ref);
  return (dict != nullptr && dict->isMutable()) ? dict : nullptr;
}

const void* typeRetain(CFAllocatorRef, const void* value) {
  // Adapts CFRetain and CFRelease to the callback signature. The allocator is not used.
  return CFRetain(value);
}
void typeRelease(CFAllocatorRef, const void* value) {
  CFRelease(value);
}

// A new dictionary with the source's callbacks holding the source's entries.
DictionaryObject* copyOf(const DictionaryObject& source, bool isMutable) {
  // The copy takes the source's allocator and callbacks, not the ones passed to the public
  // function. Each entry is retained again through add, so source and copy share the same key and
  // value objects. Source keys are already distinct, which is why add is used without find.
  auto* copy = new (std::nothrow) DictionaryObject(source.allocator(), &source.keyCallBacks(),
                                                   &source.valueCallBacks(), isMutable);
  if (copy == nullptr)
    return nullptr;
  for (const auto& entry : source.entries()) {
    if (!copy->add(entry.first, entry.second)) {
      // Releasing the partial copy runs its destructor, which releases the entries added so far.
      copy->release();
      return nullptr;
    }
  }
  return copy;
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

// Keys and values are held by CFRetain and CFRelease and compared with CFEqual. Descriptions come
// from CFCopyDescription.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, typeRetain, typeRelease, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, typeRetain, typeRelease,
                                                                    CFCopyDescription, CFEqual};

CFTypeID CFDictionaryGetTypeID(void) {
  return kDictionaryType;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  // The arrays may be null only when numValues is 0. Each array must hold numValues pointers.
  if (numValues < 0 || (numValues != 0 && (keys == nullptr || values == nullptr)))
    return nullptr;
  auto* dict = new (std::nothrow) DictionaryObject(allocator, keyCallBacks, valueCallBacks, false);
  if (dict == nullptr)
    return nullptr;
  for (CFIndex i = 0; i < numValues; ++i) {
    const CFIndex existing = dict->find(keys[i]);
    if (existing >= 0) {
      // For example, keys {a, b, a} with values {1, 2, 3} give { a = 3; b = 2; } with count 2. The
      // key stored is the first a.
      dict->replace(existing, values[i]); // a repeated key keeps its last value
    } else if (!dict->add(keys[i], values[i])) {
      dict->release();
      return nullptr;
    }
  }
  return handleOf<CFDictionaryRef>(dict);
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  // A negative capacity gives null. Otherwise the vector grows as entries are added.
  if (capacity < 0)
    return nullptr;
  return handleOf<CFMutableDictionaryRef>(
      new (std::nothrow) DictionaryObject(allocator, keyCallBacks, valueCallBacks, true));
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
  const auto* source = objectAs<DictionaryObject>(theDict);
  // The allocator argument is ignored, and the copy reuses the source's allocator.
  return source != nullptr ? handleOf<CFDictionaryRef>(copyOf(*source, false)) : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
  const auto* source = objectAs<DictionaryObject>(theDict);
  if (source == nullptr || capacity < 0)
    return nullptr;
  return handleOf<CFMutableDictionaryRef>(copyOf(*source, true));
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const auto* dict = objectAs<DictionaryObject>(theDict);
  return dict != nullptr ? static_cast<CFIndex>(dict->entries().size()) : 0;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
  const auto* dict = objectAs<DictionaryObject>(theDict);
  if (dict == nullptr)
    return false;
  const CFIndex index = dict->find(key);
  if (index < 0)
    return false;
  if (value != nullptr)
    *value = dict->entries()[static_cast<std::size_t>(index)].second;
  return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  const void* value = nullptr;
  // A stored null value reads the same as an absent key. Use CFDictionaryGetValueIfPresent to tell
  // the two apart.
  return CFDictionaryGetValueIfPresent(theDict, key, &value) ? value : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  DictionaryObject* dict = mutableDictionary(theDict);
  // An existing key keeps its current value, so adding never overwrites.
  if (dict != nullptr && dict->find(key) < 0)
    dict->add(key, value);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  DictionaryObject* dict = mutableDictionary(theDict);
  if (dict == nullptr)
    return;
  const CFIndex index = dict->find(key);
  if (index >= 0) {
    // The key object first stored stays in place, and only its value is swapped.
    dict->replace(index, value);
  } else {
    dict->add(key, value);
  }
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  DictionaryObject* dict = mutableDictionary(theDict);
  if (dict == nullptr)
    return;
  const CFIndex index = dict->find(key);
  // An absent key is left absent, so replacing never adds.
  if (index >= 0)
    dict->replace(index, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  DictionaryObject* dict = mutableDictionary(theDict);
  if (dict == nullptr)
    return;
  const CFIndex index = dict->find(key);
  if (index >= 0)
    dict->remove(index);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  if (DictionaryObject* dict = mutableDictionary(theDict))
    dict->removeAll();
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  const auto* dict = objectAs<DictionaryObject>(theDict);
  if (dict == nullptr)
    return;
  // Each non-null array must hold at least CFDictionaryGetCount entries. Both arrays are filled in
  // insertion order, so keys[i] pairs with values[i].
  std::size_t i = 0;
  for (const auto& entry : dict->entries()) {
    if (keys != nullptr)
      keys[i] = entry.first;
    if (values != nullptr)
      values[i] = entry.second;
    ++i;
  }
}

} // extern "C"
