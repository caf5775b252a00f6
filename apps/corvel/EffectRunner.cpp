/*
 * Wraps one Corvel instance so a renderer can feed it blocks the way a host does. The constructor
 * sets rate, block size, channel connections and the initial parameters under the plug-in mutex.
 * Process attaches the caller's buffers and runs one call under that same mutex, and Settle
 * repeats Process over silence. Apply sets a parameter without taking the mutex itself.
 */
#include "EffectRunner.h"

#include <algorithm>

EffectRunner::EffectRunner(int channels, double sampleRate, int blockSize,
                           const std::vector<ParamAssignment>& sets)
    : mPlug(std::make_unique<Corvel>(IPluginInstanceInfo{})), mChannels(channels),
      mBlockSize(blockSize) {
  Core_MutexLock lock(mPlug->GetMutex());
  mPlug->SetSampleRate(sampleRate);
  mPlug->SetBlockSize(blockSize);
  // With channels 1, input 0 is connected and one input from index 1 is disconnected; with
  // channels 2 the disconnect count is 0, so both inputs stay connected.
  mPlug->SetInputChannelConnections(0, channels, true);
  mPlug->SetInputChannelConnections(channels, 2 - channels, false);
  mPlug->SetOutputChannelConnections(0, channels, true);
  mPlug->SetOutputChannelConnections(channels, 2 - channels, false);
  for (const ParamAssignment& a : sets) {
    mPlug->SetParameterFromHost(a.index, a.value);
  }
  // Runs once, after every assignment, so the reset starts from the restored values rather than
  // the defaults.
  mPlug->OnParamReset();
}

void EffectRunner::Apply(const ParamAssignment& change) {
  mPlug->SetParameterFromHost(change.index, change.value);
}

bool EffectRunner::Process(double* const* in, double* const* out, int nFrames) {
  Core_MutexLock lock(mPlug->GetMutex());
  // The base takes the pointer arrays without const but only reads them.
  if (!mPlug->AttachInputBuffers(0, mChannels, const_cast<double**>(in), nFrames)) {
    return false;
  }
  mPlug->AttachOutputBuffers(0, mChannels, const_cast<double**>(out));
  return mPlug->ProcessBuffers(0.0, nFrames);
}

std::uint64_t EffectRunner::Settle(std::uint64_t maxFrames, bool& atRest) {
  const auto block = static_cast<std::uint64_t>(mBlockSize);
  std::vector<double> silence(block), outLeft(block), outRight(block);
  double* in[2] = {silence.data(), silence.data()};
  double* out[2] = {outLeft.data(), outRight.data()};
  std::uint64_t done = 0;
  atRest = false;
  // The last call may be shorter than a block, e.g. block 512 and maxFrames 1000 give 512 then
  // 488. A refused Process ends the loop with atRest still false.
  while (!atRest && done < maxFrames) {
    const auto n = static_cast<int>(std::min(block, maxFrames - done));
    if (!Process(in, out, n)) {
      break;
    }
    done += static_cast<std::uint64_t>(n);
    atRest = mPlug->ControlsAtRest();
  }
  return done;
}
