// Rendering: input reused for a repeated sample time, whether it comes from
// a callback or a connected unit; output memory handed out when the host
// gives none.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

namespace {

int gUpstreamRenders = 0;
OSStatus CountRenders(void*, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                      UInt32, AudioBufferList*) {
  if (*flags & kAudioUnitRenderAction_PreRender) {
    ++gUpstreamRenders;
  }
  return noErr;
}

TEST(AURender, ARepeatedSampleTimeReusesTheCallbacksInput) {
  TestUnit unit;
  UInt32 bypass = 1; // the output is then the input the unit holds
  ASSERT_EQ(unit.Set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, bypass), noErr);
  TestRender render(unit.get(), 2);
  ASSERT_EQ(render.RenderAt(100.0, 64), noErr);
  ASSERT_EQ(render.RenderAt(100.0, 64), noErr);
  EXPECT_EQ(render.Pulls(), 1);
  EXPECT_EQ(render.Out(1)[5], TestInput(100.0, 5, 1)) << "the first pull's input, attached again";
  ASSERT_EQ(render.RenderAt(164.0, 64), noErr);
  EXPECT_EQ(render.Pulls(), 2);
  EXPECT_EQ(render.Out(0)[0], TestInput(164.0, 0, 0));
}

TEST(AURender, ARepeatedSampleTimeDoesNotRenderTheUpstreamUnitAgain) {
  TestUnit upstream, unit;
  TestRender feed(upstream.get(), 2);
  ASSERT_EQ(AudioUnitAddRenderNotify(upstream.get(), CountRenders, nullptr), noErr);
  TestRender render(unit.get(), 2); // its callback is replaced by the connection
  const AudioUnitConnection connection{upstream.get(), 0, 0};
  ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, connection), noErr);
  gUpstreamRenders = 0;
  ASSERT_EQ(render.RenderAt(0.0, 128), noErr);
  ASSERT_EQ(render.RenderAt(0.0, 128), noErr);
  EXPECT_EQ(gUpstreamRenders, 1);
  ASSERT_EQ(render.RenderAt(128.0, 128), noErr);
  EXPECT_EQ(gUpstreamRenders, 2);
  EXPECT_EQ(render.Pulls(), 0);
}

TEST(AURender, NullOutputPointersGetSlicesOfTheUnitsMemory) {
  TestUnit unit;
  TestRender render(unit.get(), 2);
  CorvelMacAudioBufferListStorage<2> storage;
  AudioBufferList* list = storage.list();
  list->mNumberBuffers = 2;
  list->mBuffers[0] = {1, 0, nullptr};
  list->mBuffers[1] = {1, 0, nullptr};
  AudioTimeStamp time{};
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  ASSERT_EQ(AudioUnitRender(unit.get(), &flags, &time, 0, 100, list), noErr);
  const auto* left = static_cast<const float*>(list->mBuffers[0].mData);
  const auto* right = static_cast<const float*>(list->mBuffers[1].mData);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(right - left, 100);
  EXPECT_EQ(list->mBuffers[1].mDataByteSize, 400u);
}

TEST(AURender, RefusedRendersCallNoNotification) {
  TestUnit unit;
  TestRender render(unit.get(), 2);
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.get(), CountRenders, nullptr), noErr);
  gUpstreamRenders = 0;
  EXPECT_EQ(render.RenderAt(0.0, 1025), kAudioUnitErr_InvalidPropertyValue)
      << "above the block size of 1024";
  EXPECT_EQ(gUpstreamRenders, 0);
  EXPECT_EQ(render.RenderAt(0.0, 1024), noErr);
  EXPECT_EQ(gUpstreamRenders, 1);
}

} // namespace
