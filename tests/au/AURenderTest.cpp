// Rendering: input reused for a repeated sample time, whether it comes from
// a callback or a connected unit; output memory handed out when the host
// gives none.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Counts only the pre-render calls, so each render of the notified unit adds one, not two.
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
  // Pulls() counts the calls to this helper's input callback, and Out(c) gives channel c of the
  // last render.
  TestRender render(unit.get(), 2);
  ASSERT_EQ(render.RenderAt(100.0, 64), noErr);
  // At the same sample time the unit must attach the input it already holds rather than call the
  // callback again.
  ASSERT_EQ(render.RenderAt(100.0, 64), noErr);
  EXPECT_EQ(render.Pulls(), 1);
  EXPECT_EQ(render.Out(1)[5], TestInput(100.0, 5, 1)) << "the first pull's input, attached again";
  // A new sample time pulls fresh input, and the output then follows the new time.
  ASSERT_EQ(render.RenderAt(164.0, 64), noErr);
  EXPECT_EQ(render.Pulls(), 2);
  EXPECT_EQ(render.Out(0)[0], TestInput(164.0, 0, 0));
}

TEST(AURender, ARepeatedSampleTimeDoesNotRenderTheUpstreamUnitAgain) {
  TestUnit upstream, unit;
  TestRender feed(upstream.get(), 2);
  // The notification on the upstream unit counts its renders, because this unit's own callback no
  // longer runs once it is connected.
  ASSERT_EQ(AudioUnitAddRenderNotify(upstream.get(), CountRenders, nullptr), noErr);
  TestRender render(unit.get(), 2); // its callback is replaced by the connection
  const AudioUnitConnection connection{upstream.get(), 0, 0};
  // Connects the upstream unit's output bus 0 to this unit's input bus 0.
  ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, connection), noErr);
  // Reset after the setup so that only the renders below are counted.
  gUpstreamRenders = 0;
  ASSERT_EQ(render.RenderAt(0.0, 128), noErr);
  ASSERT_EQ(render.RenderAt(0.0, 128), noErr);
  // Two renders at time 0 give one upstream render, since the unit reuses the input it pulled.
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
  // The fields are mNumberChannels, mDataByteSize and mData; a null mData with zero size asks the
  // unit to supply the memory.
  list->mBuffers[0] = {1, 0, nullptr};
  list->mBuffers[1] = {1, 0, nullptr};
  AudioTimeStamp time{};
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  ASSERT_EQ(AudioUnitRender(unit.get(), &flags, &time, 0, 100, list), noErr);
  const auto* left = static_cast<const float*>(list->mBuffers[0].mData);
  const auto* right = static_cast<const float*>(list->mBuffers[1].mData);
  ASSERT_NE(left, nullptr);
  // The two slices lie back to back: the right one begins 100 floats after the left one begins.
  EXPECT_EQ(right - left, 100);
  // 100 frames times 4 bytes per float gives 400.
  EXPECT_EQ(list->mBuffers[1].mDataByteSize, 400u);
}

// A host that renders before Initialize (or after Uninitialize) is told so,
// and nothing is pulled, processed or changed: once initialised, the unit
// renders what a fresh one does.
TEST(AURender, ARenderWhileUninitializedIsRefusedAndTouchesNothing) {
  TestUnit unit, fresh;
  // The false argument leaves this unit uninitialised, while reference is ready to render at once.
  TestRender early(unit.get(), 2, false);
  TestRender reference(fresh.get(), 2);
  // A small and a large frame count are both refused, so the refusal does not depend on the size.
  for (UInt32 frames : {64u, 512u}) {
    EXPECT_EQ(early.RenderAt(0.0, frames), kAudioUnitErr_Uninitialized) << frames << " frames";
  }
  EXPECT_EQ(early.Pulls(), 0);
  ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
  // Renders both units over the same times in 512-frame steps; a byte mismatch in any channel
  // fails.
  auto expectSameRenders = [&](double from, double to) {
    for (double t = from; t < to; t += 512.0) {
      ASSERT_EQ(early.RenderAt(t, 512), noErr);
      ASSERT_EQ(reference.RenderAt(t, 512), noErr);
      for (UInt32 c = 0; c < 2; ++c) {
        // The last sample must be finite, so two runs that both produced NaN would not pass.
        ASSERT_TRUE(std::isfinite(early.Out(c)[511]));
        ASSERT_EQ(std::memcmp(early.Out(c), reference.Out(c), 512 * sizeof(float)), 0)
            << "channel " << c << " at " << t;
      }
    }
  };
  expectSameRenders(0.0, 4096.0);

  ASSERT_EQ(AudioUnitUninitialize(unit.get()), noErr);
  EXPECT_EQ(early.RenderAt(4096.0, 512), kAudioUnitErr_Uninitialized);
  // After Uninitialize, Reset and Initialize, the unit's next renders must still match the
  // reference, which ran on without any of these.
  ASSERT_EQ(AudioUnitReset(unit.get(), kAudioUnitScope_Global, 0), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
  expectSameRenders(4096.0, 8192.0);
}

// The flags of a host's time stamp sit at byte 56, behind the word clock time
// and the SMPTE time.
TEST(AURender, AHostsTimeStampIsReadAsThePlatformLaysItOut) {
  TestUnit unit;
  TestRender render(unit.get(), 2);
  // Builds a stamp whose only set fields are the sample time at byte 0 and the valid flag at the
  // given offset, placed byte by byte.
  auto stamp = [](std::size_t flagsAt) {
    unsigned char bytes[64] = {};
    const Float64 sampleTime = 256.0;
    const UInt32 valid = kAudioTimeStampSampleTimeValid;
    std::memcpy(bytes, &sampleTime, sizeof sampleTime);
    std::memcpy(bytes + flagsAt, &valid, sizeof valid);
    AudioTimeStamp time;
    // The 64-byte buffer covers the whole stamp, so no byte of it is left uninitialised.
    static_assert(sizeof time == sizeof bytes);
    std::memcpy(&time, bytes, sizeof time);
    return time;
  };
  float memory[2][64];
  CorvelMacAudioBufferListStorage<2> storage;
  storage.list()->mNumberBuffers = 2;
  storage.list()->mBuffers[0] = {1, sizeof memory[0], memory[0]};
  storage.list()->mBuffers[1] = {1, sizeof memory[1], memory[1]};
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp hosts = stamp(56);
  EXPECT_EQ(AudioUnitRender(unit.get(), &flags, &hosts, 0, 64, storage.list()), noErr);
  // With the flag at byte 24 the real flags field stays zero, so no sample time is marked valid
  // and the render is refused.
  const AudioTimeStamp wordClockOnly = stamp(24);
  EXPECT_EQ(AudioUnitRender(unit.get(), &flags, &wordClockOnly, 0, 64, storage.list()),
            kAudioUnitErr_InvalidPropertyValue);
}

// The test input with a NaN, an infinity and a minus infinity in it, or
// zeros in their places.
OSStatus PoisonedInput(void* zerosInstead, AudioUnitRenderActionFlags*, const AudioTimeStamp* time,
                       UInt32, UInt32 frames, AudioBufferList* data) {
  // Each bad value sits at an absolute frame and channel; frames 700, 900 and 1300 fall in the
  // third, fourth and sixth 256-frame blocks of the test's render loop.
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    double frame;
    UInt32 channel;
    float value;
  } bad[] = {{700, 0, std::numeric_limits<float>::quiet_NaN()}, {900, 1, inf}, {1300, 0, -inf}};
  for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
    auto* samples = static_cast<float*>(data->mBuffers[c].mData);
    for (UInt32 i = 0; i < frames; ++i) {
      // The sample time, truncated to an integer, indexes TestInput from time 0, so the signal
      // runs on without a break across blocks.
      samples[i] = TestInput(0.0, static_cast<UInt32>(time->mSampleTime) + i, c);
      for (const auto& b : bad) {
        // Matched on the absolute frame, so a bad value lands in whichever block contains it.
        if (b.channel == c && b.frame == time->mSampleTime + i) {
          // Any non-null refCon selects the zeros; the test passes &outputs only as a marker.
          samples[i] = zerosInstead ? 0.0f : b.value;
        }
      }
    }
  }
  return noErr;
}

// Through the unit, in mid/side and oversampled, a non-finite input sample is
// heard as silence and leaves the chain sound.
TEST(AURender, NonFiniteInputSamplesAreHeardAsSilence) {
  std::vector<float> outputs[2];
  // The first pass feeds the poisoned input and the second the zeroed one, and their outputs must
  // be equal.
  for (bool zeros : {false, true}) {
    TestUnit unit;
    ASSERT_EQ(AudioUnitSetParameter(unit.get(), 11, kAudioUnitScope_Global, 0, 1.0f, 0), noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit.get(), 12, kAudioUnitScope_Global, 0, 0.0f, 0), noErr);
    const AURenderCallbackStruct feed{PoisonedInput, zeros ? &outputs : nullptr};
    ASSERT_EQ(unit.Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, feed), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    float memory[2][256];
    CorvelMacAudioBufferListStorage<2> storage;
    for (double t = 0.0; t < 4096.0; t += 256.0) {
      // The list is set up again for every block so that each render starts from the test's own
      // memory.
      storage.list()->mNumberBuffers = 2;
      storage.list()->mBuffers[0] = {1, sizeof memory[0], memory[0]};
      storage.list()->mBuffers[1] = {1, sizeof memory[1], memory[1]};
      AudioTimeStamp time{};
      time.mSampleTime = t;
      time.mFlags = kAudioTimeStampSampleTimeValid;
      AudioUnitRenderActionFlags flags = 0;
      ASSERT_EQ(AudioUnitRender(unit.get(), &flags, &time, 0, 256, storage.list()), noErr);
      for (const auto& channel : memory) {
        // The bool indexes outputs as 0 or 1; each block appends the left 256 samples, then the
        // right.
        outputs[zeros].insert(outputs[zeros].end(), channel, channel + 256);
      }
    }
  }
  // Only the poisoned run is checked for finite samples; the equality below covers the other run.
  for (float x : outputs[0]) {
    ASSERT_TRUE(std::isfinite(x));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(AURender, RefusedRendersCallNoNotification) {
  TestUnit unit;
  TestRender render(unit.get(), 2);
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.get(), CountRenders, nullptr), noErr);
  gUpstreamRenders = 0;
  // A 1025-frame render is refused before either notification, pre or post, is called.
  EXPECT_EQ(render.RenderAt(0.0, 1025), kAudioUnitErr_InvalidPropertyValue)
      << "above the block size of 1024";
  EXPECT_EQ(gUpstreamRenders, 0);
  EXPECT_EQ(render.RenderAt(0.0, 1024), noErr);
  EXPECT_EQ(gUpstreamRenders, 1);
}

// A host's input callback or render notification that asks for another
// block size while the unit renders: the render's buffers live in the memory
// a new size would move, so the change is refused and the render completes.
struct Resizer {
  AudioUnit unit;
  UInt32 frames;
  OSStatus result = noErr;
  // Keeps the result for the test to check, since this is called from inside the unit's callbacks.
  void Resize() {
    result = AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                  kAudioUnitScope_Global, 0, &frames, sizeof frames);
  }
};

OSStatus ResizingInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                       UInt32 frames, AudioBufferList* data) {
  // The resize is tried first, and its refusal must not keep this callback from filling the input.
  static_cast<Resizer*>(refCon)->Resize();
  for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
    std::fill_n(static_cast<float*>(data->mBuffers[c].mData), frames, 0.25f);
  }
  return noErr;
}

OSStatus ResizingNotify(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                        UInt32, UInt32, AudioBufferList*) {
  // Only the pre-render call resizes, so the result reflects an attempt made during a render.
  if (*flags & kAudioUnitRenderAction_PreRender) {
    static_cast<Resizer*>(refCon)->Resize();
  }
  return noErr;
}

TEST(AURender, TheBlockSizeCannotChangeFromInsideARender) {
  TestUnit unit;
  TestRender render(unit.get(), 2);
  // 4096 would raise the block size above the 1024 frames that the render uses.
  Resizer grower{unit.get(), 4096};
  const AURenderCallbackStruct input{ResizingInput, &grower};
  ASSERT_EQ(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_SetRenderCallback,
                                 kAudioUnitScope_Input, 0, &input, sizeof input),
            noErr);
  EXPECT_EQ(render.RenderAt(0.0, 1024), noErr);
  EXPECT_EQ(grower.result, kAudioUnitErr_CannotDoInCurrentContext) << "from the input callback";

  Resizer shrinker{unit.get(), 16};
  ASSERT_EQ(AudioUnitAddRenderNotify(unit.get(), ResizingNotify, &shrinker), noErr);
  EXPECT_EQ(render.RenderAt(1024.0, 1024), noErr);
  EXPECT_EQ(shrinker.result, kAudioUnitErr_CannotDoInCurrentContext) << "from a notification";
  // The size is still 1024 after both refused attempts.
  UInt32 frames = 0;
  EXPECT_EQ(unit.Get(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, frames),
            noErr);
  EXPECT_EQ(frames, 1024u);
  ASSERT_EQ(AudioUnitRemoveRenderNotify(unit.get(), ResizingNotify, &shrinker), noErr);
  shrinker.Resize();
  EXPECT_EQ(shrinker.result, noErr) << "outside a render the size changes as before";
}

} // namespace
