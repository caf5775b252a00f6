// Host-side helpers: an owned instance handle, typed property calls, and the
// stream description a host asks for (non-interleaved 32-bit float).
#pragma once

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"

#include <utility>

// An instance, disposed of when the holder goes.
class HostUnit {
public:
  HostUnit() = default;
  explicit HostUnit(AudioUnit unit) : mUnit(unit) {}
  ~HostUnit() { Dispose(); }
  HostUnit(HostUnit&& other) noexcept : mUnit(std::exchange(other.mUnit, nullptr)) {}
  HostUnit& operator=(HostUnit&& other) noexcept {
    if (this != &other) {
      Dispose();
      mUnit = std::exchange(other.mUnit, nullptr);
    }
    return *this;
  }
  HostUnit(const HostUnit&) = delete;
  HostUnit& operator=(const HostUnit&) = delete;

  // A new instance of the component through its factory.
  static OSStatus New(AudioComponent component, HostUnit& out) {
    AudioUnit unit = nullptr;
    const OSStatus result = AudioComponentInstanceNew(component, &unit);
    out = HostUnit(unit);
    return result;
  }

  AudioUnit get() const { return mUnit; }
  explicit operator bool() const { return mUnit != nullptr; }

  OSStatus Dispose() {
    const OSStatus result = mUnit ? AudioComponentInstanceDispose(mUnit) : noErr;
    mUnit = nullptr;
    return result;
  }

private:
  AudioUnit mUnit = nullptr;
};

inline AudioStreamBasicDescription FloatFormat(double sampleRate, UInt32 channels) {
  AudioStreamBasicDescription asbd{};
  asbd.mSampleRate = sampleRate;
  asbd.mFormatID = kAudioFormatLinearPCM;
  asbd.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian |
                      kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  asbd.mBytesPerPacket = 4;
  asbd.mFramesPerPacket = 1;
  asbd.mBytesPerFrame = 4;
  asbd.mChannelsPerFrame = channels;
  asbd.mBitsPerChannel = 32;
  return asbd;
}

template <class T>
OSStatus GetProp(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                 AudioUnitElement element, T& value) {
  UInt32 size = sizeof(T);
  return AudioUnitGetProperty(unit, id, scope, element, &value, &size);
}

template <class T>
OSStatus SetProp(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                 AudioUnitElement element, const T& value) {
  return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof(T));
}

// Input and output stream formats, the block size and the sample rate a host
// sets before it initialises a unit.
inline OSStatus ConfigureUnit(AudioUnit unit, double sampleRate, UInt32 inChannels,
                              UInt32 outChannels, UInt32 maxFrames) {
  OSStatus result = SetProp(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                            FloatFormat(sampleRate, inChannels));
  if (result == noErr) {
    result = SetProp(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                     FloatFormat(sampleRate, outChannels));
  }
  if (result == noErr) {
    result = SetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                     maxFrames);
  }
  return result;
}
