/*
 * Moves UTF-8 text into and out of CFStrings, stores typed values in CFDictionaries under UTF-8
 * C-string keys and reads them back only after checking each value's CF type, and implements
 * CFAUPreset, a hand-counted preset record. A preset starts at count 1, holding a copy of its name
 * and a reference to its allocator. Every retain and release moves the record's count and the
 * name's CF count together, and the last release frees the record through that same allocator.
 * kCFAUPresetArrayCallBacks lets a CFArray own preset records through these functions.
 */
#include "AUUtilities.h"

#include <cstring>
#include <new>

// ---- Text ----

CFStringRef MakeCFString(const char* text) {
  return CFStringCreateWithCString(kCFAllocatorDefault, text ? text : "", kCFStringEncodingUTF8);
}

bool GetCFStringUTF8(CFStringRef string, Core_String& out) {
  // Cleared first, so every false return below leaves out empty.
  out.Clear();
  if (!string || CFGetTypeID(string) != CFStringGetTypeID()) {
    return false;
  }
  try {
    // Fast path only: CFStringGetCStringPtr may give null even for a valid string, and then the
    // text is copied into a buffer instead.
    if (const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8)) {
      out.Set(text);
      return true;
    }
    const CFIndex maxBytes =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
    // The bound must fit an int with room for the terminator added below, so a negative or huge
    // bound is refused rather than wrapped.
    if (maxBytes < 0 || maxBytes >= 0x7FFFFFFF) {
      return false;
    }
    Core_TypedBuf<char> buffer;
    if (!buffer.Resize(static_cast<int>(maxBytes) + 1) ||
        !CFStringGetCString(string, buffer.Get(), maxBytes + 1, kCFStringEncodingUTF8)) {
      return false;
    }
    out.Set(buffer.Get());
    return true;
  } catch (const std::bad_alloc&) {
    out.Clear();
    return false;
  }
}

// ---- Saved-state dictionary values ----

namespace {

// Sets value under a key made from text, then lets go of the value.
void SetAndRelease(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
  // The value is released even when the key or the value could not be made, so callers hand over a
  // freshly created object and keep no reference to it.
  CFStringRef keyString = MakeCFString(key);
  if (keyString && value) {
    CFDictionarySetValue(dict, keyString, value);
  }
  CFReleaseIfAny(keyString);
  CFReleaseIfAny(value);
}

CFTypeRef GetValue(CFDictionaryRef dict, const char* key, CFTypeID type) {
  CFStringRef keyString = MakeCFString(key);
  CFTypeRef value = keyString ? CFDictionaryGetValue(dict, keyString) : nullptr;
  CFReleaseIfAny(keyString);
  // The value is borrowed from the dictionary, not retained; a present value of another type reads
  // as absent.
  return (value && CFGetTypeID(value) == type) ? value : nullptr;
}

} // namespace

void PutNumberInDict(CFMutableDictionaryRef dict, const char* key, const void* pNumber,
                     CFNumberType type) {
  SetAndRelease(dict, key, CFNumberCreate(kCFAllocatorDefault, type, pNumber));
}

void PutStrInDict(CFMutableDictionaryRef dict, const char* key, const char* text) {
  SetAndRelease(dict, key, MakeCFString(text));
}

void PutDataInDict(CFMutableDictionaryRef dict, const char* key, const ByteChunk* pChunk) {
  SetAndRelease(dict, key, CFDataCreate(kCFAllocatorDefault, pChunk->Data(), pChunk->Size()));
}

bool GetStrFromDict(CFDictionaryRef dict, const char* key, char* out, std::size_t outSize) {
  if (!out || outSize == 0) {
    return false;
  }
  out[0] = '\0';
  const auto string = static_cast<CFStringRef>(GetValue(dict, key, CFStringGetTypeID()));
  Core_String text;
  // The text and its terminator must both fit: with outSize 8, text of up to 7 bytes is copied and
  // 8-byte text is refused.
  if (!string || !GetCFStringUTF8(string, text) ||
      static_cast<std::size_t>(text.GetLength()) >= outSize) {
    return false;
  }
  std::memcpy(out, text.Get(), static_cast<std::size_t>(text.GetLength()) + 1);
  return true;
}

bool GetDataFromDict(CFDictionaryRef dict, const char* key, ByteChunk* pChunk) {
  const auto data = static_cast<CFDataRef>(GetValue(dict, key, CFDataGetTypeID()));
  if (!data || !pChunk) {
    return false;
  }
  const CFIndex length = CFDataGetLength(data);
  if (length < 0 || length > 0x7FFFFFFF) {
    return false;
  }
  const int size = static_cast<int>(length);
  if (pChunk->Resize(size) != size) {
    return false;
  }
  // Empty data is accepted and only resizes the chunk to 0.
  if (size > 0) {
    std::memcpy(pChunk->Data(), CFDataGetBytePtr(data), static_cast<std::size_t>(size));
  }
  return true;
}

bool GetSInt32FromDict(CFDictionaryRef dict, const char* key, SInt32* pValue) {
  const auto number = static_cast<CFNumberRef>(GetValue(dict, key, CFNumberGetTypeID()));
  SInt32 value = 0;
  // CFNumberGetValue returns false when the number does not convert exactly, and the local is used
  // so that *pValue is left untouched on every failure.
  if (!number || !CFNumberGetValue(number, kCFNumberSInt32Type, &value)) {
    return false;
  }
  *pValue = value;
  return true;
}

// ---- Factory preset records ----

namespace {

CFAUPreset* Mutable(const void* preset) {
  return static_cast<CFAUPreset*>(const_cast<void*>(preset));
}

const void* ArrayRetain(CFAllocatorRef /*allocator*/, const void* preset) {
  return CFAUPresetRetain(preset);
}

void ArrayRelease(CFAllocatorRef /*allocator*/, const void* preset) {
  CFAUPresetRelease(preset);
}

} // namespace

CFAUPresetRef CFAUPresetCreate(CFAllocatorRef allocator, SInt32 presetNumber, CFStringRef name) {
  void* memory = CFAllocatorAllocate(allocator, sizeof(CFAUPreset), 0);
  if (!memory) {
    return nullptr;
  }
  // Placement new into the allocator's memory; CFAUPresetRelease calls the destructor explicitly
  // and returns the memory to that allocator.
  auto* preset = new (memory) CFAUPreset{};
  preset->auPreset.presetNumber = presetNumber;
  preset->auPreset.presetName = name ? CFStringCreateCopy(kCFAllocatorDefault, name) : nullptr;
  preset->version = 0;
  // Kept alive until the record is returned to it.
  preset->allocator = allocator ? static_cast<CFAllocatorRef>(CFRetain(allocator)) : nullptr;
  preset->retainCount = 1;
  return preset;
}

CFAUPresetRef CFAUPresetRetain(const void* preset) {
  if (!preset) {
    return nullptr;
  }
  CFAUPreset* record = Mutable(preset);
  // Each record retain also retains the name, so the name's CF count tracks the record's count and
  // each release below drops one of each.
  if (record->auPreset.presetName) {
    CFRetain(record->auPreset.presetName);
  }
  ++record->retainCount;
  return record;
}

void CFAUPresetRelease(const void* preset) {
  CFAUPreset* record = Mutable(preset);
  if (!record || record->retainCount <= 0) {
    return;
  }
  if (record->auPreset.presetName) {
    CFRelease(record->auPreset.presetName);
  }
  if (--record->retainCount == 0) {
    record->auPreset.presetName = nullptr;
    record->auPreset.presetNumber = 0;
    // The allocator is read before the destructor runs and released only after deallocation,
    // because CFAllocatorDeallocate still needs it.
    CFAllocatorRef allocator = record->allocator;
    record->~CFAUPreset();
    CFAllocatorDeallocate(allocator, record);
    if (allocator) {
      CFRelease(allocator);
    }
  }
}

CFStringRef CFAUPresetCopyDescription(const void* preset) {
  const auto* record = static_cast<CFAUPresetRef>(preset);
  if (!record) {
    return nullptr;
  }
  return CFStringCreateWithFormat(
      kCFAllocatorDefault, nullptr, CFSTR("AUPreset:\npreset number = %d\npreset name = %@"),
      static_cast<int>(record->auPreset.presetNumber), record->auPreset.presetName);
}

Boolean CFAUPresetEqual(const void* preset1, const void* preset2) {
  const auto* a = static_cast<CFAUPresetRef>(preset1);
  const auto* b = static_cast<CFAUPresetRef>(preset2);
  if (!a || !b) {
    // Two nulls compare equal; a null and a record do not.
    return a == b;
  }
  if (a->auPreset.presetNumber != b->auPreset.presetNumber) {
    return false;
  }
  CFStringRef nameA = a->auPreset.presetName;
  CFStringRef nameB = b->auPreset.presetName;
  if (!nameA || !nameB) {
    return nameA == nameB;
  }
  // Flags 0 make this an exact, case-sensitive comparison.
  return CFStringCompare(nameA, nameB, 0) == kCFCompareEqualTo;
}

// In order: version 0, retain, release, copy description, equal.
const CFArrayCallBacks kCFAUPresetArrayCallBacks = {0, ArrayRetain, ArrayRelease,
                                                    CFAUPresetCopyDescription, CFAUPresetEqual};

void CFAUPresetArrayCallBacks_Init(CFArrayCallBacks* pCallBacks) {
  if (pCallBacks) {
    *pCallBacks = kCFAUPresetArrayCallBacks;
  }
}
