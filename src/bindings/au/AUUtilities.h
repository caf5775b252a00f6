// CoreFoundation helpers of the AudioUnit binding: the saved-state
// dictionary's values, UTF-8 text in and out of CFStrings, and CFAUPreset,
// the reference-counted preset record of the factory preset array.
//
// Nothing here locks or throws. Every object handed out is new and belongs to
// the caller.
#pragma once

#include "ByteChunk.h"
#include "Core_String.h"
#include "CorvelMac/AUPlatform.h"

#include <cstddef>

// CFRelease, for references that may be null (which CFRelease itself need not take).
inline void CFReleaseIfAny(CFTypeRef object) {
  if (object) {
    CFRelease(object);
  }
}

// ---- Text ----

// A new CFString of UTF-8 text (null text counts as ""); null when the text
// is not UTF-8 or memory runs out.
CFStringRef MakeCFString(const char* text);
// The whole of a CFString as UTF-8. False, with out empty, for null, a
// non-string or memory that runs out.
bool GetCFStringUTF8(CFStringRef string, Core_String& out);

// ---- Saved-state dictionary values (keys are UTF-8 C strings) ----

void PutNumberInDict(CFMutableDictionaryRef dict, const char* key, const void* pNumber,
                     CFNumberType type);
void PutStrInDict(CFMutableDictionaryRef dict, const char* key, const char* text);
// A copy of all the chunk's bytes (an empty chunk gives empty data).
void PutDataInDict(CFMutableDictionaryRef dict, const char* key, const ByteChunk* pChunk);
// The key's string as UTF-8 into out (outSize bytes with the terminator).
// False, with "" written, when the key is absent, not a string, or its text
// does not fit.
bool GetStrFromDict(CFDictionaryRef dict, const char* key, char* out, std::size_t outSize);
// The key's data into the chunk (resized to it). False, chunk unchanged,
// when the key is absent, not data, or the chunk cannot grow.
bool GetDataFromDict(CFDictionaryRef dict, const char* key, ByteChunk* pChunk);
// The key's value when it is a CFNumber that converts to SInt32 exactly.
bool GetSInt32FromDict(CFDictionaryRef dict, const char* key, SInt32* pValue);

// ---- Factory preset records ----

// Starts with an AUPreset, so hosts read it as one. The record holds a
// reference to the allocator it came from and returns to.
struct CFAUPreset {
  AUPreset auPreset;
  UInt32 version; // reserved, 0
  CFAllocatorRef allocator;
  CFIndex retainCount;
};
using CFAUPresetRef = const CFAUPreset*;

// Retain count 1; name copied (may be null). Null when allocation fails.
CFAUPresetRef CFAUPresetCreate(CFAllocatorRef allocator, SInt32 presetNumber, CFStringRef name);
// Null gives null. Retains the name too.
CFAUPresetRef CFAUPresetRetain(const void* preset);
// Releases the name once; the last release returns the record to its
// allocator. Null and spent records are ignored.
void CFAUPresetRelease(const void* preset);
// "AUPreset:\npreset number = N\npreset name = NAME".
CFStringRef CFAUPresetCopyDescription(const void* preset);
// Equal numbers and equal names.
Boolean CFAUPresetEqual(const void* preset1, const void* preset2);

// The callbacks of the factory preset array (CFAUPreset values).
extern const CFArrayCallBacks kCFAUPresetArrayCallBacks;
void CFAUPresetArrayCallBacks_Init(CFArrayCallBacks* pCallBacks);
