// The saved-state dictionary: a round trip through save and restore, and
// restores that must be refused without changing any parameter.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Reads the unit's saved state as a property list; the tests release the dictionary it returns.
// The checks are EXPECT, so a failed read is reported and the test goes on.
CFDictionaryRef Save(TestUnit& unit) {
  CFPropertyListRef state = nullptr;
  EXPECT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, state), noErr);
  EXPECT_EQ(CFGetTypeID(state), CFDictionaryGetTypeID());
  return static_cast<CFDictionaryRef>(state);
}

// Passes the address and size of the reference itself, so a null reference reaches the unit as a
// null dictionary.
OSStatus Restore(TestUnit& unit, CFPropertyListRef state) {
  return unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, state);
}

// Copies the saved parameter values out of the dictionary's data entry, giving an empty vector
// when CFData yields no byte pointer.
std::vector<UInt8> DataBytes(CFDictionaryRef state) {
  const auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, CFSTR("data")));
  const UInt8* bytes = CFDataGetBytePtr(data);
  return bytes ? std::vector<UInt8>(bytes, bytes + CFDataGetLength(data)) : std::vector<UInt8>();
}

// Parameter i is set to i % 2 + 1, so even indices hold 1 and odd ones hold 2; a restore that
// shifted or dropped values would not match.
TEST(AUState, RoundTripRestoresValuesAndSavesTheSameBytes) {
  TestUnit source;
  for (int i = 0; i < 13; ++i) {
    AudioUnitSetParameter(source.get(), static_cast<AudioUnitParameterID>(i),
                          kAudioUnitScope_Global, 0, static_cast<float>(i % 2 + 1), 0);
  }
  const CFDictionaryRef saved = Save(source);
  // 13 parameters at 8 bytes each make 104 bytes.
  ASSERT_EQ(DataBytes(saved).size(), 104u);
  double third = 0.0;
  // Offset 16 is 2 × 8, the double of parameter 2, which was set to 2 % 2 + 1 = 1.
  std::memcpy(&third, DataBytes(saved).data() + 16, sizeof third);
  EXPECT_EQ(third, 1.0) << "one little-endian double per parameter";

  TestUnit target;
  ASSERT_EQ(Restore(target, saved), noErr);
  EXPECT_EQ(target.Params(), source.Params());
  const CFDictionaryRef again = Save(target);
  // The second save must equal the first as a whole dictionary, not only in its values.
  EXPECT_TRUE(CFEqual(saved, again));
  EXPECT_EQ(DataBytes(again), DataBytes(saved));
  CFRelease(again);
  CFRelease(saved);
}

// Each spoils a good dictionary in one way; the restore must answer
// InvalidPropertyValue and leave every parameter as it was.
struct Spoiled {
  const char* what;
  // Changes one entry of a mutable copy of the good dictionary in place.
  std::function<void(CFMutableDictionaryRef)> spoil;
};

TEST(AUState, SpoiledDictionariesAreRefusedAndChangeNothing) {
  TestUnit donor;
  AudioUnitSetParameter(donor.get(), 0, kAudioUnitScope_Global, 0, 20.0f, 0);
  const CFDictionaryRef good = Save(donor);
  // Twenty bytes is fewer than the 104 a full state takes.
  const UInt8 twentyBytes[20] = {};
  const SInt32 otherSubtype = 0x41424344;
  // The saved values with parameter 3 damaged into a NaN or an infinity.
  const auto withValue3 = [&](double value) {
    std::vector<UInt8> bytes = DataBytes(good);
    // Byte offset 3 × 8 = 24 is the double of parameter 3.
    std::memcpy(bytes.data() + 3 * sizeof value, &value, sizeof value);
    // The damaged bytes are captured by value, so the returned spoiler stays valid after this call
    // returns.
    return [bytes](CFMutableDictionaryRef d) {
      CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
      CFDictionarySetValue(d, CFSTR("data"), data);
      CFRelease(data);
    };
  };
  const std::vector<Spoiled> cases = {
      // A short chunk used to set the parameters it held and report success.
      {"data shorter than the parameter state",
       [&](CFMutableDictionaryRef d) {
         CFDataRef data = CFDataCreate(nullptr, twentyBytes, sizeof twentyBytes);
         CFDictionarySetValue(d, CFSTR("data"), data);
         CFRelease(data);
       }},
      // A value that is not a number used to be skipped and the others restored.
      {"data with a NaN", withValue3(std::numeric_limits<double>::quiet_NaN())},
      {"data with an infinity", withValue3(std::numeric_limits<double>::infinity())},
      {"no data", [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("data")); }},
      {"data as a string",
       [](CFMutableDictionaryRef d) { CFDictionarySetValue(d, CFSTR("data"), CFSTR("x")); }},
      {"no name", [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("name")); }},
      {"version as a string",
       [](CFMutableDictionaryRef d) { CFDictionarySetValue(d, CFSTR("version"), CFSTR("3")); }},
      {"another subtype",
       [&](CFMutableDictionaryRef d) {
         CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &otherSubtype);
         CFDictionarySetValue(d, CFSTR("subtype"), n);
         CFRelease(n);
       }},
  };
  TestUnit unit;
  // Parameter 1 at 3 gives the target a state unlike the donor's, so a restore that applied even
  // one value would change Params().
  AudioUnitSetParameter(unit.get(), 1, kAudioUnitScope_Global, 0, 3.0f, 0);
  const std::vector<float> before = unit.Params();
  for (const Spoiled& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so each restore sees exactly one fault.
    CFMutableDictionaryRef spoiled = CFDictionaryCreateMutableCopy(nullptr, 0, good);
    c.spoil(spoiled);
    EXPECT_EQ(Restore(unit, spoiled), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit.Params(), before);
    CFRelease(spoiled);
  }
  EXPECT_EQ(Restore(unit, nullptr), kAudioUnitErr_InvalidPropertyValue);
  // Sets with an int, so only sizeof(int) bytes are handed over.
  EXPECT_EQ(unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0),
            kAudioUnitErr_InvalidPropertyValue)
      << "data too short for a dictionary reference";
  EXPECT_EQ(unit.Params(), before);
  CFRelease(good);
}

TEST(AUState, LongerDataIsAcceptedAndItsTailIgnored) {
  TestUnit donor;
  AudioUnitSetParameter(donor.get(), 5, kAudioUnitScope_Global, 0, 7.0f, 0);
  const CFDictionaryRef good = Save(donor);
  CFMutableDictionaryRef longer = CFDictionaryCreateMutableCopy(nullptr, 0, good);
  std::vector<UInt8> bytes = DataBytes(good);
  // 112 is 104 plus 8 bytes of 0xFF, one double's worth past the 13 parameters.
  bytes.resize(112, 0xFF);
  CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
  CFDictionarySetValue(longer, CFSTR("data"), data);
  TestUnit unit;
  EXPECT_EQ(Restore(unit, longer), noErr);
  EXPECT_EQ(unit.Params(), donor.Params());
  CFRelease(data);
  CFRelease(longer);
  CFRelease(good);
}

} // namespace
