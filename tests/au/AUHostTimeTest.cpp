// What the host reports through its callbacks reaches the plug-in's time
// queries; without callbacks the defaults hold.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

OSStatus BeatAndTempo(void*, Float64* beat, Float64* tempo) {
  *beat = 8.5;
  *tempo = 93.0;
  return noErr;
}

OSStatus Transport(void*, Boolean* playing, Boolean* changed, Float64* sample, Boolean* cycling,
                   Float64* start, Float64* end) {
  *playing = 1;
  *changed = 0;
  *sample = 4410.4;
  *cycling = 1;
  *start = 4.0;
  *end = 12.0;
  return noErr;
}

TEST(AUHostTime, DefaultsWithoutCallbacks) {
  TestUnit unit;
  EXPECT_EQ(unit.plug()->GetTempo(), 120.0);
  EXPECT_EQ(unit.plug()->GetSamplePos(), 0);
  ITimeInfo info;
  info.mPPQPos = -1.0;
  unit.plug()->GetTime(&info);
  EXPECT_EQ(info.mPPQPos, -1.0) << "fields the host does not report keep the caller's values";
}

TEST(AUHostTime, CallbacksSetThroughThePropertyAreAsked) {
  TestUnit unit;
  HostCallbackInfo callbacks{nullptr, BeatAndTempo, nullptr, Transport, nullptr};
  ASSERT_EQ(unit.Set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, callbacks), noErr);
  IPluginAU* plug = unit.plug();
  EXPECT_EQ(plug->GetTempo(), 93.0);
  EXPECT_EQ(plug->GetSamplePos(), 4410);
  ITimeInfo info;
  plug->GetTime(&info);
  EXPECT_EQ(info.mTempo, 93.0);
  EXPECT_EQ(info.mPPQPos, 8.5);
  EXPECT_EQ(info.mSamplePos, 4410.4);
  EXPECT_EQ(info.mCycleStart, 4.0);
  EXPECT_EQ(info.mCycleEnd, 12.0);
  EXPECT_TRUE(info.mTransportIsRunning);
  EXPECT_TRUE(info.mTransportLoopEnabled);
  int numerator = 7, denominator = 8;
  plug->GetTimeSig(&numerator, &denominator);
  EXPECT_EQ(numerator, 7) << "no musical-time proc: left alone";
  EXPECT_EQ(denominator, 8);
}

// Hosts build these records byte for byte as the platform lays them out.
TEST(AUHostTime, HostRecordsAreReadAsThePlatformLaysThemOut) {
  TestUnit unit;
  UInt32 size = 0;
  Boolean writable = 0;
  ASSERT_EQ(AudioUnitGetPropertyInfo(unit.get(), kAudioUnitProperty_HostCallbacks,
                                     kAudioUnitScope_Global, 0, &size, &writable),
            noErr);
  EXPECT_EQ(size, 40u) << "five procs";
  // A host of the four-member record hands over 32 bytes.
  const HostCallbackInfo callbacks{nullptr, BeatAndTempo, nullptr, Transport, nullptr};
  ASSERT_EQ(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_HostCallbacks,
                                 kAudioUnitScope_Global, 0, &callbacks, 32),
            noErr);
  EXPECT_EQ(unit.plug()->GetTempo(), 93.0);
  EXPECT_EQ(unit.plug()->GetSamplePos(), 4410);
  // A size that ends inside a proc: that proc is not taken (part of its
  // address would be called).
  ASSERT_EQ(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_HostCallbacks,
                                 kAudioUnitScope_Global, 0, &callbacks, 12),
            noErr);
  EXPECT_EQ(unit.plug()->GetTempo(), 93.0) << "the last tempo the host reported";
  EXPECT_EQ(unit.plug()->GetSamplePos(), 0);

  // Version 1.2.3 is the number 0x01230000, stored in the processor's order.
  AUHostVersionIdentifier identifier{};
  identifier.hostName = CFSTR("Some Host");
  const UInt32 version = 0x01230000;
  std::memcpy(&identifier.hostVersion, &version, sizeof version);
  ASSERT_EQ(unit.Set(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, identifier),
            noErr);
  EXPECT_EQ(unit.plug()->GetHostVersion(false), 0x00010203);
}

} // namespace
