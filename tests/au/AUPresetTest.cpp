// CFAUPreset records: reference counting, the allocator they return to, and
// the array callbacks the factory preset array uses.
#include "AUTestUnit.h"
#include "AUUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Counts the calls made to the custom allocator's callbacks, which receive it as their info
// pointer.
struct AllocatorLog {
  int allocations = 0;
  int deallocations = 0;
};

// Allocates with malloc so that CountingDeallocate can release with free; each call counts one
// allocation.
void* CountingAllocate(CFIndex size, void* info) {
  ++static_cast<AllocatorLog*>(info)->allocations;
  return std::malloc(static_cast<size_t>(size));
}

void CountingDeallocate(void* ptr, void* info) {
  ++static_cast<AllocatorLog*>(info)->deallocations;
  std::free(ptr);
}

TEST(CFAUPreset, GoesBackToItsAllocatorOnTheLastReleaseAndReleasesItsNameEachTime) {
  AllocatorLog log;
  // The allocator wraps the two callbacks and log, so log must outlive every block the allocator
  // hands out.
  CFAllocatorRef allocator = CorvelMacAllocatorCreate(CountingAllocate, CountingDeallocate, &log);
  CFStringRef name = CFStringCreateWithCString(nullptr, "Bright", kCFStringEncodingUTF8);
  // The name's retain count is taken before the preset exists, so the end of the test can check
  // that every retain by the preset was matched by a release.
  const CFIndex nameCount = CFGetRetainCount(name);

  CFAUPresetRef preset = CFAUPresetCreate(allocator, 3, name);
  ASSERT_NE(preset, nullptr);
  CFRelease(allocator); // the record keeps it alive
  EXPECT_EQ(log.allocations, 1);
  EXPECT_EQ(preset->auPreset.presetNumber, 3);
  EXPECT_STREQ(CFStringGetCStringPtr(preset->auPreset.presetName, kCFStringEncodingUTF8), "Bright");
  // Retain counts are followed on the name the record holds, which the test does not assume is
  // name itself.
  const CFStringRef copied = preset->auPreset.presetName;
  const CFIndex copiedCount = CFGetRetainCount(copied);

  // Retaining the record also retains its name once, so both counts rise together.
  EXPECT_EQ(CFAUPresetRetain(preset), preset);
  EXPECT_EQ(preset->retainCount, 2);
  EXPECT_EQ(CFGetRetainCount(copied), copiedCount + 1);

  CFAUPresetRelease(preset);
  EXPECT_EQ(log.deallocations, 0);
  EXPECT_EQ(CFGetRetainCount(copied), copiedCount);
  // The last release frees the record through the allocator it was created with, even though the
  // test gave up its own reference to that allocator earlier.
  CFAUPresetRelease(preset);
  EXPECT_EQ(log.deallocations, 1) << "the second release returns the record";
  EXPECT_EQ(CFGetRetainCount(name), nameCount) << "the name was released as often as retained";
  CFRelease(name);

  // Null is accepted by both calls: the release does nothing and the retain returns null.
  CFAUPresetRelease(nullptr);
  EXPECT_EQ(CFAUPresetRetain(nullptr), nullptr);
}

TEST(CFAUPreset, ArrayCallbacksRetainReleaseCompareAndDescribe) {
  // With these callbacks the array retains on append, releases when it is destroyed, compares
  // presets by number and name, and describes each element.
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 2, &kCFAUPresetArrayCallBacks);
  CFAUPresetRef a = CFAUPresetCreate(nullptr, 0, CFSTR("-"));
  CFAUPresetRef b = CFAUPresetCreate(nullptr, 0, CFSTR("-"));
  CFAUPresetRef c = CFAUPresetCreate(nullptr, 1, CFSTR("-"));
  CFArrayAppendValue(array, a);
  EXPECT_EQ(a->retainCount, 2) << "the array retains";
  // From here on only the array's reference keeps a alive.
  CFAUPresetRelease(a);
  EXPECT_TRUE(CFArrayContainsValue(array, CFRangeMake(0, 1), b)) << "equal number and name";
  EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(0, 1), c));
  CFStringRef description = CFCopyDescription(array);
  EXPECT_STREQ(CFStringGetCStringPtr(description, kCFStringEncodingUTF8),
               "(AUPreset:\npreset number = 0\npreset name = -)");
  CFRelease(description);
  CFRelease(array); // releases a for the last time
  CFAUPresetRelease(b);
  CFAUPresetRelease(c);

  CFArrayCallBacks filled{};
  // Init fills a caller's callbacks struct with the same procs that the constant holds.
  CFAUPresetArrayCallBacks_Init(&filled);
  EXPECT_EQ(filled.retain, kCFAUPresetArrayCallBacks.retain);
  EXPECT_EQ(filled.equal, kCFAUPresetArrayCallBacks.equal);
}

TEST(CFAUPreset, TheFactoryPresetArrayHoldsPresetZero) {
  TestUnit unit;
  CFArrayRef presets = nullptr;
  ASSERT_EQ(unit.Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, presets), noErr);
  ASSERT_EQ(CFArrayGetCount(presets), 1);
  const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, 0));
  EXPECT_EQ(preset->presetNumber, 0);
  EXPECT_STREQ(CFStringGetCStringPtr(preset->presetName, kCFStringEncodingUTF8), "-");
  // The array came from a property Get, so the caller owns it and releases it here.
  CFRelease(presets);
}

} // namespace
