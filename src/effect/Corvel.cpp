#include "Corvel.h"

#include "CorvelIdentity.h"
#include "CorvelMapping.h"
#include "CorvelParamSetup.h"
#include "MakeFourCharCode.h"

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

Corvel::Corvel(IPluginInstanceInfo instanceInfo)
    : IPluginBinding(instanceInfo, kNumCorvelParams, "1-1 2-2", kNumPresets, CORVEL_EFFECT_NAME, "",
                     CORVEL_MFR_NAME, CORVEL_PACKED_VERSION, MakeFourCharCode(CORVEL_UNIQUE_ID),
                     MakeFourCharCode(CORVEL_MFR_ID), 0, false, false, false, 0) {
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
    MapStep(CORVEL_POT_VALUES, v, mLowGainL);
    break;
  case kLowGainR:
    MapStep(CORVEL_POT_VALUES, v, mLowGainR);
    break;
  case kHighGainL:
    MapStep(CORVEL_POT_VALUES, v, mHighGainL);
    break;
  case kHighGainR:
    MapStep(CORVEL_POT_VALUES, v, mHighGainR);
    break;
  case kOutL:
    MapStep(CORVEL_OUTPUT_GAINS, v, mOutL);
    break;
  case kOutR:
    MapStep(CORVEL_OUTPUT_GAINS, v, mOutR);
    break;
  case kLowpass:
    MapStep(CORVEL_LOWPASS_POTS, v, mLowpass);
    break;
  case kHighpass:
    MapStep(CORVEL_HIGHPASS_POTS, v, mHighpass);
    break;
  case kLowFreq:
    MapStep(CORVEL_LOW_FREQ_DIVISORS, v, mLowFreq);
    break;
  case kHighFreq:
    MapStep(CORVEL_HIGH_FREQ_DIVISORS, v, mHighFreq);
    break;
  default:
    break; // the switches are read directly by processing
  }
}

Corvel::Targets Corvel::GetTargets() const {
  return {mLowGainL, mLowGainR, mHighGainL, mHighGainR, mLowFreq,
          mHighFreq, mHighpass, mLowpass,   mOutL,      mOutR};
}

bool Corvel::ControlsAtRest() {
  Core_MutexLock lock(GetMutex());
  return IsSettled(GetSampleRate());
}
