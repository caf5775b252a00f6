// IPluginAU: buses over the plug-in's channels, stream formats and channel
// negotiation, input connections and render callbacks, and the render call.
//
// The host sees non-interleaved 32-bit float audio, one buffer per channel;
// the base converts to and from its double-precision processing.
#include "IPluginAUTypes.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <new>

namespace {

constexpr UInt32 kBytesPerSample = sizeof(Float32);
// Channel configurations never name more channels than this (the base reads
// larger counts as malformed).
constexpr int kMaxPlugChannels = 1024;

// The stream description get stream format reports.
AudioStreamBasicDescription MakeDefaultASBD(double sampleRate, int nChannels, bool interleaved) {
  AudioStreamBasicDescription asbd{};
  asbd.mSampleRate = sampleRate;
  asbd.mFormatID = kAudioFormatLinearPCM;
  asbd.mFormatFlags =
      kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked;
  const UInt32 channels = static_cast<UInt32>(std::max(nChannels, 0));
  if (interleaved) {
    asbd.mBytesPerPacket = asbd.mBytesPerFrame = kBytesPerSample * channels;
  } else {
    asbd.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
    asbd.mBytesPerPacket = asbd.mBytesPerFrame = kBytesPerSample;
  }
  asbd.mFramesPerPacket = 1;
  asbd.mChannelsPerFrame = channels;
  asbd.mBitsPerChannel = 8 * kBytesPerSample;
  asbd.mReserved = 0;
  return asbd;
}

// Whether a stream description is the one layout render exchanges: linear
// PCM, one buffer per channel of 32-bit floats in the processor's own byte
// order. Anything else would be read and written as such floats all the same,
// so it is refused rather than accepted and misread.
bool IsFloatBufferFormat(const AudioStreamBasicDescription& asbd) {
  const UInt32 flags = asbd.mFormatFlags;
  return asbd.mFormatID == kAudioFormatLinearPCM && (flags & kAudioFormatFlagIsFloat) &&
         !(flags & kAudioFormatFlagIsSignedInteger) && (flags & kAudioFormatFlagIsNonInterleaved) &&
         (flags & kAudioFormatFlagIsBigEndian) == kAudioFormatFlagsNativeEndian &&
         asbd.mBitsPerChannel == 8 * kBytesPerSample && asbd.mBytesPerFrame == kBytesPerSample &&
         asbd.mBytesPerPacket == kBytesPerSample && asbd.mFramesPerPacket == 1;
}

// Appends a new record the list then owns; throws bad_alloc when memory runs out.
template <class T> T* AddNew(Core_PtrList<T>& list) {
  T* p = new T();
  if (!list.Add(p)) {
    delete p;
    throw std::bad_alloc();
  }
  return p;
}

void AddBus(Core_PtrList<BusChannels>& buses, int firstChannel, int nChannels) {
  BusChannels* pBus = AddNew(buses);
  pBus->mPlugChannelStartIdx = firstChannel;
  pBus->mNPlugChannels = nChannels;
}

} // namespace

// ---- Bus layout ----

void IPluginAU::BuildBuses(int plugScChans) {
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  const int nSideChain = std::clamp(plugScChans, 0, nIn);
  try {
    if (nIn > 0) {
      if (nSideChain > 0) {
        AddBus(mInBuses, 0, nIn - nSideChain);
        AddBus(mInBuses, nIn - nSideChain, nSideChain);
        SetInputBusLabel(0, "main input");
      } else {
        AddBus(mInBuses, 0, nIn);
        SetInputBusLabel(0, "input");
      }
      // Labelled even when there is no auxiliary bus.
      SetInputBusLabel(1, "aux input");
    }
    for (int i = 0; i < mInBuses.GetSize(); ++i) {
      AddNew(mInBusConnections);
    }
    if (IsInst()) {
      const int nBuses = (nOut + 1) / 2;
      for (int i = 0; i < nBuses; ++i) {
        AddBus(mOutBuses, 2 * i, std::min(nOut - 2 * i, 2));
        char label[32];
        std::snprintf(label, sizeof label, "output %i", i + 1);
        SetOutputBusLabel(i, label);
      }
    } else {
      AddBus(mOutBuses, 0, nOut);
      SetOutputBusLabel(0, "output");
    }
  } catch (...) {
    // The destructor does not run for a failed construction.
    mInBuses.Empty(true);
    mOutBuses.Empty(true);
    mInBusConnections.Empty(true);
    throw;
  }
}

BusChannels* IPluginAU::GetBus(AudioUnitScope scope, AudioUnitElement element) const {
  const int idx = static_cast<int>(std::min<UInt32>(element, 0x7FFFFFFF));
  switch (scope) {
  case kAudioUnitScope_Input:
    return mInBuses.Get(idx);
  case kAudioUnitScope_Output:
  case kAudioUnitScope_Global:
    return mOutBuses.Get(idx);
  default:
    return nullptr;
  }
}

int IPluginAU::NHostChannelsConnected(const Core_PtrList<BusChannels>& buses, int excludeIdx) {
  bool any = false;
  int n = 0;
  for (int i = 0; i < buses.GetSize(); ++i) {
    const BusChannels* pBus = buses.Get(i);
    if (i != excludeIdx && pBus->mNHostChannels >= 0) {
      any = true;
      n += pBus->mNHostChannels;
    }
  }
  return any ? n : -1;
}

bool IPluginAU::CheckLegalIO(AudioUnitScope scope, int busIdx, int nChannels) {
  int nIn = 0;
  int nOut = 0;
  if (scope == kAudioUnitScope_Input) {
    nIn = std::max(NHostChannelsConnected(mInBuses, busIdx), 0) + nChannels;
    nOut = mActive ? NHostChannelsConnected(mOutBuses) : -1;
  } else {
    nIn = mActive ? NHostChannelsConnected(mInBuses) : -1;
    nOut = std::max(NHostChannelsConnected(mOutBuses, busIdx), 0) + nChannels;
  }
  return LegalIO(nIn, nOut);
}

void IPluginAU::AssessInputConnections() {
  Core_MutexLock lock(GetMutex());
  std::bitset<kMaxPlugChannels> wasConnected;
  const int nIn = std::min(NInChannels(), kMaxPlugChannels);
  for (int c = 0; c < nIn; ++c) {
    wasConnected[static_cast<size_t>(c)] = IsInChannelConnected(c);
  }
  SetInputChannelConnections(0, NInChannels(), false);

  for (int i = 0; i < mInBuses.GetSize(); ++i) {
    BusChannels* pBus = mInBuses.Get(i);
    InputBusLink* pLink = mInBusConnections.Get(i);
    if (pLink->mUpstreamRenderProc && pLink->mUpstreamObj) {
      pLink->mInputType = EAUInputType::DirectFastProc;
    } else if (pLink->mUpstreamUnit) {
      pLink->mInputType = EAUInputType::DirectNoFastProc;
    } else if (pLink->mUpstreamRenderCallback.inputProc) {
      pLink->mInputType = EAUInputType::RenderCallback;
    } else {
      pLink->mInputType = EAUInputType::NotConnected;
    }
    pBus->mConnected = pLink->mInputType != EAUInputType::NotConnected;
    if (pBus->mConnected) {
      if (pBus->mNHostChannels < 0) {
        pBus->mNHostChannels = pBus->mNPlugChannels;
      }
      const int first = pBus->mPlugChannelStartIdx;
      SetInputChannelConnections(first, pBus->mNHostChannels, true);
      SetInputChannelConnections(first + pBus->mNHostChannels,
                                 std::max(pBus->mNPlugChannels - pBus->mNHostChannels, 0), false);
    }
  }

  // A channel that stops being connected is read from its scratch buffer,
  // which still holds its last input: it must read silence instead.
  for (int c = 0; c < nIn; ++c) {
    if (wasConnected[static_cast<size_t>(c)] && !IsInChannelConnected(c)) {
      ZeroScratchBuffers();
      break;
    }
  }
}

// ---- Stream formats, connections, render callbacks ----

OSStatus IPluginAU::GetStreamFormat(AudioUnitScope scope, AudioUnitElement element, void* pData) {
  const BusChannels* pBus = GetBus(scope, element);
  if (!pBus) {
    return kAudioUnitErr_InvalidProperty;
  }
  const int nChannels = pBus->mNHostChannels >= 0 ? pBus->mNHostChannels : pBus->mNPlugChannels;
  *static_cast<AudioStreamBasicDescription*>(pData) =
      MakeDefaultASBD(GetSampleRate(), nChannels, false);
  return noErr;
}

OSStatus IPluginAU::SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription* pASBD) {
  BusChannels* pBus = GetBus(scope, element);
  if (!pBus) {
    return kAudioUnitErr_InvalidProperty;
  }
  pBus->mNHostChannels = 0;
  // An output bus connects its channels again on its next render: the
  // channels a render left connected would otherwise keep writing into the
  // buffers of a render gone by when the new count equals the host's buffers.
  if (scope != kAudioUnitScope_Input) {
    pBus->mConnected = false;
  }
  const UInt32 nChannels = pASBD->mChannelsPerFrame;
  // More channels than the input buffer list holds are refused, and so is a
  // rate the plug-in does not run at (0 leaves the rate as it is).
  const bool accepted =
      nChannels > 0 && nChannels <= static_cast<UInt32>(kMaxBusChannels) &&
      CheckLegalIO(scope, static_cast<int>(element), static_cast<int>(nChannels)) &&
      IsFloatBufferFormat(*pASBD) &&
      (pASBD->mSampleRate == 0.0 || IsSampleRateSupported(pASBD->mSampleRate));
  if (accepted) {
    pBus->mNHostChannels = static_cast<int>(nChannels);
    if (pASBD->mSampleRate > 0.0) {
      SetSampleRate(pASBD->mSampleRate);
    }
  }
  AssessInputConnections();
  return accepted ? OSStatus{noErr} : OSStatus{kAudioUnitErr_InvalidProperty};
}

OSStatus IPluginAU::SetConnection(const void* pData) {
  const auto& connection = *static_cast<const AudioUnitConnection*>(pData);
  InputBusLink* pLink = mInBusConnections.Get(
      static_cast<int>(std::min<UInt32>(connection.destInputNumber, 0x7FFFFFFF)));
  if (!pLink) {
    return kAudioUnitErr_InvalidProperty;
  }
  *pLink = InputBusLink();
  AudioUnit source = connection.sourceAudioUnit;
  bool ok = true;
  if (source == mCI && source) {
    // Pulling from itself would never end.
    ok = false;
  } else if (source) {
    AudioStreamBasicDescription asbd{};
    UInt32 size = sizeof asbd;
    const OSStatus getResult =
        AudioUnitGetProperty(source, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                             connection.sourceOutputNumber, &asbd, &size);
    // Without the source's format there is none to take on: the input keeps
    // its own rather than being refused an empty one, which would leave it
    // no channels and the unit unable to initialise.
    const OSStatus setResult =
        getResult != noErr ? getResult
                           : SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                                         connection.destInputNumber, &asbd, sizeof asbd);
    ok = getResult == noErr && setResult == noErr;
    if (ok) {
      pLink->mUpstreamUnit = source;
      pLink->mUpstreamBusIdx = connection.sourceOutputNumber;
      AudioUnitRenderProc renderProc = nullptr;
      UInt32 procSize = sizeof renderProc;
      if (AudioUnitGetProperty(source, kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global,
                               kAudioUnitRenderSelect, &renderProc, &procSize) == noErr) {
        pLink->mUpstreamRenderProc = renderProc;
        pLink->mUpstreamObj = GetComponentInstanceStorage(source);
      }
    }
  }
  AssessInputConnections();
  return ok ? OSStatus{noErr} : OSStatus{kAudioUnitErr_InvalidProperty};
}

OSStatus IPluginAU::SetRenderCallback(AudioUnitElement element, const void* pData) {
  InputBusLink* pLink =
      mInBusConnections.Get(static_cast<int>(std::min<UInt32>(element, 0x7FFFFFFF)));
  if (!pLink) {
    return kAudioUnitErr_InvalidProperty;
  }
  const auto& callback = *static_cast<const AURenderCallbackStruct*>(pData);
  *pLink = InputBusLink();
  if (callback.inputProc) {
    pLink->mUpstreamRenderCallback = callback;
  }
  AssessInputConnections();
  return noErr;
}

// ---- Render ----

bool IPluginAU::OutputChannelsConnectedAre(int first, int nConnected, int nChannels) const {
  for (int k = 0; k < nChannels; ++k) {
    if (IsOutChannelConnected(first + k) != (k < nConnected)) {
      return false;
    }
  }
  return true;
}

OSStatus IPluginAU::DoRender(AudioUnitRenderActionFlags* /*ioActionFlags*/,
                             const AudioTimeStamp* pTimeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                             AudioBufferList* pBufferList) {
  Core_MutexLock lock(GetMutex());
  // The mutex is recursive, so only this thread can be inside already: a
  // chain of connections that leads back here.
  if (mInRender) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  mInRender = true;
  const OSStatus result = RenderProc(pTimeStamp, outputBusIdx, nFrames, pBufferList);
  mInRender = false;
  return result;
}

int IPluginAU::CallRenderNotifications(int n, UInt32 flags, const AudioTimeStamp* pTimeStamp,
                                       UInt32 outputBusIdx, UInt32 nFrames,
                                       AudioBufferList* pBufferList) {
  for (int i = 0; i < n;) {
    const AURenderCallbackStruct* pNotify = mRenderNotify.Get(i);
    if (!pNotify) {
      break;
    }
    const AURenderCallbackStruct notify = *pNotify;
    AudioUnitRenderActionFlags actionFlags = flags;
    notify.inputProc(notify.inputProcRefCon, &actionFlags, pTimeStamp, outputBusIdx, nFrames,
                     pBufferList);
    // A notification may remove itself or others while the list is walked:
    // when this entry has left its place, one of the n went and the next one
    // to call has moved into it.
    if (mRenderNotify.Get(i) == pNotify) {
      ++i;
    } else {
      --n;
    }
  }
  return n;
}

OSStatus IPluginAU::PullInputs(const AudioTimeStamp* pTimeStamp, UInt32 nFrames) {
  for (int i = 0; i < mInBuses.GetSize(); ++i) {
    const BusChannels* pBus = mInBuses.Get(i);
    const InputBusLink* pLink = mInBusConnections.Get(i);
    if (!pBus->mConnected) {
      continue;
    }
    const int nHost = pBus->mNHostChannels;
    const int first = pBus->mPlugChannelStartIdx;
    if (nHost < 0 || nHost > kMaxBusChannels || nHost > pBus->mNPlugChannels) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    CorvelMacAudioBufferListStorage<kMaxBusChannels> storage;
    AudioBufferList* pList = storage.list();
    pList->mNumberBuffers = static_cast<UInt32>(nHost);
    for (int j = 0; j < nHost; ++j) {
      pList->mBuffers[j] = {1, nFrames * kBytesPerSample, nullptr};
    }
    AudioUnitRenderActionFlags flags = 0;
    OSStatus result = noErr;
    switch (pLink->mInputType) {
    case EAUInputType::DirectFastProc:
      result = pLink->mUpstreamRenderProc(pLink->mUpstreamObj, &flags, pTimeStamp,
                                          pLink->mUpstreamBusIdx, nFrames, pList);
      break;
    case EAUInputType::DirectNoFastProc:
      result = AudioUnitRender(pLink->mUpstreamUnit, &flags, pTimeStamp, pLink->mUpstreamBusIdx,
                               nFrames, pList);
      break;
    case EAUInputType::RenderCallback:
      for (int j = 0; j < nHost; ++j) {
        pList->mBuffers[j].mData = mInScratchBuf.Get() + static_cast<size_t>(first + j) * nFrames;
      }
      result = pLink->mUpstreamRenderCallback.inputProc(
          pLink->mUpstreamRenderCallback.inputProcRefCon, &flags, pTimeStamp,
          static_cast<UInt32>(i), nFrames, pList);
      break;
    case EAUInputType::NotConnected:
      break;
    }
    if (result != noErr) {
      return result;
    }
    // The source may hand back buffers of its own; they must hold the block.
    for (int j = 0; j < nHost; ++j) {
      const AudioBuffer& buffer = pList->mBuffers[j];
      if (!buffer.mData || buffer.mDataByteSize < nFrames * kBytesPerSample) {
        return kAudioUnitErr_InvalidPropertyValue;
      }
    }
    for (int j = 0; j < nHost; ++j) {
      float* pData = static_cast<float*>(pList->mBuffers[j].mData);
      AttachInputBuffers(first + j, 1, &pData, static_cast<int>(nFrames));
    }
  }
  return noErr;
}

OSStatus IPluginAU::RenderProc(const AudioTimeStamp* pTimeStamp, UInt32 outputBusIdx,
                               UInt32 nFrames, AudioBufferList* pBufferList) {
  // Before Initialize the effect's settings are not in place (processing
  // would divide by targets never set): nothing is pulled, processed or
  // called back.
  if (!mActive) {
    return kAudioUnitErr_Uninitialized;
  }
  BusChannels* pOut = mOutBuses.Get(static_cast<int>(std::min<UInt32>(outputBusIdx, 0x7FFFFFFF)));
  if (!pTimeStamp || !(pTimeStamp->mFlags & kAudioTimeStampSampleTimeValid) || !pOut ||
      nFrames > static_cast<UInt32>(GetBlockSize()) || !pBufferList) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  // Every buffer must be one of the bus's channels, and memory the host gave
  // must hold the block.
  const UInt32 nBuffers = pBufferList->mNumberBuffers;
  if (nBuffers > static_cast<UInt32>(pOut->mNPlugChannels)) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  for (UInt32 k = 0; k < nBuffers; ++k) {
    const AudioBuffer& buffer = pBufferList->mBuffers[k];
    if (buffer.mData && buffer.mDataByteSize < nFrames * kBytesPerSample) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
  }

  // After the render, the notifications called before it that are still there.
  const int nNotify =
      CallRenderNotifications(mRenderNotify.GetSize(), kAudioUnitRenderAction_PreRender, pTimeStamp,
                              outputBusIdx, nFrames, pBufferList);

  // A second output bus rendered for the same time reuses the input.
  if (pTimeStamp->mSampleTime != mLastRenderSampleTime) {
    const OSStatus result = PullInputs(pTimeStamp, nFrames);
    if (result != noErr) {
      return result;
    }
    mLastRenderSampleTime = pTimeStamp->mSampleTime;
  }

  const int first = pOut->mPlugChannelStartIdx;
  // A count of -1 compares as the larger one.
  const int c = static_cast<int>(std::min(static_cast<UInt32>(pOut->mNHostChannels), nBuffers));
  // A render given fewer buffers than the host's channels left the rest
  // unconnected: when the buffers are all there again, so are the channels.
  if (!pOut->mConnected || static_cast<UInt32>(pOut->mNHostChannels) != nBuffers ||
      !OutputChannelsConnectedAre(first, c, pOut->mNPlugChannels)) {
    SetOutputChannelConnections(first, c, true);
    SetOutputChannelConnections(first + c, std::max(pOut->mNPlugChannels - c, 0), false);
    pOut->mConnected = true;
  }
  for (UInt32 k = 0; k < nBuffers; ++k) {
    AudioBuffer& buffer = pBufferList->mBuffers[k];
    if (!buffer.mData) {
      // The host gave no memory: it reads the block from ours.
      buffer.mData =
          mOutScratchBuf.Get() + static_cast<size_t>(first + static_cast<int>(k)) * nFrames;
      buffer.mDataByteSize = nFrames * kBytesPerSample;
    }
    float* pData = static_cast<float*>(buffer.mData);
    AttachOutputBuffers(first + static_cast<int>(k), 1, &pData);
  }

  int nConnected = 0;
  while (nConnected < mOutBuses.GetSize() && mOutBuses.Get(nConnected)->mConnected) {
    ++nConnected;
  }
  const int lastConnected = nConnected - 1;
  if (static_cast<int>(outputBusIdx) == lastConnected) {
    const int nOutBuses = mOutBuses.GetSize();
    if (nConnected < nOutBuses) {
      SetOutputChannelConnections(2 * nConnected, 2 * nOutBuses - 2 * nConnected, false);
    }
    if (IsBypassed()) {
      PassThroughBuffers(0.0f, static_cast<int>(nFrames));
    } else {
      ProcessBuffers(0.0f, static_cast<int>(nFrames));
    }
  }

  CallRenderNotifications(nNotify, kAudioUnitRenderAction_PostRender, pTimeStamp, outputBusIdx,
                          nFrames, pBufferList);
  return noErr;
}
