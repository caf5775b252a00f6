// Arrays and dictionaries: what their callbacks do to the values they hold.
#include <gtest/gtest.h>

#include <string>

#include "CorvelMac/AUPlatform.h"

namespace {

// Returns a string the caller owns with a retain count of one, which the retain-count checks below
// count from.
CFStringRef makeString(const char* text) {
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// A reference-counted record that is no CF object, kept in an array through
// its own callbacks (as preset records are).
struct Record {
  int number;
  // Count the retain and release callbacks made on this record, so a test can see exactly when the
  // array took it and when it dropped it.
  int retains = 0;
  int releases = 0;
  // Starts at a value no allocator argument equals here, so finding the default allocator
  // afterwards proves the retain callback wrote it.
  CFAllocatorRef lastAllocator = reinterpret_cast<CFAllocatorRef>(1);
};

// Hands back the same pointer, so the array stores the record's own address and lookups return
// that address unchanged.
const void* retainRecord(CFAllocatorRef allocator, const void* value) {
  auto* record = static_cast<Record*>(const_cast<void*>(value));
  ++record->retains;
  record->lastAllocator = allocator;
  return value;
}
void releaseRecord(CFAllocatorRef, const void* value) {
  ++static_cast<Record*>(const_cast<void*>(value))->releases;
}
// Builds the text that CFCopyDescription shows for each element of the array.
CFStringRef describeRecord(const void* value) {
  return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("record %d"),
                                  static_cast<const Record*>(value)->number);
}
// Compares by number only, so a different Record with the same number counts as equal in searches.
Boolean recordsEqual(const void* a, const void* b) {
  return static_cast<const Record*>(a)->number == static_cast<const Record*>(b)->number;
}
// Fields in CFArrayCallBacks order: version, retain, release, copy description, equal.
const CFArrayCallBacks kRecordCallBacks = {0, retainRecord, releaseRecord, describeRecord,
                                           recordsEqual};

TEST(Collections, ArrayAppliesItsCallbacksToEveryValue) {
  Record first{1}, second{2}, third{3};
  CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 2, &kRecordCallBacks);
  ASSERT_NE(array, nullptr);
  CFArrayAppendValue(array, &first);
  CFArrayAppendValue(array, &second);
  CFArrayAppendValue(array, &third); // the capacity is only a hint
  ASSERT_EQ(CFArrayGetCount(array), 3);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &second);
  // Index 3 equals the count, one past the last element; the expected answer is null.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 3), nullptr);
  EXPECT_EQ(first.retains, 1);
  EXPECT_EQ(first.lastAllocator, kCFAllocatorDefault) << "retain receives the array's allocator";

  // A separate object that matches record 2 only by number, so finding it at index 1 shows the
  // search used the equal callback and not pointer identity.
  Record twoAgain{2};
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, CFArrayGetCount(array)), &twoAgain),
            1)
      << "searches use the equal callback";
  // The range covers index 0 alone, which holds record 1, so record 2 is not found.
  EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(0, 1), &twoAgain));

  CFStringRef description = CFCopyDescription(array);
  EXPECT_STREQ(CFStringGetCStringPtr(description, kCFStringEncodingUTF8),
               "(record 1, record 2, record 3)");
  CFRelease(description);

  // Replacing index 0 releases the record that was there and retains the new one.
  CFArraySetValueAtIndex(array, 0, &twoAgain);
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(twoAgain.retains, 1);
  CFArrayRemoveValueAtIndex(array, 1);
  EXPECT_EQ(second.releases, 1);

  // The array now holds twoAgain and third; third was retained once on append and is released once
  // here.
  CFRelease(array); // destruction releases what is left
  EXPECT_EQ(twoAgain.releases, 1);
  EXPECT_EQ(third.releases, 1);
  EXPECT_EQ(third.retains, 1);
}

TEST(Collections, ArrayOfCFTypesRetainsAndReleases) {
  CFStringRef value = makeString("kept");
  const void* values[] = {value, value};
  CFArrayRef array = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
  // One reference from makeString plus one retain per array slot: 1 + 2 = 3.
  EXPECT_EQ(CFGetRetainCount(value), 3);
  CFArrayRef plain = CFArrayCreate(nullptr, values, 2, nullptr);
  EXPECT_EQ(CFGetRetainCount(value), 3) << "no callbacks, no retaining";
  // The cast only satisfies the signature; the test checks that the immutable array ignores the
  // append.
  CFArrayAppendValue(const_cast<CFMutableArrayRef>(array), value);
  EXPECT_EQ(CFArrayGetCount(array), 2) << "an immutable array does not grow";
  CFRelease(plain);
  CFRelease(array);
  // Only the CF-type array retained, and releasing it drops its two retains: 3 - 2 = 1.
  EXPECT_EQ(CFGetRetainCount(value), 1);
  CFRelease(value);
}

class Dictionary : public ::testing::Test {
protected:
  void SetUp() override {
    // Key and value callbacks retain on insert and release on removal, which the tests observe
    // through retain counts.
    dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
    key = makeString("name");
    value = makeString("Warm");
  }
  void TearDown() override {
    // The dictionary goes first, dropping any entries it still holds while the fixture's own
    // references keep key and value alive.
    CFRelease(dict);
    CFRelease(key);
    CFRelease(value);
  }
  CFMutableDictionaryRef dict = nullptr;
  CFStringRef key = nullptr;
  CFStringRef value = nullptr;
};

TEST_F(Dictionary, RetainsOnInsertAndReleasesOnRemoval) {
  CFDictionarySetValue(dict, key, value);
  EXPECT_EQ(CFGetRetainCount(key), 2);
  EXPECT_EQ(CFGetRetainCount(value), 2);

  CFStringRef other = makeString("Bright");
  // A separate literal with the same content as key, used to show that lookups compare contents.
  CFDictionaryAddValue(dict, CFSTR("name"), other);
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("name")), value) << "add leaves a present key alone";
  CFDictionarySetValue(dict, CFSTR("name"), other);
  EXPECT_EQ(CFDictionaryGetValue(dict, key), other) << "keys match by content";
  EXPECT_EQ(CFGetRetainCount(value), 1) << "the replaced value was released";
  EXPECT_EQ(CFGetRetainCount(other), 2);
  EXPECT_EQ(CFGetRetainCount(key), 2) << "the first key object stays";

  CFDictionaryRemoveValue(dict, key);
  EXPECT_EQ(CFDictionaryGetCount(dict), 0);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(other), 1);

  // Reinserting and then destroying the dictionary shows that destruction releases entries; the
  // empty replacement without callbacks gives TearDown something to release.
  CFDictionarySetValue(dict, key, other);
  CFRelease(dict); // destruction releases every entry
  dict = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(other), 1);
  CFRelease(other);
}

TEST_F(Dictionary, CopiesAreIndependentAndShareValues) {
  CFDictionarySetValue(dict, key, value);
  CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, dict);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(CFEqual(copy, dict));
  EXPECT_EQ(CFDictionaryGetValue(copy, key), value);
  // One reference each for the fixture, the original and the copy.
  EXPECT_EQ(CFGetRetainCount(value), 3) << "the copy retains what it shares";

  // Adding value in the copy raises its count to 4, and removing key from the copy brings it back
  // to 3.
  CFDictionarySetValue(copy, CFSTR("data"), value);
  CFDictionaryRemoveValue(copy, key);
  EXPECT_EQ(CFDictionaryGetCount(dict), 1);
  EXPECT_EQ(CFDictionaryGetValue(dict, key), value) << "the original is untouched";
  EXPECT_FALSE(CFEqual(copy, dict));

  CFDictionaryRef frozen = CFDictionaryCreateCopy(nullptr, dict);
  CFDictionaryRemoveValue(const_cast<CFMutableDictionaryRef>(frozen), key);
  EXPECT_EQ(CFDictionaryGetCount(frozen), 1) << "an immutable copy does not change";
  CFRelease(frozen);
  CFRelease(copy);
  // The frozen copy's retain went with it, and the copy held value only under "data": 4 - 1 - 1 =
  // 2, for the fixture and the original.
  EXPECT_EQ(CFGetRetainCount(value), 2);
}

TEST_F(Dictionary, KeysAndValuesComeInInsertionOrder) {
  CFDictionarySetValue(dict, CFSTR("version"), value);
  // key is stored here as a value, so values[1] can be compared by address.
  CFDictionarySetValue(dict, CFSTR("type"), key);
  const void* keys[2] = {};
  const void* values[2] = {};
  // Both arrays need room for every entry; the two entries fit the two slots.
  CFDictionaryGetKeysAndValues(dict, keys, values);
  EXPECT_TRUE(CFEqual(keys[0], CFSTR("version")));
  EXPECT_EQ(values[1], key);
  const void* found = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict, CFSTR("type"), &found));
  EXPECT_EQ(found, key);
  EXPECT_FALSE(CFDictionaryContainsKey(dict, CFSTR("data")));
}

} // namespace
