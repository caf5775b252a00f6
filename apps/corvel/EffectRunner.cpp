#include "EffectRunner.h"

EffectRunner::EffectRunner(int channels, double sampleRate, int blockSize,
                           const std::vector<ParamAssignment>& sets)
    : mPlug(std::make_unique<Corvel>(IPluginInstanceInfo{})), mChannels(channels),
      mBlockSize(blockSize) {
  Core_MutexLock lock(mPlug->GetMutex());
  mPlug->SetSampleRate(sampleRate);
  mPlug->SetBlockSize(blockSize);
  mPlug->SetInputChannelConnections(0, channels, true);
  mPlug->SetInputChannelConnections(channels, 2 - channels, false);
  mPlug->SetOutputChannelConnections(0, channels, true);
  mPlug->SetOutputChannelConnections(channels, 2 - channels, false);
  for (const ParamAssignment& a : sets) {
    mPlug->SetParameterFromHost(a.index, a.value);
  }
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
