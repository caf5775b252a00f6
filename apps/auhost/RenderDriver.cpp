/*
 * Keeps one input and one output buffer of maxFrames floats per channel. UseCallback stores the
 * source and installs InputCallback with this driver as refCon, so the driver must outlive any
 * render that can call back. Render and RenderAt point the unit's output list at mOutput and call
 * AudioUnitRender. The unit pulls its input through InputCallback, which hands it to the source.
 */
#include "RenderDriver.h"

#include <cmath>

RenderDriver::RenderDriver(AudioUnit unit, UInt32 inChannels, UInt32 outChannels, UInt32 maxFrames)
    : mUnit(unit), mInChannels(inChannels), mOutChannels(outChannels),
      mInput(inChannels, std::vector<float>(maxFrames)),
      mOutput(outChannels, std::vector<float>(maxFrames)) {}

OSStatus RenderDriver::UseCallback(Source source) {
  mSource = std::move(source);
  // An empty source installs a null procedure, still with this driver as refCon.
  const AURenderCallbackStruct callback{mSource ? &RenderDriver::InputCallback : nullptr, this};
  return SetProp(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback);
}

OSStatus RenderDriver::InputCallback(void* refCon, AudioUnitRenderActionFlags*,
                                     const AudioTimeStamp* time, UInt32, UInt32 frames,
                                     AudioBufferList* data) {
  auto* self = static_cast<RenderDriver*>(refCon);
  ++self->mCallbackCalls;
  // Requests for more frames than the buffers hold, or for more buffers than input channels, are
  // refused before anything is written.
  if (!time || !data || data->mNumberBuffers > self->mInChannels ||
      frames > self->mInput[0].size()) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  float* planes[2] = {nullptr, nullptr};
  for (UInt32 c = 0; c < data->mNumberBuffers && c < 2; ++c) {
    // Fill the unit's memory when it gives some, else hand it ours.
    if (!data->mBuffers[c].mData) {
      data->mBuffers[c].mData = self->mInput[c].data();
      data->mBuffers[c].mDataByteSize = frames * sizeof(float);
    }
    planes[c] = static_cast<float*>(data->mBuffers[c].mData);
  }
  // The source's frame index is the timestamp's sample time, so it follows the position that
  // Render advances.
  self->mSource(static_cast<std::uint64_t>(time->mSampleTime), frames, planes,
                data->mNumberBuffers);
  return noErr;
}

OSStatus RenderDriver::Render(UInt32 frames) {
  const OSStatus result = RenderAt(static_cast<double>(mPosition), frames);
  if (result == noErr) {
    mPosition += frames;
  }
  return result;
}

OSStatus RenderDriver::RenderAt(double sampleTime, UInt32 frames) {
  CorvelMacAudioBufferListStorage<2> storage;
  AudioBufferList* list = storage.list();
  // storage has room for two buffers, so mOutChannels must be at most 2.
  list->mNumberBuffers = mOutChannels;
  for (UInt32 c = 0; c < mOutChannels; ++c) {
    list->mBuffers[c] = {1, frames * static_cast<UInt32>(sizeof(float)), mOutput[c].data()};
  }
  AudioTimeStamp time{};
  time.mSampleTime = sampleTime;
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  return AudioUnitRender(mUnit, &flags, &time, 0, frames, list);
}
