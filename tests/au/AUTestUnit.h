// Units of the AudioUnit binding for tests, opened through the factory door
// as a host opens them (the component is registered with Corvel_Factory
// linked into the test), plus a small render harness.
#pragma once

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"
#include "IPluginAU.h"

#include <cstdint>
#include <vector>

extern "C" AudioComponentPlugInInterface* Corvel_Factory(const AudioComponentDescription* inDesc);

// An open unit, closed when it goes.
class TestUnit {
public:
  TestUnit();
  ~TestUnit();
  TestUnit(const TestUnit&) = delete;
  TestUnit& operator=(const TestUnit&) = delete;

  AudioUnit get() const { return mUnit; }
  // The plug-in behind the unit (through the binding's private property).
  IPluginAU* plug() const;

  OSStatus SetFormat(AudioUnitScope scope, UInt32 channels, double sampleRate = 44100.0);
  template <class T> OSStatus Set(AudioUnitPropertyID id, AudioUnitScope scope, const T& value) {
    return AudioUnitSetProperty(mUnit, id, scope, 0, &value, sizeof value);
  }
  template <class T> OSStatus Get(AudioUnitPropertyID id, AudioUnitScope scope, T& value) {
    UInt32 size = sizeof value;
    return AudioUnitGetProperty(mUnit, id, scope, 0, &value, &size);
  }
  float Param(int idx) const;
  std::vector<float> Params() const;

private:
  AudioUnit mUnit = nullptr;
};

// Feeds a unit through a render callback (input sample i of channel c is
// (c + 1) * 0.001 * (time + i + 1)) and renders into buffers of its own.
// The unit is initialised, as a host does before rendering, unless asked not
// to be.
class TestRender {
public:
  TestRender(AudioUnit unit, UInt32 channels, bool initialize = true);
  ~TestRender();

  OSStatus RenderAt(double sampleTime, UInt32 frames, UInt32 outBuffers = 2);
  const float* Out(UInt32 c) const { return mOut[c].data(); }
  int Pulls() const { return mPulls; }

private:
  static OSStatus Callback(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* time,
                           UInt32, UInt32 frames, AudioBufferList* data);

  AudioUnit mUnit;
  UInt32 mChannels;
  std::vector<float> mOut[2];
  int mPulls = 0;
};

float TestInput(double time, UInt32 frame, UInt32 channel);
