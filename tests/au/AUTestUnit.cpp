/*
 * Opens the effect as a host would. The component is registered in-process once with the linked
 * factory, and each TestUnit opens and disposes its own instance of it. TestRender installs its
 * static Callback as the unit's input and initialises the unit. RenderAt then calls
 * AudioUnitRender, which pulls input from Callback and writes into the harness's two 4096-frame
 * buffers. The destructor clears the callback so the unit is not left pointing at a harness that
 * is gone.
 */
#include "AUTestUnit.h"

#include "CorvelIdentity.h"

#include <gtest/gtest.h>

namespace {

AudioComponent CorvelComponent() {
  // Registered on the first call only; every later TestUnit opens this same component.
  static const AudioComponent component = [] {
    const AudioComponentDescription description{CorvelMacFourCC(CORVEL_AU_TYPE),
                                                CorvelMacFourCC(CORVEL_UNIQUE_ID),
                                                CorvelMacFourCC(CORVEL_MFR_ID), 0, 0};
    return AudioComponentRegister(&description, CFSTR(CORVEL_AU_NAME), CORVEL_PACKED_VERSION,
                                  Corvel_Factory);
  }();
  return component;
}

} // namespace

TestUnit::TestUnit() {
  // If opening fails, mUnit stays null, which the destructor checks.
  EXPECT_EQ(AudioComponentInstanceNew(CorvelComponent(), &mUnit), noErr);
}

TestUnit::~TestUnit() {
  if (mUnit) {
    AudioComponentInstanceDispose(mUnit);
  }
}

IPluginAU* TestUnit::plug() const {
  IPluginBase* base = nullptr;
  UInt32 size = sizeof base;
  // If the get fails, base stays null and the cast yields null.
  AudioUnitGetProperty(mUnit, 0xFFFFFF9Bu, kAudioUnitScope_Global, 0, &base, &size);
  return dynamic_cast<IPluginAU*>(base);
}

OSStatus TestUnit::SetFormat(AudioUnitScope scope, UInt32 channels, double sampleRate) {
  // Four bytes and one frame per packet whatever the channel count, so each channel has its own
  // buffer of 32-bit samples.
  AudioStreamBasicDescription asbd{sampleRate, kAudioFormatLinearPCM, 0x29, 4, 1, 4, channels, 32,
                                   0};
  return Set(kAudioUnitProperty_StreamFormat, scope, asbd);
}

float TestUnit::Param(int idx) const {
  // A caller sees -1 if the get writes nothing.
  AudioUnitParameterValue value = -1.0f;
  AudioUnitGetParameter(mUnit, static_cast<AudioUnitParameterID>(idx), kAudioUnitScope_Global, 0,
                        &value);
  return value;
}

std::vector<float> TestUnit::Params() const {
  std::vector<float> values;
  for (int i = 0; i < 13; ++i) {
    values.push_back(Param(i));
  }
  return values;
}

float TestInput(double time, UInt32 frame, UInt32 channel) {
  // For example, channel 1 at time 100, frame 0 gives 2 × 0.001 × 101 = 0.202.
  return static_cast<float>((channel + 1) * 0.001 * (time + frame + 1));
}

TestRender::TestRender(AudioUnit unit, UInt32 channels, bool initialize)
    : mUnit(unit), mChannels(channels) {
  for (auto& out : mOut) {
    out.assign(4096, 0.0f);
  }
  const AURenderCallbackStruct callback{Callback, this};
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                                 0, &callback, sizeof callback),
            noErr);
  if (initialize) {
    EXPECT_EQ(AudioUnitInitialize(unit), noErr);
  }
}

TestRender::~TestRender() {
  const AURenderCallbackStruct none{nullptr, nullptr};
  AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &none,
                       sizeof none);
}

OSStatus TestRender::Callback(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* time,
                              UInt32, UInt32 frames, AudioBufferList* data) {
  auto* self = static_cast<TestRender*>(refCon);
  ++self->mPulls;
  for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
    auto* samples = static_cast<float*>(data->mBuffers[c].mData);
    for (UInt32 i = 0; i < frames; ++i) {
      samples[i] = TestInput(time->mSampleTime, i, c);
    }
  }
  return noErr;
}

OSStatus TestRender::RenderAt(double sampleTime, UInt32 frames, UInt32 outBuffers) {
  CorvelMacAudioBufferListStorage<2> storage;
  storage.list()->mNumberBuffers = outBuffers;
  for (UInt32 c = 0; c < outBuffers; ++c) {
    // The byte size is frames × 4 and each mOut holds 4096 floats, so frames must not exceed 4096
    // and outBuffers must not exceed 2.
    storage.list()->mBuffers[c] = {1, frames * 4, mOut[c].data()};
  }
  AudioTimeStamp time{};
  time.mSampleTime = sampleTime;
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  return AudioUnitRender(mUnit, &flags, &time, 0, frames, storage.list());
}
