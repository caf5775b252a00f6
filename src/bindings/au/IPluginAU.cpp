// IPluginAU: construction, the plug-in side (notifications, host time), and
// the host operations other than properties, rendering and saved state.
#include "AUUtilities.h"
#include "IPluginAUTypes.h"

#include <algorithm>
#include <new>
#include <type_traits>

// The header spells these platform types in standard types; they must agree.
static_assert(std::is_same_v<IPluginAU::Status, OSStatus>);
// The remaining assertions tie each alias and each HostCallbacks member the header spells in
// standard types to the platform type it stands for. Parameter ids share the PropertyID alias. A
// mismatch therefore stops the build instead of surfacing as a bad call across the host boundary.
static_assert(std::is_same_v<IPluginAU::PropertyID, AudioUnitPropertyID>);
static_assert(std::is_same_v<IPluginAU::PropertyID, AudioUnitParameterID>);
static_assert(std::is_same_v<IPluginAU::Scope, AudioUnitScope>);
static_assert(std::is_same_v<IPluginAU::Element, AudioUnitElement>);
static_assert(std::is_same_v<IPluginAU::Flag, Boolean>);
static_assert(std::is_same_v<IPluginAU::UnitHandle, AudioUnit>);
static_assert(std::is_same_v<IPluginAU::PropertyListener, AudioUnitPropertyListenerProc>);
static_assert(std::is_same_v<IPluginAU::RenderCallback, AURenderCallback>);
static_assert(std::is_same_v<std::uint32_t, AudioUnitRenderActionFlags>);
static_assert(std::is_same_v<float, AudioUnitParameterValue>);
static_assert(std::is_same_v<decltype(IPluginAU::HostCallbacks::beatAndTempoProc),
                             HostCallback_GetBeatAndTempo>);
static_assert(std::is_same_v<decltype(IPluginAU::HostCallbacks::musicalTimeLocationProc),
                             HostCallback_GetMusicalTimeLocation>);
static_assert(std::is_same_v<decltype(IPluginAU::HostCallbacks::transportStateProc),
                             HostCallback_GetTransportState>);

namespace {

// Builds one global-scope event on element 0 and hands it to AUEventListenerNotify with no
// listener and no object. The int index becomes the parameter id as it is, with no range check.
void NotifyParamEvent(AudioUnit ci, AudioUnitEventType type, int paramIdx) {
  AudioUnitEvent event{};
  event.mEventType = type;
  event.mArgument.mParameter = {ci, static_cast<AudioUnitParameterID>(paramIdx),
                                kAudioUnitScope_Global, 0};
  AUEventListenerNotify(nullptr, nullptr, &event);
}

} // namespace

// The base receives the shared description first. The two instance texts are then copied into
// owned strings, which is why the caller's texts need outlive construction only. Buses are built
// before AssessInputConnections inspects them, and the 1024-frame block size is sized last, in
// this order.
IPluginAU::IPluginAU(IPluginInstanceInfo instanceInfo, int nParams, const char* channelIOStr,
                     int nPresets, const char* effectName, const char* productName,
                     const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
                     bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans)
    : IPluginBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion,
                  uniqueID, mfrID, latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIAU) {
  mBundleID.Set(instanceInfo.mBundleID);
  mCocoaViewFactoryClassName.Set(instanceInfo.mCocoaViewFactoryClassName);
  BuildBuses(plugScChans);
  AssessInputConnections();
  SetBlockSize(1024);
}

// Empties every record list the binding fills, passing true as the remove operations do when they
// drop a record they allocated with new.
IPluginAU::~IPluginAU() {
  mRenderNotify.Empty(true);
  mInBuses.Empty(true);
  mOutBuses.Empty(true);
  mInBusConnections.Empty(true);
  mPropertyListeners.Empty(true);
}

// ---- Plug-in side ----

void IPluginAU::BeginInformHostOfParamChange(int paramIdx) {
  // Opens a gesture; the matching End call closes it, and the value events sent in between belong
  // to it.
  NotifyParamEvent(mCI, kAudioUnitEvent_BeginParameterChangeGesture, paramIdx);
}

// The event carries only the parameter id. A listener that wants the value calls DoGetParameter,
// which takes the mutex and reads IParam::Value.
void IPluginAU::InformHostOfParamChange(int paramIdx, double /*normalizedValue*/) {
  // Listeners read the value back through get parameter.
  NotifyParamEvent(mCI, kAudioUnitEvent_ParameterValueChange, paramIdx);
}

void IPluginAU::EndInformHostOfParamChange(int paramIdx) {
  NotifyParamEvent(mCI, kAudioUnitEvent_EndParameterChangeGesture, paramIdx);
}

// Goes through the property listeners rather than the parameter event path. A listener then reads
// the preset back through GetPresetProperty.
void IPluginAU::InformHostOfProgramChange() {
  InformListeners(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global);
}

// With no transport proc the answer is 0; the other outputs of the proc are read into locals and
// dropped.
int IPluginAU::GetSamplePos() {
  if (!mHostCallbacks.transportStateProc) {
    return 0;
  }
  Boolean playing = 0, changed = 0, cycling = 0;
  Float64 sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
  mHostCallbacks.transportStateProc(mHostCallbacks.hostUserData, &playing, &changed, &sample,
                                    &cycling, &cycleStart, &cycleEnd);
  // Adding 0.5 before truncating rounds a positive sample time to the nearest frame: 44099.6
  // becomes 44100.
  return TruncToInt(sample + 0.5);
}

// A positive host tempo is cached in mTempo. A missing proc, or a host reporting 0 or less,
// returns the last cached tempo, which is 120 until a host has reported one.
double IPluginAU::GetTempo() {
  if (mHostCallbacks.beatAndTempoProc) {
    Float64 beat = 0.0, tempo = 0.0;
    mHostCallbacks.beatAndTempoProc(mHostCallbacks.hostUserData, &beat, &tempo);
    if (tempo > 0.0) {
      mTempo = tempo;
    }
  }
  return mTempo;
}

// With no musical-time proc the outputs keep whatever the caller put in them; either output
// pointer may be null.
void IPluginAU::GetTimeSig(int* pNumerator, int* pDenominator) {
  if (!mHostCallbacks.musicalTimeLocationProc) {
    return;
  }
  UInt32 deltaToNextBeat = 0, denominator = 0;
  Float32 numerator = 0.0f;
  Float64 downBeat = 0.0;
  mHostCallbacks.musicalTimeLocationProc(mHostCallbacks.hostUserData, &deltaToNextBeat, &numerator,
                                         &denominator, &downBeat);
  if (pNumerator) {
    *pNumerator = TruncToInt(numerator);
  }
  // The host's unsigned denominator is clamped to the largest int so a huge value cannot turn
  // negative in the cast.
  if (pDenominator) {
    *pDenominator = static_cast<int>(std::min<UInt32>(denominator, 0x7FFFFFFF));
  }
}

// Each host proc is optional and is queried on its own. Tempo, position, sample, cycle and
// last-bar fields are overwritten only when the host reports a positive value, so a reported 0
// leaves the caller's value, for example mSamplePos at the song start. Unlike GetTempo, the tempo
// found here is not cached in mTempo.
void IPluginAU::GetTime(ITimeInfo* pTimeInfo) {
  if (!pTimeInfo) {
    return;
  }
  void* userData = mHostCallbacks.hostUserData;
  if (mHostCallbacks.beatAndTempoProc) {
    Float64 beat = 0.0, tempo = 0.0;
    mHostCallbacks.beatAndTempoProc(userData, &beat, &tempo);
    if (tempo > 0.0) {
      pTimeInfo->mTempo = tempo;
    }
    if (beat > 0.0) {
      pTimeInfo->mPPQPos = beat;
    }
  }
  if (mHostCallbacks.transportStateProc) {
    Boolean playing = 0, changed = 0, cycling = 0;
    Float64 sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
    mHostCallbacks.transportStateProc(userData, &playing, &changed, &sample, &cycling, &cycleStart,
                                      &cycleEnd);
    if (sample > 0.0) {
      pTimeInfo->mSamplePos = sample;
    }
    // The cycle bounds are copied only as a pair and only when both are positive, so a loop that
    // starts at 0 leaves both fields untouched.
    if (cycleStart > 0.0 && cycleEnd > 0.0) {
      pTimeInfo->mCycleStart = cycleStart;
      pTimeInfo->mCycleEnd = cycleEnd;
    }
    // The two transport flags are written whenever the transport proc exists, whatever the sample
    // position was.
    pTimeInfo->mTransportIsRunning = playing != 0;
    pTimeInfo->mTransportLoopEnabled = cycling != 0;
  }
  if (mHostCallbacks.musicalTimeLocationProc) {
    UInt32 deltaToNextBeat = 0, denominator = 0;
    Float32 numerator = 0.0f;
    Float64 downBeat = 0.0;
    mHostCallbacks.musicalTimeLocationProc(userData, &deltaToNextBeat, &numerator, &denominator,
                                           &downBeat);
    // Unlike the other fields, numerator and denominator are written whenever the proc exists,
    // even when the host reports 0.
    pTimeInfo->mNumerator = TruncToInt(numerator);
    pTimeInfo->mDenominator = static_cast<int>(std::min<UInt32>(denominator, 0x7FFFFFFF));
    if (downBeat > 0.0) {
      pTimeInfo->mLastBar = downBeat;
    }
  }
}

// The host is worked out lazily on the first call, from the identifier of the process's main
// bundle, with version 0. Later calls return the stored mHost, because SetHost leaves it set.
EHost IPluginAU::GetHost() {
  if (mHost == kHostUninit) {
    CFBundleRef mainBundle = CFBundleGetMainBundle();
    CFStringRef identifier = mainBundle ? CFBundleGetIdentifier(mainBundle) : nullptr;
    Core_String text;
    GetCFStringUTF8(identifier, text);
    // An empty name identifies the host as unknown, so nobody asks again.
    SetHost(text.Get(), 0);
  }
  return mHost;
}

// The requested size is ignored here; the editor, if one exists, is only told that its window
// changed.
void IPluginAU::ResizeGraphics(int /*w*/, int /*h*/) {
  if (GetGUI()) {
    OnWindowResize();
  }
}

// GetHost is called for its effect of identifying the host, so that OnHostIdentified can already
// query it.
void IPluginAU::HostSpecificInit() {
  GetHost();
  OnHostIdentified();
}

// The latency listeners are called before the base stores the new sample count.
void IPluginAU::SetLatency(int samples) {
  InformListeners(kAudioUnitProperty_Latency, kAudioUnitScope_Global);
  IPluginBase::SetLatency(samples);
}

// A negative size is treated as 0. A size above kMaxFramesPerSlice returns with nothing changed.
// For example, going from 512 to 1024 frames with two inputs and two outputs grows each buffer to
// 2048 floats before the base is set. Going from 1024 to 256 keeps 2048 floats through the base
// change, then shrinks each buffer to 512.
void IPluginAU::SetBlockSize(int blockSize) {
  if (blockSize < 0) {
    blockSize = 0;
  }
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  if (blockSize > kMaxFramesPerSlice) {
    return;
  }
  // Grow first, so that the float buffers always hold at least the block
  // size the base ends up with (the new one, or the old one when it could
  // not grow); shrinking afterwards cannot fail.
  const int grownIn = std::max(mInScratchBuf.GetSize(), blockSize * nIn);
  const int grownOut = std::max(mOutScratchBuf.GetSize(), blockSize * nOut);
  // A side with no channels gives 0 and skips Resize. A failed Resize returns before the base is
  // touched, so GetBlockSize still reports the old size, which the grown buffers still cover.
  if ((grownIn > 0 && !mInScratchBuf.Resize(grownIn)) ||
      (grownOut > 0 && !mOutScratchBuf.Resize(grownOut))) {
    return;
  }
  IPluginBase::SetBlockSize(blockSize);
  mInScratchBuf.Resize(GetBlockSize() * nIn);
  mOutScratchBuf.Resize(GetBlockSize() * nOut);
  // Both buffers are zeroed after every successful change, so scratch never carries samples from
  // before the resize.
  std::fill_n(mInScratchBuf.Get(), mInScratchBuf.GetSize(), 0.0f);
  std::fill_n(mOutScratchBuf.Get(), mOutScratchBuf.GetSize(), 0.0f);
}

// Returns -1 when the scope or element names no bus; otherwise returns the bus's negotiated host
// channel count.
int IPluginAU::GetBusHostChannels(Scope scope, Element element) const {
  const BusChannels* pBus = GetBus(scope, element);
  return pBus ? pBus->mNHostChannels : -1;
}

// ---- Host side ----

OSStatus IPluginAU::DoInitialize() {
  // The channel counts are read under the mutex so a concurrent format or connection change cannot
  // interleave.
  Core_MutexLock lock(GetMutex());
  const int nIn = NHostChannelsConnected(mInBuses);
  const int nOut = NHostChannelsConnected(mOutBuses);
  // Nothing connected on either side is accepted without asking LegalIO. Any other count pair must
  // be legal, or initialisation fails and mActive stays false.
  if (!(nIn == 0 && nOut == 0) && !LegalIO(nIn, nOut)) {
    return badComponentSelector;
  }
  // mActive is set before the reset and activation hooks run, so code they reach already sees the
  // unit as initialised.
  mActive = true;
  OnParamReset();
  OnActivate(true);
  return noErr;
}

OSStatus IPluginAU::DoUninitialize() {
  Core_MutexLock lock(GetMutex());
  // mActive drops before OnActivate(false), mirroring the order used in DoInitialize.
  mActive = false;
  OnActivate(false);
  return noErr;
}

OSStatus IPluginAU::DoReset() {
  Core_MutexLock lock(GetMutex());
  Reset();
  return noErr;
}

// Scope is checked before the lock is taken. The element is ignored. An unknown parameter is
// reported before a null output pointer is.
OSStatus IPluginAU::DoGetParameter(AudioUnitParameterID paramID, AudioUnitScope scope,
                                   AudioUnitElement /*element*/, AudioUnitParameterValue* pValue) {
  if (scope != kAudioUnitScope_Global) {
    return kAudioUnitErr_InvalidProperty;
  }
  Core_MutexLock lock(GetMutex());
  // Ids above the largest int are clamped to it, so the index cannot turn negative.
  const IParam* pParam = GetParam(static_cast<int>(std::min<UInt32>(paramID, 0x7FFFFFFF)));
  if (!pParam) {
    return kAudioUnitErr_InvalidParameter;
  }
  if (!pValue) {
    return kAUBindingErr_BadArgument;
  }
  *pValue = static_cast<AudioUnitParameterValue>(pParam->Value());
  return noErr;
}

OSStatus IPluginAU::DoSetParameter(AudioUnitParameterID paramID, AudioUnitScope scope,
                                   AudioUnitElement /*element*/, AudioUnitParameterValue value) {
  // Shares SetParamProc with immediate scheduled events, so both paths check and apply a value the
  // same way.
  return SetParamProc(paramID, scope, value);
}

OSStatus IPluginAU::SetParamProc(AudioUnitParameterID paramID, AudioUnitScope scope,
                                 AudioUnitParameterValue value) {
  if (scope != kAudioUnitScope_Global) {
    return kAudioUnitErr_InvalidProperty;
  }
  // The change applies from the next render; its sample offset is ignored.
  const int idx = static_cast<int>(std::min<UInt32>(paramID, 0x7FFFFFFF));
  if (!SetParameterFromHost(idx, value)) {
    return kAudioUnitErr_InvalidParameter;
  }
  return noErr;
}

// A null array with a count of 0 is allowed. Events are applied in order and the loop stops at the
// first failure, leaving earlier events applied. For example, with three events where the second
// fails, only the first takes effect.
OSStatus IPluginAU::DoScheduleParameters(const AudioUnitParameterEvent* pEvents, UInt32 nEvents) {
  if (!pEvents && nEvents > 0) {
    return kAUBindingErr_BadArgument;
  }
  Core_MutexLock lock(GetMutex());
  for (UInt32 i = 0; i < nEvents; ++i) {
    const AudioUnitParameterEvent& event = pEvents[i];
    // Ramps are not supported: they are skipped.
    if (event.eventType != kParameterEvent_Immediate) {
      continue;
    }
    const OSStatus result =
        SetParamProc(event.parameter, event.scope, event.eventValues.immediate.value);
    if (result != noErr) {
      return result;
    }
  }
  return noErr;
}

// ---- Listeners and render notifications ----

OSStatus IPluginAU::DoAddPropertyListener(AudioUnitPropertyID propID,
                                          AudioUnitPropertyListenerProc proc, void* userData) {
  // A null proc is refused before the lock. The search runs under the mutex so the duplicate check
  // and the Add cannot be split by another thread.
  if (!proc) {
    return kAUBindingErr_BadArgument;
  }
  Core_MutexLock lock(GetMutex());
  // One proc may serve several listeners, told apart by their user data; only
  // the very same registration again is not a second entry.
  for (int i = 0; i < mPropertyListeners.GetSize(); ++i) {
    const ListenerRecord* pListener = mPropertyListeners.Get(i);
    if (pListener->mPropID == propID && pListener->mListenerProc == proc &&
        pListener->mProcArgs == userData) {
      return noErr;
    }
  }
  // The nothrow allocation keeps exceptions out of the host call. If Add fails, the new record is
  // deleted and is not left behind.
  auto* pListener = new (std::nothrow) ListenerRecord{propID, proc, userData};
  if (!pListener || !mPropertyListeners.Add(pListener)) {
    delete pListener;
    return kAUBindingErr_OutOfMemory;
  }
  return noErr;
}

OSStatus IPluginAU::DoRemovePropertyListener(AudioUnitPropertyID propID,
                                             AudioUnitPropertyListenerProc proc) {
  Core_MutexLock lock(GetMutex());
  // Without user data to tell them apart, every registration of the proc for
  // the property goes.
  for (int i = mPropertyListeners.GetSize() - 1; i >= 0; --i) {
    const ListenerRecord* pListener = mPropertyListeners.Get(i);
    if (pListener->mPropID == propID && pListener->mListenerProc == proc) {
      mPropertyListeners.Delete(i, true);
    }
  }
  return noErr;
}

OSStatus IPluginAU::DoRemovePropertyListenerWithUserData(AudioUnitPropertyID propID,
                                                         AudioUnitPropertyListenerProc proc,
                                                         void* userData) {
  Core_MutexLock lock(GetMutex());
  // Only the first entry matching all three values is removed. DoAddPropertyListener never stores
  // a duplicate, so at most one can match.
  for (int i = 0; i < mPropertyListeners.GetSize(); ++i) {
    const ListenerRecord* pListener = mPropertyListeners.Get(i);
    if (pListener->mPropID == propID && pListener->mListenerProc == proc &&
        pListener->mProcArgs == userData) {
      mPropertyListeners.Delete(i, true);
      break;
    }
  }
  return noErr;
}

void IPluginAU::InformListeners(AudioUnitPropertyID propID, AudioUnitScope scope) {
  Core_MutexLock lock(GetMutex());
  // A listener may add or remove listeners while it is called: the entry is
  // copied before the call, and those registered now are walked by index.
  // When the entry just called has left its place, one of them went and the
  // next one has moved into it. Listeners added meanwhile wait for the next
  // change.
  int n = mPropertyListeners.GetSize();
  // For example, with three listeners where the first removes itself: Get(0) then returns the
  // former second entry, which differs from pRecord, so n drops to 2 and i stays 0. The former
  // second entry is called next.
  for (int i = 0; i < n;) {
    const ListenerRecord* pRecord = mPropertyListeners.Get(i);
    if (!pRecord) {
      break;
    }
    const ListenerRecord listener = *pRecord;
    if (listener.mPropID == propID) {
      // Every listener is called with element 0, whatever element the change concerned.
      listener.mListenerProc(listener.mProcArgs, mCI, propID, scope, 0);
    }
    if (mPropertyListeners.Get(i) == pRecord) {
      ++i;
    } else {
      --n;
    }
  }
}

// Unlike property listeners, nothing is checked for duplicates: adding the same proc and refCon
// twice stores two entries, and each removal drops one.
OSStatus IPluginAU::DoAddRenderNotify(AURenderCallback proc, void* refCon) {
  if (!proc) {
    return kAUBindingErr_BadArgument;
  }
  // The mutex keeps the list from changing under a render that walks it.
  Core_MutexLock lock(GetMutex());
  auto* pNotify = new (std::nothrow) AURenderCallbackStruct{proc, refCon};
  if (!pNotify || !mRenderNotify.Add(pNotify)) {
    delete pNotify;
    return kAUBindingErr_OutOfMemory;
  }
  return noErr;
}

OSStatus IPluginAU::DoRemoveRenderNotify(AURenderCallback proc, void* refCon) {
  Core_MutexLock lock(GetMutex());
  // One proc may be added with several refCons; only the pair asked for goes.
  for (int i = 0; i < mRenderNotify.GetSize(); ++i) {
    const AURenderCallbackStruct* pNotify = mRenderNotify.Get(i);
    // Both values must match, and the loop stops at the first match.
    if (pNotify->inputProc == proc && pNotify->inputProcRefCon == refCon) {
      mRenderNotify.Delete(i, true);
      break;
    }
  }
  return noErr;
}

// ---- MIDI ----

OSStatus IPluginAU::DoMIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
  // A plug-in without MIDI refuses before taking the mutex.
  if (!DoesMIDI()) {
    return badComponentSelector;
  }
  Core_MutexLock lock(GetMutex());
  // The offset is clamped to the largest int. Status and data are cut to their low eight bits, so
  // a value of 0x190 arrives as 0x90.
  IMidiMsg msg(static_cast<int>(std::min<UInt32>(offset, 0x7FFFFFFF)),
               static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
               static_cast<std::uint8_t>(data2));
  ProcessMidiMsg(&msg);
  return noErr;
}

OSStatus IPluginAU::DoSysEx(const UInt8* pData, UInt32 size) {
  if (!DoesMIDI()) {
    return badComponentSelector;
  }
  // A null pointer with size 0 passes and gives an empty message. The length is clamped to the
  // largest int, and the message's offset is 0.
  if (!pData && size > 0) {
    return kAUBindingErr_BadArgument;
  }
  Core_MutexLock lock(GetMutex());
  ISysEx sysEx(0, pData, static_cast<int>(std::min<UInt32>(size, 0x7FFFFFFF)));
  ProcessSysEx(&sysEx);
  return noErr;
}
