// Strings, numbers, data, reference counting and allocators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"

namespace {

// Returns a new string holding one reference, which the caller must release; the tests below
// expect null back for null text or malformed UTF-8.
CFStringRef makeString(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// Sizes the buffer from the largest UTF-8 size the string's UTF-16 length can need, plus one byte
// for the terminator, so an empty string still gets a one-byte buffer. A failed conversion returns
// the "<failed>" marker, which then shows up as a mismatched value in EXPECT_EQ.
std::string textOf(CFStringRef string) {
  std::vector<char> buffer(static_cast<std::size_t>(
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1));
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                          kCFStringEncodingUTF8)) {
    return "<failed>";
  }
  return buffer.data();
}

// A new string starts with one reference, and CFRetain hands back its argument. Null is accepted
// by each call and answers as nothing: count 0 and type ID 0.
TEST(CoreFoundation, RetainAndReleaseCountReferences) {
  CFStringRef string = makeString("count me");
  EXPECT_EQ(CFGetRetainCount(string), 1);
  EXPECT_EQ(CFRetain(string), string);
  EXPECT_EQ(CFGetRetainCount(string), 2);
  CFRelease(string);
  EXPECT_EQ(CFGetRetainCount(string), 1);
  CFRelease(string); // the last reference frees it (the sanitizer checks the rest)

  EXPECT_EQ(CFRetain(nullptr), nullptr);
  CFRelease(nullptr);
  EXPECT_EQ(CFGetRetainCount(nullptr), 0);
  EXPECT_EQ(CFGetTypeID(nullptr), 0u);
}

// Four threads each run 20000 retain/release pairs on one string. Any lost update to the count
// would leave it different from 1 after the joins, or free the string too early.
TEST(CoreFoundation, RetainCountsSurviveManyThreads) {
  CFStringRef string = makeString("shared");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The lambda captures only the pointer and holds no reference of its own beyond each paired
    // retain.
    threads.emplace_back([string] {
      for (int i = 0; i < 20000; ++i) {
        CFRetain(string);
        CFRelease(string);
      }
    });
  }
  // All threads are joined before the count is read, so every pair has finished.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(CFGetRetainCount(string), 1);
  CFRelease(string);
}

// The same literal yields the same pointer. Releasing a constant string, even more times than it
// was retained here, leaves its count unchanged and its text readable.
TEST(CoreFoundation, ConstantStringsAreSharedAndNeverFreed) {
  CFStringRef first = CFSTR("version");
  EXPECT_EQ(first, CFSTR("version"));
  // The count is recorded rather than compared with a fixed value, because the test only requires
  // that it does not change.
  const CFIndex count = CFGetRetainCount(first);
  CFRelease(first);
  CFRelease(first);
  EXPECT_EQ(CFGetRetainCount(first), count);
  EXPECT_EQ(textOf(first), "version");
}

// Each kind of object reports its own type ID. A zero-filled block that no create call produced
// gets 0, the same answer as a null handle.
TEST(CoreFoundation, TypeIdsTellObjectsApart) {
  CFStringRef string = makeString("x");
  const SInt32 one = 1;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
  CFDataRef data = CFDataCreate(nullptr, nullptr, 0);
  EXPECT_EQ(CFGetTypeID(string), CFStringGetTypeID());
  EXPECT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
  EXPECT_EQ(CFGetTypeID(data), CFDataGetTypeID());
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_NE(CFStringGetTypeID(), CFNumberGetTypeID());
  // A foreign pointer is no object.
  const UInt64 notAnObject[4] = {};
  EXPECT_EQ(CFGetTypeID(notAnObject), 0u);
  CFRelease(string);
  CFRelease(number);
  CFRelease(data);
}

// The expected length is in UTF-16 code units, which is what CFStringGetLength counts, not bytes
// or characters.
struct Utf8Case {
  const char* text;
  CFIndex utf16Length;
};

TEST(CoreFoundation, Utf8TextRoundTripsInFull) {
  // Worked counts: "Grüße" is 5 units but 7 bytes, because two of its letters take two bytes each.
  // The last case is 2 units for the four-byte character, 1 for the space and 4 for "clef", giving
  // 7.
  const Utf8Case cases[] = {
      {"", 0},
      {"Output Gain", 11},
      {"Grüße", 5},
      {"日本語のプリセット", 9},
      {"\xF0\x9D\x84\x9E clef", 7}, // a character outside the basic plane counts two units
  };
  for (const auto& c : cases) {
    // Labels any failure inside this iteration with the case's text.
    SCOPED_TRACE(c.text);
    CFStringRef string = makeString(c.text);
    // ASSERT ends the test here, because every call below would otherwise receive a null string.
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(CFStringGetLength(string), c.utf16Length);
    // The maximum size must cover at least the real byte count, or textOf's buffer would be too
    // small to convert into.
    EXPECT_GE(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8),
              static_cast<CFIndex>(std::strlen(c.text)));
    EXPECT_EQ(textOf(string), c.text);
    // Every case, the empty one included, expects a direct pointer here; a null answer fails
    // EXPECT_STREQ.
    EXPECT_STREQ(CFStringGetCStringPtr(string, kCFStringEncodingUTF8), c.text);

    CFStringRef copy = CFStringCreateCopy(nullptr, string);
    EXPECT_TRUE(CFEqual(copy, string));
    EXPECT_EQ(CFStringCompare(copy, string, 0), kCFCompareEqualTo);
    CFRelease(copy);
    CFRelease(string);
  }
}

// The 7 bytes plus a terminator fit 8 exactly. With 7 bytes there is no room for the terminator,
// so the call fails. A null buffer or a null string is refused.
TEST(CoreFoundation, CStringBufferMustHoldTheWholeText) {
  CFStringRef string = makeString("Grüße"); // 7 bytes
  char exact[8];
  EXPECT_TRUE(CFStringGetCString(string, exact, sizeof exact, kCFStringEncodingUTF8));
  EXPECT_STREQ(exact, "Grüße");
  // The buffer is prefilled with x's, so the empty result proves the failed call wrote a
  // terminator rather than leaving the buffer untouched.
  char small[7] = "xxxxxx";
  EXPECT_FALSE(CFStringGetCString(string, small, sizeof small, kCFStringEncodingUTF8));
  EXPECT_STREQ(small, "") << "a failed conversion leaves no cut-off text";
  EXPECT_FALSE(CFStringGetCString(string, nullptr, 10, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(nullptr, exact, sizeof exact, kCFStringEncodingUTF8));
  CFRelease(string);
}

// Each malformed sequence, and null text, yields no string at all, so there is nothing to release.
TEST(CoreFoundation, MalformedUtf8MakesNoString) {
  const char* malformed[] = {
      "\xC0\xAF",         // overlong
      "abc\x80",          // stray continuation byte
      "\xED\xA0\x80",     // surrogate
      "\xE6\x97",         // cut short
      "\xF4\x90\x80\x80", // beyond U+10FFFF
  };
  for (const char* text : malformed) {
    EXPECT_EQ(makeString(text), nullptr);
  }
  EXPECT_EQ(makeString(nullptr), nullptr);
}

// The string is four UTF-16 units: "a" at 0, the surrogate pair at 1 and 2, and "b" at 3. Range
// (1,2) takes the whole pair; (1,1) would split it; (2,5) would end at 7, past the length of 4.
TEST(CoreFoundation, SubstringsCountUtf16Units) {
  // The literal is split because "b" is a hex digit and would otherwise extend the preceding \x
  // escape.
  CFStringRef string = makeString("a\xF0\x9D\x84\x9E"
                                  "b");
  CFStringRef middle = CFStringCreateWithSubstring(nullptr, string, CFRangeMake(1, 2));
  EXPECT_EQ(textOf(middle), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(CFStringCreateWithSubstring(nullptr, string, CFRangeMake(1, 1)), nullptr)
      << "half a pair";
  EXPECT_EQ(CFStringCreateWithSubstring(nullptr, string, CFRangeMake(2, 5)), nullptr)
      << "beyond the end";
  CFRelease(middle);
  CFRelease(string);
}

// With options 0, "Bass" sorts before "Treble" because its first character comes first.
TEST(CoreFoundation, CompareOrdersByCodePoint) {
  CFStringRef a = makeString("Bass");
  CFStringRef b = makeString("Treble");
  EXPECT_EQ(CFStringCompare(a, b, 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(b, a, 0), kCFCompareGreaterThan);
  EXPECT_FALSE(CFEqual(a, b));
  CFRelease(a);
  CFRelease(b);
}

TEST(CoreFoundation, FormatTakesPrintfConversionsAndObjects) {
  CFStringRef name = makeString("Warm Tape");
  CFStringRef preset = CFStringCreateWithFormat(
      nullptr, nullptr, CFSTR("AUPreset:\npreset number = %d\npreset name = %@"), 3, name);
  EXPECT_EQ(textOf(preset), "AUPreset:\npreset number = 3\npreset name = Warm Tape");
  CFStringRef mixed =
      CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%5.2f|%s|%lld|%x|%%|%@|%*d"), 3.14159,
                               "grüß", 1LL << 40, 255u, static_cast<CFTypeRef>(nullptr), 4, 7);
  EXPECT_EQ(textOf(mixed), " 3.14|grüß|1099511627776|ff|%|(null)|   7");
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr), nullptr);
  CFRelease(mixed);
  CFRelease(preset);
  CFRelease(name);
}

// Each case gives the type a number is stored as, and the type it is read back as. The case also
// gives whether the read should report an exact conversion, and the value expected back. Examples:
// -2.5 read as SInt32 gives -2 and false; 2^40 read as SInt32 clamps to 2147483647 and gives
// false; NaN gives 0 and false.
TEST(CoreFoundation, NumbersConvertAndReportLoss) {
  struct Case {
    const char* what;
    CFNumberType madeAs;
    double made;
    CFNumberType askedAs;
    bool exact;
    double got;
  };
  // This value does not fit in 32 bits, but it is exact in both SInt64 and double.
  const double big = 1099511627776.0; // 2^40
  const Case cases[] = {
      {"int to int", kCFNumberSInt32Type, 7, kCFNumberSInt32Type, true, 7},
      {"int to double", kCFNumberSInt32Type, -7, kCFNumberFloat64Type, true, -7},
      {"fraction cut toward zero", kCFNumberFloat64Type, -2.5, kCFNumberSInt32Type, false, -2},
      {"integral double", kCFNumberFloat64Type, 12, kCFNumberSInt32Type, true, 12},
      {"too large clamps", kCFNumberSInt64Type, big, kCFNumberSInt32Type, false, 2147483647},
      {"64-bit keeps it", kCFNumberSInt64Type, big, kCFNumberSInt64Type, true, big},
      {"float widens exactly", kCFNumberFloat32Type, 0.1f, kCFNumberFloat64Type, true,
       static_cast<double>(0.1f)},
      {"double narrows with loss", kCFNumberFloat64Type, 0.1, kCFNumberFloat32Type, false,
       static_cast<double>(0.1f)},
      {"NaN has no integer", kCFNumberFloat64Type, std::nan(""), kCFNumberSInt32Type, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFNumberRef number = nullptr;
    // CFNumberCreate reads the pointer as the C type that madeAs names, so each branch first
    // stores the value in a variable of exactly that type.
    if (c.madeAs == kCFNumberSInt32Type) {
      const auto v = static_cast<SInt32>(c.made);
      number = CFNumberCreate(nullptr, c.madeAs, &v);
    } else if (c.madeAs == kCFNumberSInt64Type) {
      const auto v = static_cast<SInt64>(c.made);
      number = CFNumberCreate(nullptr, c.madeAs, &v);
    } else if (c.madeAs == kCFNumberFloat32Type) {
      const auto v = static_cast<Float32>(c.made);
      number = CFNumberCreate(nullptr, c.madeAs, &v);
    } else {
      number = CFNumberCreate(nullptr, c.madeAs, &c.made);
    }
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(CFNumberGetType(number), c.madeAs);
    // The result and every read buffer start at -1. A case expecting some other value, such as 0
    // for NaN, therefore proves that the call wrote to the buffer.
    double got = -1;
    bool exact = false;
    if (c.askedAs == kCFNumberSInt32Type) {
      SInt32 v = -1;
      exact = CFNumberGetValue(number, c.askedAs, &v);
      got = v;
    } else if (c.askedAs == kCFNumberSInt64Type) {
      SInt64 v = -1;
      exact = CFNumberGetValue(number, c.askedAs, &v);
      got = static_cast<double>(v);
    } else if (c.askedAs == kCFNumberFloat32Type) {
      Float32 v = -1;
      exact = CFNumberGetValue(number, c.askedAs, &v);
      got = v;
    } else {
      exact = CFNumberGetValue(number, c.askedAs, &got);
    }
    EXPECT_EQ(exact, c.exact);
    // The comparison is exact. The float cases expect the double that Float32 0.1 widens to, not
    // 0.1 itself.
    EXPECT_EQ(got, c.got);
    CFRelease(number);
  }
}

// An integer 7 and a double 7.0 compare equal and must hash alike, while CFNumberIsFloatType still
// follows the type each was stored as.
TEST(CoreFoundation, NumbersCompareByValueAcrossTypes) {
  const SInt32 seven = 7;
  const Float64 sevenReal = 7.0;
  CFNumberRef a = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
  CFNumberRef b = CFNumberCreate(nullptr, kCFNumberFloat64Type, &sevenReal);
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_EQ(CFHash(a), CFHash(b));
  EXPECT_FALSE(CFNumberIsFloatType(a));
  EXPECT_TRUE(CFNumberIsFloatType(b));
  CFRelease(a);
  CFRelease(b);
}

// A string passed as a number, or a null number, returns false and leaves the output at 99. A null
// value pointer, or the type code 999 that the test treats as invalid, creates nothing.
TEST(CoreFoundation, NumberCallsRefuseBadArguments) {
  CFStringRef string = makeString("7");
  SInt32 value = 99;
  EXPECT_FALSE(
      CFNumberGetValue(reinterpret_cast<CFNumberRef>(string), kCFNumberSInt32Type, &value));
  EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberSInt32Type, &value));
  EXPECT_EQ(value, 99);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, 999, &value), nullptr);
  CFRelease(string);
}

// Creating data copies the bytes, so later changing bytes[0] to 9 does not reach it. A read range
// (3,2) ends at 5, past the length of 4, and copies nothing; range (2,2) copies 3 and 4.
TEST(CoreFoundation, DataCopiesItsBytes) {
  UInt8 bytes[4] = {1, 2, 3, 4};
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  bytes[0] = 9;
  ASSERT_EQ(CFDataGetLength(data), 4);
  EXPECT_EQ(CFDataGetBytePtr(data)[0], 1);
  UInt8 out[2] = {7, 7};
  CFDataGetBytes(data, CFRangeMake(3, 2), out); // beyond the end: nothing
  EXPECT_EQ(out[0], 7);
  CFDataGetBytes(data, CFRangeMake(2, 2), out);
  EXPECT_EQ(out[1], 4);

  // The mutable copy gets 9 and 2, because bytes[0] was already changed. Setting the length to 4
  // then adds two zero bytes.
  CFMutableDataRef growing = CFDataCreateMutable(nullptr, 0);
  CFDataAppendBytes(growing, bytes, 2);
  CFDataSetLength(growing, 4);
  ASSERT_EQ(CFDataGetLength(growing), 4);
  EXPECT_EQ(CFDataGetBytePtr(growing)[0], 9);
  EXPECT_EQ(CFDataGetBytePtr(growing)[3], 0) << "new bytes are zero";
  // Appending through a cast to an immutable object is ignored.
  CFDataAppendBytes(const_cast<CFMutableDataRef>(data), bytes, 2);
  EXPECT_EQ(CFDataGetLength(data), 4) << "immutable data does not grow";
  // Null bytes are accepted only with length 0, as in the type-ID test; a nonzero length is
  // refused.
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
  CFRelease(growing);
  CFRelease(data);
}

// Counts the custom callbacks' calls; the callbacks reach it through the info pointer.
struct AllocatorLog {
  int allocations = 0;
  int deallocations = 0;
};

// Each allocate and deallocate on the custom allocator passes through the callbacks exactly once.
// The default allocator works without callbacks, and creating an allocator with null callbacks
// fails.
TEST(CoreFoundation, CustomAllocatorsSeeEveryBlock) {
  AllocatorLog log;
  CFAllocatorRef allocator = CorvelMacAllocatorCreate(
      [](CFIndex size, void* info) -> void* {
        ++static_cast<AllocatorLog*>(info)->allocations;
        return std::malloc(static_cast<std::size_t>(size));
      },
      [](void* ptr, void* info) {
        ++static_cast<AllocatorLog*>(info)->deallocations;
        std::free(ptr);
      },
      &log);
  void* block = CFAllocatorAllocate(allocator, 40, 0);
  ASSERT_NE(block, nullptr);
  CFAllocatorDeallocate(allocator, block);
  EXPECT_EQ(log.allocations, 1);
  EXPECT_EQ(log.deallocations, 1);
  EXPECT_EQ(CFAllocatorAllocate(allocator, 0, 0), nullptr);

  void* plain = CFAllocatorAllocate(kCFAllocatorDefault, 16, 0);
  EXPECT_NE(plain, nullptr);
  CFAllocatorDeallocate(kCFAllocatorDefault, plain);
  EXPECT_EQ(CorvelMacAllocatorCreate(nullptr, nullptr, nullptr), nullptr);
  CFRelease(allocator);
}

// A string handle is cast to an array, a dictionary and data, and a boolean is cast to a string.
// Each getter answers 0, null or false, and the setter stores nothing.
TEST(CoreFoundation, GettersAnswerEmptyForForeignHandles) {
  CFStringRef string = makeString("not a container");
  const auto asArray = reinterpret_cast<CFArrayRef>(string);
  const auto asDictionary = reinterpret_cast<CFDictionaryRef>(string);
  EXPECT_EQ(CFArrayGetCount(asArray), 0);
  EXPECT_EQ(CFArrayGetValueAtIndex(asArray, 0), nullptr);
  EXPECT_EQ(CFDictionaryGetCount(asDictionary), 0);
  EXPECT_EQ(CFDictionaryGetValue(asDictionary, string), nullptr);
  CFDictionarySetValue(
      reinterpret_cast<CFMutableDictionaryRef>(const_cast<CFMutableStringRef>(string)), string,
      string);
  // The count stays at 1, so neither the key nor the value was retained by a store.
  EXPECT_EQ(CFGetRetainCount(string), 1) << "nothing was stored";
  EXPECT_EQ(CFDataGetLength(reinterpret_cast<CFDataRef>(string)), 0);
  EXPECT_EQ(CFStringGetLength(reinterpret_cast<CFStringRef>(kCFBooleanTrue)), 0);
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(string)));
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  // Comparing with null is false rather than an error.
  EXPECT_FALSE(CFEqual(string, nullptr));
  CFRelease(string);
}

} // namespace
