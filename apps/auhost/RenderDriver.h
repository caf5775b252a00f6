// Drives a unit's render cycle as a host does: the host's own
// non-interleaved float output buffers, input handed to the unit through a
// render callback from a source function, and a sample time that advances
// by the frames of each call.
//
// The source function fills `channels` planes of `frames` samples for the
// frames starting at `frame`.
#pragma once

#include "HostUnit.h"

#include <cstdint>
#include <functional>
#include <vector>

class RenderDriver {
public:
  using Source = std::function<void(std::uint64_t frame, UInt32 frames, float* const* planes,
                                    UInt32 channels)>;

  RenderDriver(AudioUnit unit, UInt32 inChannels, UInt32 outChannels, UInt32 maxFrames);

  // Installs the render callback that serves `source` (none: no callback).
  OSStatus UseCallback(Source source);

  // One render of `frames` frames at the current position; the position
  // advances when it succeeds. Output(c) then holds the block.
  OSStatus Render(UInt32 frames);
  // The same, at an explicit sample time that does not move the position.
  OSStatus RenderAt(double sampleTime, UInt32 frames);

  const float* Output(UInt32 channel) const { return mOutput[channel].data(); }
  std::uint64_t Position() const { return mPosition; }
  int CallbackCalls() const { return mCallbackCalls; }

private:
  static OSStatus InputCallback(void* refCon, AudioUnitRenderActionFlags* flags,
                                const AudioTimeStamp* time, UInt32 bus, UInt32 frames,
                                AudioBufferList* data);

  AudioUnit mUnit;
  UInt32 mInChannels;
  UInt32 mOutChannels;
  Source mSource;
  std::vector<std::vector<float>> mInput;
  std::vector<std::vector<float>> mOutput;
  std::uint64_t mPosition = 0;
  int mCallbackCalls = 0;
};
