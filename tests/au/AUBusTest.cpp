// Bus negotiation: stream formats on the input and output buses, the counts
// they leave, Initialize against the legal pairs, and the output channels a
// render connects.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

namespace {

constexpr AudioUnitScope kIn = kAudioUnitScope_Input;
constexpr AudioUnitScope kOut = kAudioUnitScope_Output;
constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;

// Formats set in order on a fresh unit, then Initialize.
struct Negotiation {
  const char* name;
  std::vector<std::pair<AudioUnitScope, UInt32>> formats;
  std::vector<OSStatus> results;
  int hostIn, hostOut; // counts afterwards (-1: not negotiated)
  OSStatus initialize;
};

TEST(AUBuses, NegotiationTable) {
  const std::vector<Negotiation> cases = {
      {"nothing negotiated", {}, {}, -1, -1, noErr},
      {"stereo", {{kIn, 2}, {kOut, 2}}, {noErr, noErr}, 2, 2, noErr},
      {"mono", {{kIn, 1}, {kOut, 1}}, {noErr, noErr}, 1, 1, noErr},
      {"mono in, stereo out: each legal alone, not together",
       {{kIn, 1}, {kOut, 2}},
       {noErr, noErr},
       1,
       2,
       badComponentSelector},
      {"global scope is output bus 0", {{kIn, 2}, {kGlobal, 2}}, {noErr, noErr}, 2, 2, noErr},
      {"0 channels: refused, count 0",
       {{kIn, 0}},
       {kAudioUnitErr_InvalidProperty},
       0,
       -1,
       badComponentSelector},
      {"3 channels: refused",
       {{kOut, 3}},
       {kAudioUnitErr_InvalidProperty},
       -1,
       0,
       badComponentSelector},
      {"129 channels: more than an input list holds",
       {{kIn, 129}},
       {kAudioUnitErr_InvalidProperty},
       0,
       -1,
       badComponentSelector},
      {"a refusal after an acceptance",
       {{kIn, 2}, {kIn, 3}},
       {noErr, kAudioUnitErr_InvalidProperty},
       0,
       -1,
       badComponentSelector},
  };
  for (const Negotiation& c : cases) {
    SCOPED_TRACE(c.name);
    TestUnit unit;
    for (size_t i = 0; i < c.formats.size(); ++i) {
      EXPECT_EQ(unit.SetFormat(c.formats[i].first, c.formats[i].second), c.results[i]);
    }
    EXPECT_EQ(unit.plug()->GetBusHostChannels(kIn, 0), c.hostIn);
    EXPECT_EQ(unit.plug()->GetBusHostChannels(kOut, 0), c.hostOut);
    EXPECT_EQ(AudioUnitInitialize(unit.get()), c.initialize);
    EXPECT_EQ(unit.plug()->IsActive(), c.initialize == noErr);
  }
}

// The unit exchanges 32-bit native-endian floats, one buffer per channel, at
// the rates the effect runs at; any other description is refused as a whole
// (the bus's count drops to 0) instead of being taken and misread.
TEST(AUBuses, StreamFormatsOtherThanFloatBuffersAtSupportedRatesAreRefused) {
  auto float32 = [](double rate) {
    return AudioStreamBasicDescription{rate, kAudioFormatLinearPCM, 0x29, 4, 1, 4, 2, 32, 0};
  };
  struct Case {
    const char* name;
    AudioStreamBasicDescription format;
    OSStatus status;
  };
  std::vector<Case> cases = {
      {"float buffers", float32(48000.0), noErr},
      {"float buffers, rate left alone", float32(0.0), noErr},
      {"the lowest rate", float32(8000.0), noErr},
      {"the highest rate", float32(192000.0), noErr},
      {"interleaved", float32(48000.0), kAudioUnitErr_InvalidProperty},
      {"16-bit integers", float32(48000.0), kAudioUnitErr_InvalidProperty},
      {"64-bit floats", float32(48000.0), kAudioUnitErr_InvalidProperty},
      {"the other byte order", float32(48000.0), kAudioUnitErr_InvalidProperty},
      {"1 Hz", float32(1.0), kAudioUnitErr_InvalidProperty},
      {"7999 Hz", float32(7999.0), kAudioUnitErr_InvalidProperty},
      {"192001 Hz", float32(192001.0), kAudioUnitErr_InvalidProperty},
      {"a negative rate", float32(-48000.0), kAudioUnitErr_InvalidProperty},
  };
  cases[4].format.mFormatFlags = 0x09;
  cases[4].format.mBytesPerFrame = cases[4].format.mBytesPerPacket = 8;
  cases[5].format.mFormatFlags = 0x2C;
  cases[5].format.mBitsPerChannel = 16;
  cases[5].format.mBytesPerFrame = cases[5].format.mBytesPerPacket = 2;
  cases[6].format.mBitsPerChannel = 64;
  cases[6].format.mBytesPerFrame = cases[6].format.mBytesPerPacket = 8;
  cases[7].format.mFormatFlags ^= kAudioFormatFlagIsBigEndian;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (AudioUnitScope scope : {kIn, kOut}) {
      TestUnit unit;
      EXPECT_EQ(unit.Set(kAudioUnitProperty_StreamFormat, scope, c.format), c.status);
      EXPECT_EQ(unit.plug()->GetBusHostChannels(scope, 0), c.status == noErr ? 2 : 0);
      const double rate =
          c.status == noErr && c.format.mSampleRate > 0.0 ? c.format.mSampleRate : 44100.0;
      EXPECT_EQ(unit.plug()->GetSampleRate(), rate);
    }
  }
}

TEST(AUBuses, TheSampleRatePropertyTakesTheSupportedRatesOnly) {
  TestUnit unit;
  for (Float64 rate : {1.0, 7999.0, 192001.0, 384000.0}) {
    EXPECT_EQ(unit.Set(kAudioUnitProperty_SampleRate, kGlobal, rate),
              kAudioUnitErr_InvalidPropertyValue)
        << rate;
  }
  EXPECT_EQ(unit.plug()->GetSampleRate(), 44100.0);
  EXPECT_EQ(unit.Set(kAudioUnitProperty_SampleRate, kGlobal, Float64{192000.0}), noErr);
  EXPECT_EQ(unit.plug()->GetSampleRate(), 192000.0);
}

TEST(AUBuses, AnActiveUnitRefusesAFormatThatBreaksItsPair) {
  TestUnit unit;
  ASSERT_EQ(unit.SetFormat(kIn, 2), noErr);
  ASSERT_EQ(unit.SetFormat(kOut, 2), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
  EXPECT_EQ(unit.SetFormat(kOut, 1), kAudioUnitErr_InvalidProperty);
  EXPECT_EQ(unit.plug()->GetBusHostChannels(kOut, 0), 0);
  ASSERT_EQ(AudioUnitUninitialize(unit.get()), noErr);
  EXPECT_EQ(unit.SetFormat(kOut, 1), noErr) << "inactive, the output alone is judged";
}

TEST(AUBuses, RenderConnectsTheOutputChannelsTheHostGaveBuffersFor) {
  TestUnit unit;
  TestRender render(unit.get(), 2);
  IPluginAU* plug = unit.plug();
  ASSERT_EQ(render.RenderAt(0.0, 64, 1), noErr);
  EXPECT_TRUE(plug->IsOutChannelConnected(0));
  EXPECT_FALSE(plug->IsOutChannelConnected(1));
  ASSERT_EQ(render.RenderAt(64.0, 64, 2), noErr);
  EXPECT_TRUE(plug->IsOutChannelConnected(1));
  // After a new output format the connections follow the host's buffers.
  ASSERT_EQ(AudioUnitUninitialize(unit.get()), noErr);
  ASSERT_EQ(unit.SetFormat(kIn, 1), noErr);
  ASSERT_EQ(unit.SetFormat(kOut, 1), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
  ASSERT_EQ(render.RenderAt(128.0, 64, 1), noErr);
  EXPECT_FALSE(plug->IsOutChannelConnected(1));
}

// With both channels negotiated, a render given one buffer leaves the second
// channel out; the next render with both buffers must fill both again.
TEST(AUBuses, BuffersBackAfterARenderWithFewerReconnectTheirChannels) {
  TestUnit unit;
  ASSERT_EQ(unit.SetFormat(kIn, 2), noErr);
  ASSERT_EQ(unit.SetFormat(kOut, 2), noErr);
  UInt32 bypass = 1; // the output is then the input
  ASSERT_EQ(unit.Set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, bypass), noErr);
  TestRender render(unit.get(), 2);
  ASSERT_EQ(render.RenderAt(0.0, 64, 1), noErr);
  EXPECT_FALSE(unit.plug()->IsOutChannelConnected(1));
  ASSERT_EQ(render.RenderAt(64.0, 64, 2), noErr);
  EXPECT_TRUE(unit.plug()->IsOutChannelConnected(1));
  EXPECT_EQ(render.Out(1)[5], TestInput(64.0, 5, 1));
}

TEST(AUBuses, ACallbackAndThenAConnectionOnOneInput) {
  TestUnit upstream, unit;
  TestRender feed(upstream.get(), 2); // feeds the upstream unit
  TestRender render(unit.get(), 2);
  const AudioUnitConnection connection{upstream.get(), 0, 0};
  ASSERT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kIn, connection), noErr);
  ASSERT_EQ(render.RenderAt(0.0, 32), noErr);
  EXPECT_EQ(render.Pulls(), 0) << "the connection replaced the callback";
  EXPECT_EQ(feed.Pulls(), 1) << "the upstream unit pulled its own input";
  const AudioUnitConnection none{nullptr, 0, 0};
  EXPECT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kIn, none), noErr);
  EXPECT_EQ(
      unit.Set(kAudioUnitProperty_MakeConnection, kIn, AudioUnitConnection{upstream.get(), 0, 1}),
      kAudioUnitErr_InvalidProperty)
      << "there is one input";
}

// A connection to an output the source does not have is refused, and the
// input keeps its format: the unit still initialises and hears its callback.
TEST(AUBuses, AConnectionToAMissingSourceOutputLeavesTheInputAsItWas) {
  TestUnit upstream, unit;
  ASSERT_EQ(unit.SetFormat(kIn, 2), noErr);
  UInt32 bypass = 1; // the output is then the input
  ASSERT_EQ(unit.Set(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, bypass), noErr);
  const AudioUnitConnection missing{upstream.get(), 7, 0};
  EXPECT_EQ(unit.Set(kAudioUnitProperty_MakeConnection, kIn, missing),
            kAudioUnitErr_InvalidProperty);
  EXPECT_EQ(unit.plug()->GetBusHostChannels(kIn, 0), 2);
  TestRender render(unit.get(), 2); // sets a callback and initialises
  ASSERT_EQ(render.RenderAt(0.0, 64), noErr);
  EXPECT_EQ(render.Out(1)[5], TestInput(0.0, 5, 1));
}

} // namespace
