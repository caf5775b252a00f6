/*
 * Runs an effect inside an LV2 host. The constructor reads the sample rate and any stated maximum
 * block length. PrepareForHost sizes the port tables and scratch buffers, and ConnectPort records
 * the host's buffers. Run passes changed control ports into the parameters, then processes audio
 * in block-sized chunks. Activate, Deactivate and Run all take the plug-in mutex, so Run never
 * overlaps a reset.
 */
#include "IPluginLV2.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Returns the data of the first feature whose URI matches; a null list gives null.
const void* FindFeature(const LV2_Feature* const* features, const char* uri) {
  for (const LV2_Feature* const* f = features; f && *f; ++f) {
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) {
      return (*f)->data;
    }
  }
  return nullptr;
}

// The largest block the host promises to run, from its options; 0 when it
// states none we can read.
int HostMaxBlockLength(const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
  const auto* options =
      static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
  if (!map || !map->map || !options) {
    return 0;
  }
  // Option keys and types are URIDs, so both URIs are first mapped through the host's map.
  const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
  // The options list ends at an entry whose key is 0 and whose value is null.
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value; ++o) {
    if (o->context == LV2_OPTIONS_INSTANCE && o->key == maxKey && o->type == intType &&
        o->size == sizeof(int32_t) && o->value) {
      // Only an instance-context option of 32-bit atom:Int type counts. Its value is returned as
      // it is, and ChooseBlockSize handles zero or negative values.
      return *static_cast<const int32_t*>(o->value);
    }
  }
  return 0;
}

// For example, 0 or -1 give 4096, 1024 stays 1024, and 16384 is capped at 8192.
int ChooseBlockSize(int hostMax) {
  if (hostMax <= 0) {
    return IPluginLV2::kDefaultBlockSize;
  }
  return std::min(hostMax, IPluginLV2::kLargestBlockSize);
}

} // namespace

IPluginLV2::IPluginLV2(IPluginInstanceInfo instanceInfo, int nParams, const char* channelIOStr,
                       int nPresets, const char* effectName, const char* productName,
                       const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
                       bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int /*plugScChans*/)
    : IPluginBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion,
                  uniqueID, mfrID, latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPILV2),
      mNChannels(instanceInfo.mNChannels),
      mHostBlockSize(ChooseBlockSize(HostMaxBlockLength(instanceInfo.mFeatures))),
      mBundlePath(instanceInfo.mBundlePath) {
  SetSampleRate(instanceInfo.mSampleRate);
}

bool IPluginLV2::PrepareForHost() {
  if (mNChannels < 1 || mNChannels > 2 || !LegalIO(mNChannels, mNChannels) ||
      !IsSampleRateSupported(GetSampleRate())) {
    return false;
  }
  const int nParams = NParams();
  // The table is resized only when the parameter count differs, and new slots then start
  // unconnected; an instance prepared again keeps its connections.
  if (mControlPorts.GetSize() != nParams) {
    if (!mControlPorts.Resize(nParams) || !mAppliedControls.Resize(nParams)) {
      return false;
    }
    std::fill_n(mControlPorts.Get(), nParams, nullptr);
  }
  // NaN never compares equal, so the first Run after this applies every connected port.
  std::fill_n(mAppliedControls.Get(), nParams, std::numeric_limits<float>::quiet_NaN());

  SetBlockSize(mHostBlockSize);
  // The base may not accept the requested size, so it is read back. The scratch buffers are one
  // block long, which is the most ProcessChunk ever uses.
  if (GetBlockSize() != mHostBlockSize || !mSilence.Resize(mHostBlockSize) ||
      !mDiscard.Resize(mHostBlockSize)) {
    return false;
  }
  std::fill_n(mSilence.Get(), mHostBlockSize, 0.0f);

  // The mono plug-in leaves the second channel unconnected: the effect reads
  // zeros there and its second output goes to scratch.
  SetInputChannelConnections(0, mNChannels, true);
  SetInputChannelConnections(mNChannels, NInChannels() - mNChannels, false);
  SetOutputChannelConnections(0, mNChannels, true);
  SetOutputChannelConnections(mNChannels, NOutChannels() - mNChannels, false);
  return true;
}

bool IPluginLV2::AdoptHostSetup(const IPluginLV2& other) {
  // This is set before PrepareForHost runs, so the block size and scratch buffers follow the other
  // instance's choice.
  mHostBlockSize = other.mHostBlockSize;
  if (mNChannels != other.mNChannels || !PrepareForHost() ||
      mControlPorts.GetSize() != other.mControlPorts.GetSize()) {
    return false;
  }
  // Connections are pointers into host buffers; copying them lets the new instance run without
  // fresh ConnectPort calls.
  std::copy_n(other.mControlPorts.Get(), mControlPorts.GetSize(), mControlPorts.Get());
  std::copy_n(other.mAudioIn, 2, mAudioIn);
  std::copy_n(other.mAudioOut, 2, mAudioOut);
  return true;
}

void IPluginLV2::ConnectPort(uint32_t port, void* data) {
  const LV2PortLayout layout = GetPortLayout();
  if (port >= static_cast<uint32_t>(layout.NPorts())) {
    return;
  }
  const int p = static_cast<int>(port);
  if (layout.IsControlPort(p)) {
    if (p < mControlPorts.GetSize()) {
      mControlPorts.Get()[p] = static_cast<const float*>(data);
    }
  } else if (layout.IsAudioInPort(p)) {
    const int ch = p - layout.AudioInPort(0);
    // ch cannot be negative, since the port lies in the audio-input range; the bound protects the
    // two-slot array.
    if (ch < 2) {
      mAudioIn[ch] = static_cast<const float*>(data);
    }
  } else if (layout.IsAudioOutPort(p)) {
    const int ch = p - layout.AudioOutPort(0);
    if (ch < 2) {
      mAudioOut[ch] = static_cast<float*>(data);
    }
  }
}

void IPluginLV2::Activate() {
  Core_MutexLock lock(GetMutex());
  OnParamReset();
  Reset();
  OnActivate(true);
  // Marks every port as not yet applied, so the next Run sends each connected value again after
  // the reset.
  std::fill_n(mAppliedControls.Get(), mAppliedControls.GetSize(),
              std::numeric_limits<float>::quiet_NaN());
  mActive = true;
}

void IPluginLV2::Deactivate() {
  Core_MutexLock lock(GetMutex());
  OnActivate(false);
  mActive = false;
}

void IPluginLV2::Run(uint32_t nFrames) {
  Core_MutexLock lock(GetMutex());
  if (!mActive) {
    SilenceOutputs(nFrames);
    return;
  }
  ApplyControlPorts();
  const auto block = static_cast<uint32_t>(GetBlockSize());
  // For example, 10000 frames with a block of 4096 run as chunks of 4096, 4096 and 1808, at
  // offsets 0, 4096 and 8192.
  for (uint32_t done = 0; done < nFrames;) {
    const uint32_t n = std::min(nFrames - done, block);
    ProcessChunk(done, static_cast<int>(n));
    done += n;
  }
}

// A port the host moved takes the host's road; a port that holds what was
// applied last, or not a number, changes nothing.
void IPluginLV2::ApplyControlPorts() {
  for (int i = 0; i < mControlPorts.GetSize(); ++i) {
    const float* pPort = mControlPorts.Get()[i];
    if (!pPort) {
      continue;
    }
    const float value = *pPort;
    float& applied = mAppliedControls.Get()[i];
    // A NaN port leaves applied untouched, so a later real value still goes through.
    if (std::isnan(value) || value == applied) {
      continue;
    }
    applied = value;
    SetParameterFromHost(i, value);
  }
}

void IPluginLV2::ProcessChunk(uint32_t offset, int nFrames) {
  float* ins[2];
  float* outs[2];
  for (int ch = 0; ch < mNChannels; ++ch) {
    // The effect only reads its inputs; the base's float road takes them unqualified.
    ins[ch] = mAudioIn[ch] ? const_cast<float*>(mAudioIn[ch]) + offset : mSilence.Get();
    outs[ch] = mAudioOut[ch] ? mAudioOut[ch] + offset : mDiscard.Get();
  }
  AttachInputBuffers(0, mNChannels, ins, nFrames);
  AttachOutputBuffers(0, mNChannels, outs);
  if (IsBypassed()) {
    PassThroughBuffers(0.0f, nFrames);
  } else {
    ProcessBuffers(0.0f, nFrames);
  }
}

void IPluginLV2::SilenceOutputs(uint32_t nFrames) {
  for (int ch = 0; ch < mNChannels; ++ch) {
    if (mAudioOut[ch]) {
      std::fill_n(mAudioOut[ch], nFrames, 0.0f);
    }
  }
}

EHost IPluginLV2::GetHost() {
  // LV2 does not tell a plug-in who hosts it.
  if (mHost == kHostUninit) {
    SetHost("", 0);
  }
  return mHost;
}
