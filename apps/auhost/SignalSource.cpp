/*
 * Provides a deterministic test signal and a minimal generator unit that renders it.
 * TestSignalSample depends only on the absolute frame and the channel, so any split into blocks
 * yields the same samples. SignalSourceComponent registers two generator components, and only one
 * of them offers a fast render procedure through FastDispatch. Each instance is a heap SourceUnit
 * that the host reaches through SourceLookup, and SourceClose deletes it.
 */
#include "SignalSource.h"

#include "CorvelIdentity.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

float TestSignalSample(std::uint64_t frame, UInt32 channel) {
  const double t = static_cast<double>(frame);
  // Amplitude 0.3 at 0.01 cycles per frame on channel 0 (a 100-frame period) and 0.013 on channel
  // 1, with the channel number as phase offset in radians.
  const double tone =
      0.3 * std::sin(2.0 * std::numbers::pi * (0.01 + 0.003 * channel) * t + channel);
  // A small integer hash as noise: the same value for the same frame, always.
  std::uint32_t h = static_cast<std::uint32_t>(frame * 2654435761u) ^ (channel * 0x9E3779B9u);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // The low 16 bits map to -0.5..0.5 and are scaled to ±0.05, so each sample stays within ±0.35.
  const double noise = (static_cast<double>(h & 0xFFFF) / 65535.0 - 0.5) * 0.1;
  return static_cast<float>(tone + noise);
}

void FillTestSignal(std::uint64_t frame, UInt32 frames, float* const* planes, UInt32 channels) {
  for (UInt32 c = 0; c < channels; ++c) {
    for (UInt32 i = 0; i < frames; ++i) {
      planes[c][i] = TestSignalSample(frame + i, c);
    }
  }
}

namespace {

constexpr UInt32 kMaxSourceFrames = 8192;
constexpr UInt32 kMaxSourceChannels = 2;

// One source instance; the interface record comes first, so the record
// pointer is the instance.
struct SourceUnit {
  AudioComponentPlugInInterface interface;
  bool offersFastProc;
  Float64 sampleRate = 44100.0;
  UInt32 channels = 2;
  // Two regions of kMaxSourceFrames floats; channel c starts at c * kMaxSourceFrames.
  std::vector<float> memory = std::vector<float>(kMaxSourceFrames * kMaxSourceChannels);
};

SourceUnit* UnitOf(void* self) {
  return static_cast<SourceUnit*>(self);
}

OSStatus SourceRender(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp* time,
                      UInt32 bus, UInt32 frames, AudioBufferList* data) {
  SourceUnit* unit = UnitOf(self);
  // Only bus 0 exists. Requests over 8192 frames, or for more buffers than the current channel
  // count, are refused.
  if (!time || !data || bus != 0 || frames > kMaxSourceFrames ||
      data->mNumberBuffers > unit->channels) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  float* planes[kMaxSourceChannels] = {};
  for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
    // Buffers without memory get the unit's own region. The byte size is set for every buffer,
    // supplied or not.
    if (!data->mBuffers[c].mData) {
      data->mBuffers[c].mData = unit->memory.data() + c * kMaxSourceFrames;
    }
    data->mBuffers[c].mDataByteSize = frames * sizeof(float);
    planes[c] = static_cast<float*>(data->mBuffers[c].mData);
  }
  FillTestSignal(static_cast<std::uint64_t>(time->mSampleTime), frames, planes,
                 data->mNumberBuffers);
  return noErr;
}

OSStatus SourceNoOp(void*) {
  return noErr;
}

OSStatus SourceGetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement,
                               UInt32* size, Boolean* writable) {
  if (id == kAudioUnitProperty_StreamFormat ||
      (id == kAudioUnitProperty_FastDispatch && UnitOf(self)->offersFastProc)) {
    if (size)
      *size = id == kAudioUnitProperty_StreamFormat ? 40 : 8;
    if (writable)
      *writable = id == kAudioUnitProperty_StreamFormat;
    return noErr;
  }
  return kAudioUnitErr_InvalidProperty;
}

OSStatus SourceGetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                           AudioUnitElement element, void* data, UInt32* size) {
  SourceUnit* unit = UnitOf(self);
  if (!data || !size) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  // Only the output format of element 0 is answered, and only when the caller offers at least 40
  // bytes.
  if (id == kAudioUnitProperty_StreamFormat && scope == kAudioUnitScope_Output && element == 0 &&
      *size >= 40) {
    AudioStreamBasicDescription asbd{};
    asbd.mSampleRate = unit->sampleRate;
    asbd.mFormatID = kAudioFormatLinearPCM;
    asbd.mFormatFlags =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    asbd.mBytesPerPacket = asbd.mBytesPerFrame = 4;
    asbd.mFramesPerPacket = 1;
    asbd.mChannelsPerFrame = unit->channels;
    asbd.mBitsPerChannel = 32;
    std::memcpy(data, &asbd, sizeof asbd);
    *size = sizeof asbd;
    return noErr;
  }
  // The fast procedure is handed out only for the render selector, and only by the variant that
  // offers it.
  if (id == kAudioUnitProperty_FastDispatch && unit->offersFastProc &&
      element == kAudioUnitRenderSelect && *size >= sizeof(AudioUnitRenderProc)) {
    const AudioUnitRenderProc proc = SourceRender;
    std::memcpy(data, &proc, sizeof proc);
    *size = sizeof proc;
    return noErr;
  }
  return kAudioUnitErr_InvalidProperty;
}

OSStatus SourceSetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                           AudioUnitElement element, const void* data, UInt32 size) {
  if (id != kAudioUnitProperty_StreamFormat || scope != kAudioUnitScope_Output || element != 0 ||
      !data || size < sizeof(AudioStreamBasicDescription)) {
    return kAudioUnitErr_InvalidProperty;
  }
  AudioStreamBasicDescription asbd{};
  std::memcpy(&asbd, data, sizeof asbd);
  // Only the channel count and a positive sample rate are taken; the other fields are ignored.
  if (asbd.mChannelsPerFrame < 1 || asbd.mChannelsPerFrame > kMaxSourceChannels) {
    return kAudioUnitErr_InvalidProperty;
  }
  UnitOf(self)->channels = asbd.mChannelsPerFrame;
  if (asbd.mSampleRate > 0.0) {
    UnitOf(self)->sampleRate = asbd.mSampleRate;
  }
  return noErr;
}

// Initialize and Uninitialize succeed without doing anything; unlisted selectors get null.
AudioComponentMethod SourceLookup(SInt16 selector) {
  switch (selector) {
  case kAudioUnitInitializeSelect:
  case kAudioUnitUninitializeSelect:
    return reinterpret_cast<AudioComponentMethod>(&SourceNoOp);
  case kAudioUnitGetPropertyInfoSelect:
    return reinterpret_cast<AudioComponentMethod>(&SourceGetPropertyInfo);
  case kAudioUnitGetPropertySelect:
    return reinterpret_cast<AudioComponentMethod>(&SourceGetProperty);
  case kAudioUnitSetPropertySelect:
    return reinterpret_cast<AudioComponentMethod>(&SourceSetProperty);
  case kAudioUnitRenderSelect:
    return reinterpret_cast<AudioComponentMethod>(&SourceRender);
  default:
    return nullptr;
  }
}

OSStatus SourceOpen(void*, AudioComponentInstance) {
  return noErr;
}

OSStatus SourceClose(void* self) {
  delete UnitOf(self);
  return noErr;
}

template <bool FastProc>
AudioComponentPlugInInterface* SourceFactory(const AudioComponentDescription*) {
  // The nothrow allocation makes the factory return null rather than throw when memory runs out.
  auto* unit =
      new (std::nothrow) SourceUnit{{SourceOpen, SourceClose, SourceLookup, nullptr}, FastProc};
  return unit ? &unit->interface : nullptr;
}

AudioComponent Register(const char (&subtype)[5], AudioComponentFactoryFunction factory) {
  const AudioComponentDescription description{CorvelMacFourCC("augn"), CorvelMacFourCC(subtype),
                                              CorvelMacFourCC(CORVEL_MFR_ID), 0, 0};
  return AudioComponentRegister(&description, CFSTR(CORVEL_MFR_NAME ": Test Signal"), 1, factory);
}

} // namespace

AudioComponent SignalSourceComponent(bool offersFastProc) {
  // These are function-local statics: the first call registers both components once each, and
  // later calls return the stored handles.
  static const AudioComponent fast = Register("CvSg", SourceFactory<true>);
  static const AudioComponent plain = Register("CvSp", SourceFactory<false>);
  return offersFastProc ? fast : plain;
}
