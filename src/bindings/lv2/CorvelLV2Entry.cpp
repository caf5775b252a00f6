// The LV2 entry of the Corvel bundle: the one exported symbol,
// lv2_descriptor, and the descriptor callbacks of the stereo and the mono
// plug-in. The URIs are the ones the bundle's Turtle gives (CorvelIdentity.h).
//
// No exception leaves a callback: instantiate answers null on any failure,
// says why in the host's log when it offers one, and the others cannot throw.
#include "CorvelIdentity.h"
#include "CorvelSampleRates.h"
#include "EffectFactory.h"
#include "IPluginLV2.h"

#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>

namespace {

// What the host's handle points at. The effect behind it is replaced by a
// fresh one when the host activates again after a deactivation, since a
// re-activated instance must forget its history; the handle stays.
struct LV2Instance {
  IPluginInstanceInfo mInfo;
  Core_String mBundlePath;
  IPluginLV2* mPlug = nullptr;
  bool mWasActivated = false;

  ~LV2Instance() { delete mPlug; }
};

LV2Instance* FromHandle(LV2_Handle handle) {
  return static_cast<LV2Instance*>(handle);
}

int ChannelsOf(const LV2_Descriptor* descriptor);

const void* FindFeature(const LV2_Feature* const* features, const char* uri) {
  for (const LV2_Feature* const* f = features; f && *f; ++f) {
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) {
      return (*f)->data;
    }
  }
  return nullptr;
}

// A host reports a refused instance only as a failure; its log, when it
// offers one, gets the reason (a rate outside the range is the one a user can
// act on).
void LogRefusal(const LV2_Feature* const* features, double sampleRate) {
  const auto* log = static_cast<const LV2_Log_Log*>(FindFeature(features, LV2_LOG__log));
  const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
  if (!log || !log->printf || !map || !map->map) {
    return;
  }
  const LV2_URID error = map->map(map->handle, LV2_LOG__Error);
  if (!CorvelSupportsSampleRate(sampleRate)) {
    log->printf(log->handle, error,
                CORVEL_EFFECT_NAME ": %.10g Hz is not a sample rate " CORVEL_EFFECT_NAME
                                   " runs at (%.10g Hz to %.10g Hz)\n",
                sampleRate, CORVEL_MIN_SAMPLE_RATE, CORVEL_MAX_SAMPLE_RATE);
  } else {
    log->printf(log->handle, error, CORVEL_EFFECT_NAME ": out of memory\n");
  }
}

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features) {
  // A rate the effect does not run at is refused by PrepareForHost.
  if (!descriptor) {
    return nullptr;
  }
  try {
    auto inst = std::make_unique<LV2Instance>();
    inst->mBundlePath.Set(bundlePath);
    inst->mInfo = {sampleRate, inst->mBundlePath.Get(), features, ChannelsOf(descriptor)};
    inst->mPlug = MakeEffect(inst->mInfo);
    // The features are the host's to keep; only construction reads them.
    inst->mInfo.mFeatures = nullptr;
    if (inst->mPlug && inst->mPlug->PrepareForHost()) {
      return inst.release();
    }
  } catch (...) {
  }
  LogRefusal(features, sampleRate);
  return nullptr;
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
  FromHandle(handle)->mPlug->ConnectPort(port, data);
}

void Activate(LV2_Handle handle) {
  LV2Instance* inst = FromHandle(handle);
  if (inst->mWasActivated) {
    // Construct the fresh effect before letting the old one go: if memory
    // runs out, the host keeps a working (if not forgetful) instance.
    IPluginLV2* fresh = MakeEffect(inst->mInfo);
    bool adopted = false;
    if (fresh) {
      try {
        adopted = fresh->AdoptHostSetup(*inst->mPlug);
      } catch (...) {
        adopted = false;
      }
    }
    if (adopted) {
      delete inst->mPlug;
      inst->mPlug = fresh;
    } else {
      delete fresh;
    }
  }
  inst->mPlug->Activate();
  inst->mWasActivated = true;
}

void Run(LV2_Handle handle, uint32_t nFrames) {
  FromHandle(handle)->mPlug->Run(nFrames);
}

void Deactivate(LV2_Handle handle) {
  FromHandle(handle)->mPlug->Deactivate();
}

void Cleanup(LV2_Handle handle) {
  delete FromHandle(handle);
}

const void* ExtensionData(const char* /*uri*/) {
  return nullptr;
}

const LV2_Descriptor kStereo = {
    CORVEL_LV2_URI_STEREO, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup,
    ExtensionData};
const LV2_Descriptor kMono = {CORVEL_LV2_URI_MONO, Instantiate, ConnectPort,  Activate, Run,
                              Deactivate,          Cleanup,     ExtensionData};

int ChannelsOf(const LV2_Descriptor* descriptor) {
  return descriptor == &kMono ? 1 : 2;
}

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  switch (index) {
  case 0:
    return &kStereo;
  case 1:
    return &kMono;
  default:
    return nullptr;
  }
}
