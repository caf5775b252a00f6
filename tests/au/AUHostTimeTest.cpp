// What the host reports through its callbacks reaches the plug-in's time
// queries; without callbacks the defaults hold.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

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
  HostCallbackInfo callbacks{nullptr, BeatAndTempo, nullptr, Transport};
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

} // namespace
