#include "Corvel.h"

#include "CorvelIdentity.h"
#include "CorvelMapping.h"
#include "CorvelParamSetup.h"
#include "FiniteSamples.h"
#include "FlushDenormals.h"
#include "MakeFourCharCode.h"

#include <algorithm>

namespace {

constexpr int kNumPresets = 1;

// A step within [0, table size) selects its entry; anything else leaves the
// target as it was.
template <size_t N> void MapStep(const std::array<double, N>& table, int v, double& target) {
  if (v >= 0 && static_cast<size_t>(v) < N) {
    target = table[static_cast<size_t>(v)];
  }
}

} // namespace

Corvel::Corvel(IPluginInstanceInfo instanceInfo, ChainBuild chainBuild)
    : IPluginBinding(instanceInfo, kNumCorvelParams, "1-1 2-2", kNumPresets, CORVEL_EFFECT_NAME, "",
                     CORVEL_MFR_NAME, CORVEL_PACKED_VERSION, MakeFourCharCode(CORVEL_UNIQUE_ID),
                     MakeFourCharCode(CORVEL_MFR_ID), 0, false, false, false, 0),
      mChainBuild(chainBuild == ChainBuild::kReference || IsChainBuildSupported(chainBuild)
                      ? chainBuild
                      : WidestSupportedChainBuild()),
      mChain(MakeCorvelChain(mChainBuild)) {
  InitParams();
  MakeDefaultPreset("-", 1);
}

void Corvel::InitParams() {
  InitCorvelParams(this);
}

void Corvel::Reset() {
  Core_MutexLock lock(GetMutex());
}

void Corvel::OnParamChange(int paramIdx) {
  Core_MutexLock lock(GetMutex());
  const IParam* pParam = GetParam(paramIdx);
  if (!pParam) {
    return;
  }
  const int v = pParam->Int();
  switch (paramIdx) {
  case kLowGainL:
    MapStep(CORVEL_POT_VALUES, v, mTargets.lowGainL);
    break;
  case kLowGainR:
    MapStep(CORVEL_POT_VALUES, v, mTargets.lowGainR);
    break;
  case kHighGainL:
    MapStep(CORVEL_POT_VALUES, v, mTargets.highGainL);
    break;
  case kHighGainR:
    MapStep(CORVEL_POT_VALUES, v, mTargets.highGainR);
    break;
  case kOutL:
    MapStep(CORVEL_OUTPUT_GAINS, v, mTargets.outL);
    break;
  case kOutR:
    MapStep(CORVEL_OUTPUT_GAINS, v, mTargets.outR);
    break;
  case kLowpass:
    MapStep(CORVEL_LOWPASS_POTS, v, mTargets.lowpass);
    break;
  case kHighpass:
    MapStep(CORVEL_HIGHPASS_POTS, v, mTargets.highpass);
    break;
  case kLowFreq:
    MapStep(CORVEL_LOW_FREQ_DIVISORS, v, mTargets.lowFreq);
    break;
  case kHighFreq:
    MapStep(CORVEL_HIGH_FREQ_DIVISORS, v, mTargets.highFreq);
    break;
  default:
    break; // the switches are read directly by processing
  }
}

Corvel::Targets Corvel::GetTargets() const {
  return mTargets;
}

CorvelChainSettings Corvel::ChainSettings() {
  return {GetSampleRate(), mTargets, GetParam(kOversampling)->Int(), GetParam(kMidSide)->Int(),
          GetParam(kBypass)->Int()};
}

void Corvel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  // Decaying filter states would otherwise crawl through subnormal numbers
  // once the input falls silent.
  const ScopedFlushDenormals flushDenormals;
  const CorvelChainSettings settings = ChainSettings();
  // The filters are stable at every supported rate, so their gain is
  // bounded and input within this limit cannot overflow anywhere in the
  // chain. Beyond it, or with a NaN or an infinity, the block's outputs are
  // checked too.
  constexpr double kTameInputLimit = 1e100;
  const bool tame = nFrames <= 0 || (AllWithin(inputs[0], nFrames, kTameInputLimit) &&
                                     AllWithin(inputs[1], nFrames, kTameInputLimit));
  if (tame) {
    mChain->Process(settings, inputs, outputs, nFrames);
  } else {
    ProcessFiniteCopies(settings, inputs, outputs, nFrames);
  }
  // An overflow (an absurd input, say) made something non-finite: the block's
  // bad samples are silenced and the filters start again from the next block.
  const bool historyFinite = mChain->HistoryIsFinite();
  if (!tame || !historyFinite) {
    SilenceNonFinite(outputs[0], nFrames);
    SilenceNonFinite(outputs[1], nFrames);
  }
  if (!historyFinite) {
    mChain->ClearHistory();
  }
}

// A NaN or infinite input sample is heard as silence: the frames run on
// copies of the inputs with such samples made 0, a stretch at a time (in place
// too: a stretch is copied before its outputs are written). Every build gives
// the same bits for any split of a block, so stretches sound as one run.
void Corvel::ProcessFiniteCopies(const CorvelChainSettings& settings, double** inputs,
                                 double** outputs, int nFrames) {
  constexpr int kStretch = 64;
  double finiteL[kStretch], finiteR[kStretch];
  for (int i = 0; i < nFrames; i += kStretch) {
    const int n = std::min(kStretch, nFrames - i);
    CopyFinite(inputs[0] + i, finiteL, n);
    CopyFinite(inputs[1] + i, finiteR, n);
    double* in[2] = {finiteL, finiteR};
    double* out[2] = {outputs[0] + i, outputs[1] + i};
    mChain->Process(settings, in, out, n);
  }
}

bool Corvel::ControlsAtRest() {
  Core_MutexLock lock(GetMutex());
  return mChain->ControlsAtRest(ChainSettings());
}
