// CFString creation, conversion to UTF-8 and comparison, and the table of
// constant strings behind CFSTR.
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>

#include "CFStringObject.h"
#include "Utf8.h"

namespace corvelmac {

// Two strings are equal when the other object is also a string and their UTF-8 bytes match
// exactly, whichever creation path or immortality each has.
bool StringObject::equals(const CFObject& other) const {
  return other.typeID() == kType && static_cast<const StringObject&>(other).mText == mText;
}

// Hashes the same UTF-8 bytes that equals compares, so strings that are equal always hash alike.
CFHashCode StringObject::hash() const {
  return std::hash<std::string>{}(mText);
}

// The reference points into the string object, or at a function-local empty string for null and
// non-strings, so it stays valid only while that string object lives.
const std::string& stringText(CFStringRef string) {
  static const std::string kEmpty;
  const auto* object = objectAs<StringObject>(string);
  return object != nullptr ? object->text() : kEmpty;
}

// The UTF-16 length is computed once here so later length queries never rescan the text. The new
// object starts with one reference, owned by the caller; allocation failure gives null.
CFStringRef makeString(std::string text) {
  const std::size_t length = utf16LengthOfUtf8(text).value_or(0);
  try {
    return handleOf<CFStringRef>(new StringObject(std::move(text), length));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// Shared by the C-string and byte-buffer creators. Only the UTF-8 encoding is accepted, null bytes
// are allowed only with size 0 (giving an empty string), and bytes that fail the UTF-8 check give
// null.
CFStringRef createFromUtf8(const char* bytes, std::size_t size, CFStringEncoding encoding) {
  if (encoding != kCFStringEncodingUTF8 || (bytes == nullptr && size != 0))
    return nullptr;
  // The explicit size keeps embedded NUL bytes that come in through CFStringCreateWithBytes.
  const std::string_view text(bytes != nullptr ? bytes : "", size);
  const auto length = utf16LengthOfUtf8(text);
  if (!length)
    return nullptr;
  try {
    return handleOf<CFStringRef>(new StringObject(std::string(text), *length));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

CFTypeID CFStringGetTypeID(void) {
  return kStringType;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  // The allocator is ignored, and strlen ends the text at its first NUL.
  if (cStr == nullptr)
    return nullptr;
  return createFromUtf8(cStr, std::strlen(cStr), encoding);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding,
                                    Boolean /*isExternalRepresentation*/) {
  // A negative count is refused before the cast to size_t, where it would turn into a huge size.
  if (numBytes < 0)
    return nullptr;
  return createFromUtf8(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(numBytes),
                        encoding);
}

// The caller gets one more reference to the same object and releases it like any created string.
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
  // Strings never change, so a copy is the same object once more.
  return static_cast<CFStringRef>(
      CFRetain(objectAs<StringObject>(theString) != nullptr ? theString : nullptr));
}

// The range is in UTF-16 units, and the overflow check keeps location plus length within CFIndex.
// For example, "héllo" with range {1, 2} maps to byte offsets 1 and 4, because é takes two bytes,
// and gives "él" with length 2.
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
  const auto* object = objectAs<StringObject>(str);
  if (object == nullptr || range.location < 0 || range.length < 0 ||
      range.length > std::numeric_limits<CFIndex>::max() - range.location) {
    return nullptr;
  }
  const auto begin =
      byteOffsetOfUtf16Index(object->text(), static_cast<std::size_t>(range.location));
  const auto end = byteOffsetOfUtf16Index(object->text(),
                                          static_cast<std::size_t>(range.location + range.length));
  // Either end failing to map to a byte offset refuses the whole range.
  if (!begin || !end)
    return nullptr;
  try {
    return handleOf<CFStringRef>(new StringObject(object->text().substr(*begin, *end - *begin),
                                                  static_cast<std::size_t>(range.length)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The va_list variant does the work, and va_end must follow it so the list is released on every
  // path.
  CFStringRef result =
      CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
  va_end(arguments);
  return result;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list arguments) {
  const auto* object = objectAs<StringObject>(format);
  if (object == nullptr)
    return nullptr;
  try {
    std::string text = formatText(object->text(), arguments);
    // The check runs after formatting because %s and %c can insert bytes that are not UTF-8.
    const auto length = utf16LengthOfUtf8(text);
    if (!length)
      return nullptr; // a %s argument that was not UTF-8
    return handleOf<CFStringRef>(new StringObject(std::move(text), *length));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFIndex CFStringGetLength(CFStringRef theString) {
  const auto* object = objectAs<StringObject>(theString);
  // Measured in UTF-16 units, with 0 for null or a non-string.
  return object != nullptr ? static_cast<CFIndex>(object->utf16Length()) : 0;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  // A UTF-16 unit takes at most three bytes of UTF-8 (a pair of units, four).
  if (encoding != kCFStringEncodingUTF8 || length < 0 ||
      length > std::numeric_limits<CFIndex>::max() / 3)
    return -1;
  // Example: 4 units give 12 bytes. A surrogate pair is 2 units and 4 bytes, which stays under the
  // 6 allowed. Other encodings, or a product that would overflow, give -1.
  return length * 3;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  // Nothing is written when the buffer is null or has no room for even a terminator.
  if (buffer == nullptr || bufferSize <= 0)
    return false;
  const auto* object = objectAs<StringObject>(theString);
  // The text needs size+1 bytes, so "abc" needs a bufferSize of at least 4. On refusal the buffer
  // is left as an empty C string.
  if (object == nullptr || encoding != kCFStringEncodingUTF8 ||
      object->text().size() >= static_cast<std::size_t>(bufferSize)) {
    buffer[0] = '\0';
    return false;
  }
  // Copies size+1 bytes so that the NUL which c_str provides comes along.
  std::memcpy(buffer, object->text().c_str(), object->text().size() + 1);
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  const auto* object = objectAs<StringObject>(theString);
  if (object == nullptr || encoding != kCFStringEncodingUTF8)
    return nullptr;
  // The pointer is into the object's own storage and is valid only while the string lives.
  return object->text().c_str();
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags) {
  // Byte order of UTF-8 is code point order.
  const int order = stringText(theString1).compare(stringText(theString2));
  return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Interns constants: each distinct text gets one immortal object, so equal CFSTR texts give the
// same handle. std::less<> lets find take the string_view without building a std::string.
CFStringRef CorvelMacConstantString(const char* utf8) {
  if (utf8 == nullptr)
    return nullptr;
  // Never destroyed: constants outlive every static that might hold one.
  static auto* table = new std::map<std::string, const StringObject*, std::less<>>();
  static auto* tableMutex = new std::mutex();
  const std::string_view text(utf8);
  // The text is checked before the lock is taken; text that fails the check gives null and is
  // never stored.
  const auto length = utf16LengthOfUtf8(text);
  if (!length)
    return nullptr;
  std::lock_guard<std::mutex> lock(*tableMutex);
  try {
    auto found = table->find(text);
    if (found == table->end()) {
      found = table->emplace(std::string(text), new StringObject(std::string(text), *length, true))
                  .first;
    }
    // The handle is returned without an extra retain; the object is immortal.
    return handleOf<CFStringRef>(found->second);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // extern "C"
