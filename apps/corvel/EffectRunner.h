// A standalone Corvel driven the way a host drives it: through the base's
// double buffer road, one processing call per block, the plug-in mutex held
// for every call and every parameter change.
//
// Stereo files run the "2-2" configuration. Mono files run "1-1": the second
// input is disconnected, so the chain reads the base's zeroed scratch channel
// there, and the second output goes to the base's scratch buffer.
#pragma once

#include "Corvel.h"
#include "ParamAssignment.h"

#include <cstdint>
#include <memory>
#include <vector>

class EffectRunner {
public:
  // channels is 1 or 2; blockSize the largest call. The assignments are
  // applied before initialisation, as a host restoring a setting would.
  EffectRunner(int channels, double sampleRate, int blockSize,
               const std::vector<ParamAssignment>& sets);

  // Applies one change between calls.
  void Apply(const ParamAssignment& change);

  // False when the instance could not size its buffers for the block size.
  bool Ready() const { return mPlug->GetBlockSize() == mBlockSize; }

  // One call of nFrames (1..blockSize) frames. in and out hold `channels`
  // pointers each; in and out may be the same memory. False when the base
  // refused the call (more frames than the block size).
  bool Process(double* const* in, double* const* out, int nFrames);

  int Channels() const { return mChannels; }

  // Processes silence, one block at a time, until the effect reports that
  // its controls are at rest or maxFrames have passed. Returns the frames
  // processed; atRest tells which ended it.
  std::uint64_t Settle(std::uint64_t maxFrames, bool& atRest);

private:
  std::unique_ptr<Corvel> mPlug;
  int mChannels;
  int mBlockSize;
};
