// Reference-counted objects: strings, numbers, booleans, data, arrays,
// dictionaries, URLs and bundles, as the AudioUnit binding and its host use them
// for properties, saved state and bundle lookup.
//
// Contract common to every function here:
// - Create and Copy functions hand out a new reference (retain count 1, or one
//   more on a shared object); the caller releases it with CFRelease. Get
//   functions hand out a borrowed reference that stays valid while its owner
//   does.
// - Retain counts are atomic: any thread may retain and release any object.
//   Mutating one array, dictionary or data object from two threads at once is
//   the callers' race to avoid, as is reading one while another thread mutates it.
// - Bad input never crashes: a null or foreign object, or one of the wrong type,
//   makes a getter answer 0, false or null and makes a mutator do nothing.
//   CFRetain and CFRelease accept null and do nothing with it.
// - Every object is made with the default allocator whatever allocator is
//   passed; custom allocators serve CFAllocatorAllocate and CFAllocatorDeallocate.
// - Strings hold Unicode text and cross this interface as UTF-8, in full; their
//   length is counted in UTF-16 code units.
// - Nothing here takes a lock except bundle lookup and the constant-string table.
#pragma once

#include <cstdarg>

#include "CorvelMac/MacTypes.h"

using CFIndex = long;
using CFTypeID = unsigned long;
using CFHashCode = unsigned long;
using CFOptionFlags = unsigned long;
using CFTypeRef = const void*;
using CFPropertyListRef = CFTypeRef;

// Object handles. The structures are never defined for callers.
using CFAllocatorRef = const struct CorvelCFAllocator*;
using CFStringRef = const struct CorvelCFString*;
using CFMutableStringRef = struct CorvelCFString*;
using CFNumberRef = const struct CorvelCFNumber*;
using CFBooleanRef = const struct CorvelCFBoolean*;
using CFDataRef = const struct CorvelCFData*;
using CFMutableDataRef = struct CorvelCFData*;
using CFArrayRef = const struct CorvelCFArray*;
using CFMutableArrayRef = struct CorvelCFArray*;
using CFDictionaryRef = const struct CorvelCFDictionary*;
using CFMutableDictionaryRef = struct CorvelCFDictionary*;
using CFURLRef = const struct CorvelCFURL*;
using CFBundleRef = struct CorvelCFBundle*;

struct CFRange {
  CFIndex location;
  CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  return CFRange{location, length};
}

using CFComparisonResult = CFIndex;
enum : CFComparisonResult {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1,
};
using CFStringCompareFlags = CFOptionFlags;

// Only UTF-8 is carried; any other encoding makes a conversion fail.
using CFStringEncoding = UInt32;
enum : CFStringEncoding {
  kCFStringEncodingUTF8 = 1,
};

using CFNumberType = CFIndex;
enum : CFNumberType {
  kCFNumberSInt32Type = 1,
  kCFNumberSInt64Type = 2,
  kCFNumberFloat32Type = 3,
  kCFNumberFloat64Type = 4,
  kCFNumberIntType = 5,    // int
  kCFNumberDoubleType = 6, // double
};

using CFURLPathStyle = CFIndex;
enum : CFURLPathStyle {
  kCFURLPOSIXPathStyle = 0,
};

// Collection callbacks. A collection copies the callback record at creation and
// applies it to every value: retain when a value goes in (the collection keeps
// what retain returns), release when it leaves or the collection is destroyed,
// equal for searches and CFEqual, copyDescription for CFCopyDescription. A null
// record, or a null member, means no retaining and pointer identity.
using CFArrayRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFArrayReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);
using CFArrayCopyDescriptionCallBack = CFStringRef (*)(const void* value);
using CFArrayEqualCallBack = Boolean (*)(const void* value1, const void* value2);
struct CFArrayCallBacks {
  CFIndex version; // 0
  CFArrayRetainCallBack retain;
  CFArrayReleaseCallBack release;
  CFArrayCopyDescriptionCallBack copyDescription;
  CFArrayEqualCallBack equal;
};

using CFDictionaryRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFDictionaryReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);
using CFDictionaryCopyDescriptionCallBack = CFStringRef (*)(const void* value);
using CFDictionaryEqualCallBack = Boolean (*)(const void* value1, const void* value2);
using CFDictionaryHashCallBack = CFHashCode (*)(const void* value);
struct CFDictionaryKeyCallBacks {
  CFIndex version; // 0
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
};
struct CFDictionaryValueCallBacks {
  CFIndex version; // 0
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
};

// A string constant made at most once per text and never freed (CFRetain and
// CFRelease leave it alone), for literal keys and formats.
#define CFSTR(cStr) CorvelMacConstantString("" cStr "")

extern "C" {

// ---- Any object -------------------------------------------------------------
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
// Constants made with CFSTR and the two booleans report a very large count.
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object); // 0 for null or a foreign pointer
// Strings by content, numbers by value (an integer equals a float of the same
// value), data by bytes, arrays and dictionaries by their members through their
// equal callbacks, URLs by path; anything else by identity.
Boolean CFEqual(CFTypeRef object1, CFTypeRef object2);
CFHashCode CFHash(CFTypeRef object);
CFStringRef CFCopyDescription(CFTypeRef object);

// ---- Allocators ---------------------------------------------------------------
// kCFAllocatorDefault is null and stands for the C library's heap.
#define kCFAllocatorDefault (static_cast<CFAllocatorRef>(nullptr))
CFTypeID CFAllocatorGetTypeID(void);
CFAllocatorRef CFAllocatorGetDefault(void);
// Null on a failed allocation or a size <= 0.
void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr);

// ---- Strings ------------------------------------------------------------------
CFTypeID CFStringGetTypeID(void);
// Null for a null text or text that is not valid UTF-8.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
// printf conversions plus %@, which inserts CFCopyDescription of a CF object
// ("(null)" for null). formatOptions is not read.
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc,
                                                 CFDictionaryRef formatOptions, CFStringRef format,
                                                 va_list arguments);
CFIndex CFStringGetLength(CFStringRef theString); // UTF-16 code units
// Enough bytes for `length` UTF-16 units in the encoding, without the
// terminating NUL; -1 for an unsupported encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the whole text and a NUL. False, with an empty text in the buffer
// when it has room for one, when the buffer is too small or the encoding is
// not UTF-8; nothing is ever cut short silently.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The string's own NUL-terminated UTF-8 text, valid while the string lives.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
// Orders by Unicode code point; compareOptions is not read.
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions);
CFStringRef CorvelMacConstantString(const char* utf8); // behind CFSTR

// ---- Numbers and booleans -----------------------------------------------------
CFTypeID CFNumberGetTypeID(void);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts to the asked type. True when the conversion is exact; false when it
// loses information (fraction, range, precision), in which case the nearest
// value of the asked type (a fraction cut toward zero, a range clamped, NaN as
// 0) is still written. False with nothing written for a bad number or type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

CFTypeID CFBooleanGetTypeID(void);
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// ---- Data ---------------------------------------------------------------------
CFTypeID CFDataGetTypeID(void);
// Copies the bytes; a null pointer is accepted only with length 0.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFIndex CFDataGetLength(CFDataRef theData);
const UInt8* CFDataGetBytePtr(CFDataRef theData); // null when empty
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);
// Copies the range, which must lie inside the data; otherwise nothing.
void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
void CFDataSetLength(CFMutableDataRef theData, CFIndex length); // new bytes are zero

// ---- Arrays -------------------------------------------------------------------
extern const CFArrayCallBacks
    kCFTypeArrayCallBacks; // CFRetain, CFRelease, CFCopyDescription, CFEqual
CFTypeID CFArrayGetTypeID(void);
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
// The capacity is a hint; a mutable array grows as needed. Null when memory
// cannot be had.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef theArray);
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx); // null out of range
void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx,
                            const void* value); // idx <= count
void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);
void CFArrayRemoveAllValues(CFMutableArrayRef theArray);
// Searches the range (clamped to the array) with the array's equal callback; -1 when absent.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value);
Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value);

// ---- Dictionaries ---------------------------------------------------------------
// CFRetain and CFRelease on insert and removal, CFEqual and CFHash for keys.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
CFTypeID CFDictionaryGetTypeID(void);
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
// Copies share the keys and values, retained again through the same callbacks;
// changing a copy never changes the original.
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef theDict);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key); // null when absent
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value);
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key,
                          const void* value); // only when absent
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key,
                          const void* value); // add or replace
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key,
                              const void* value); // only when present
void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);
// Fills either array (may be null) in insertion order.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values);

// ---- File URLs ------------------------------------------------------------------
// Only file-system locations; a relative path is taken against the current
// directory when the URL is made.
CFTypeID CFURLGetTypeID(void);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
// The absolute path and a NUL; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);

// ---- Bundles --------------------------------------------------------------------
// A bundle is a directory laid out as Contents/Info.plist, Contents/MacOS/<the
// executable named by CFBundleExecutable>, Contents/Resources/. Bundles live in
// a process-wide registry (guarded by a mutex) for the life of the process, so
// the references that Get functions return never go stale.
CFTypeID CFBundleGetTypeID(void);
// Reads Contents/Info.plist (a directory without one gets an empty info
// dictionary) and enters the bundle in the registry; the same directory gives
// the same bundle again. Null when the URL is no directory or the property
// list is malformed.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The earliest registered bundle with that CFBundleIdentifier (the main bundle
// included); null when none.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
// The running program's bundle: the directory that holds its executable. Its
// identifier is the one a host gives with CorvelMacSetMainBundleIdentifier, or
// none.
CFBundleRef CFBundleGetMainBundle(void);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle); // null when there is no executable file
// Contents/Resources/[subDirName/]resourceName[.resourceType] when that file
// exists; null otherwise.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);
// Loads the executable into the process (once; it stays loaded).
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// Loads the executable when needed; null when it cannot be loaded or has no such symbol.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

} // extern "C"
