// IPluginAU: the property table. GetProperty answers both property info (no
// data pointer) and get; SetProperty answers set. Both run with the plug-in
// mutex held.
//
// Sizes and writable flags are written before any data, and scope, element
// and parameter checks come before both. Beyond the table itself, the binding
// refuses to write into or read from less memory than a value needs: a get
// whose buffer is smaller than the property, or a set whose data is null or
// shorter than the value, gets kAudioUnitErr_InvalidPropertyValue.
#include "AUUtilities.h"
#include "IPluginAUTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Compared against the value Gestalt reports for gestaltSystemVersion; a lower value refuses the
// CocoaUI property.
constexpr SInt32 kMinSystemVersionForCocoaUI = 0x1050;
// Longest parameter name a host gets when it asks for a cut one.
constexpr int kMaxCutNameLength = 31;

// Converts an unsigned id to an int index, clamping ids above the largest int so that, for
// example, 0x80000000 becomes 0x7FFFFFFF rather than a negative index.
int IndexOf(UInt32 id) {
  return static_cast<int>(std::min<UInt32>(id, 0x7FFFFFFF));
}

// After the size is known: nothing more to do on info (noErr), a buffer too
// small for the value (an error), or nothing, meaning: write the data.
std::optional<OSStatus> AnswerSize(UInt32* pSize, UInt32 size, const void* pData, UInt32 capacity) {
  *pSize = size;
  // The size is written before the capacity check, so even a refused get tells the host what it
  // needs. For example, 4 bytes offered for a Float64 returns InvalidPropertyValue with *pSize set
  // to 8.
  if (!pData) {
    return noErr;
  }
  if (capacity < size) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  return std::nullopt;
}

// Copies raw bytes, so the host buffer needs no particular alignment. Callers must have checked
// capacity through AnswerSize first.
template <class T> void Put(void* pData, const T& value) {
  std::memcpy(pData, &value, sizeof value);
}

// The byte length of the first maxChars characters of UTF-8 text.
std::size_t Utf8PrefixBytes(const char* text, int maxChars) {
  // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops at the
  // first byte of character maxChars + 1, so no character is split. For example, "héllo" with
  // maxChars 2 stops at 'l' and returns 3. Text shorter than maxChars returns its whole length.
  std::size_t i = 0;
  int chars = 0;
  while (text[i] != '\0') {
    const bool startsChar = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsChar && chars++ == maxChars) {
      break;
    }
    ++i;
  }
  return i;
}

} // namespace

OSStatus IPluginAU::DoGetPropertyInfo(AudioUnitPropertyID propID, AudioUnitScope scope,
                                      AudioUnitElement element, UInt32* pSize, Boolean* pWritable) {
  Core_MutexLock lock(GetMutex());
  UInt32 size = 0;
  Boolean writable = false;
  // The answer goes into locals with pData null, so either output pointer may be null. Size and
  // writable are still copied out when the result is an error, in which case they may be 0 and
  // false.
  const OSStatus result = GetProperty(propID, scope, element, &size, &writable, nullptr);
  if (pSize) {
    *pSize = size;
  }
  if (pWritable) {
    *pWritable = writable;
  }
  return result;
}

// On entry *pSize is the capacity of pData; on a successful get it holds the property's size.
OSStatus IPluginAU::DoGetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                  AudioUnitElement element, void* pData, UInt32* pSize) {
  if (!pSize) {
    return kAUBindingErr_BadArgument;
  }
  Core_MutexLock lock(GetMutex());
  Boolean writable = false;
  return GetProperty(propID, scope, element, pSize, &writable, pData);
}

OSStatus IPluginAU::DoSetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                  AudioUnitElement element, const void* pData, UInt32 dataSize) {
  Core_MutexLock lock(GetMutex());
  // Listeners are informed inside SetProperty, under this lock.
  return SetProperty(propID, scope, element, pData, dataSize);
}

OSStatus IPluginAU::GetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                AudioUnitElement element, UInt32* pSize, Boolean* pWritable,
                                void* pData) {
  // With no data pointer the capacity is 0, and AnswerSize then takes its info branch for every
  // case.
  const UInt32 capacity = pData ? *pSize : 0;
  const bool global = scope == kAudioUnitScope_Global;
  switch (propID) {
  case kAudioUnitProperty_ClassInfo: {
    // Not writable on info, writable on get: hosts have come to expect both.
    *pWritable = pData != nullptr;
    if (auto done = AnswerSize(pSize, sizeof(CFPropertyListRef), pData, capacity)) {
      return *done;
    }
    return GetState(pData);
  }
  // Like SetRenderCallback and HostCallbacks, this case only reports a size. A get with a buffer
  // returns noErr and writes nothing into it.
  case kAudioUnitProperty_MakeConnection:
    if (!global && scope != kAudioUnitScope_Input) {
      return kAudioUnitErr_InvalidProperty;
    }
    *pWritable = true;
    *pSize = sizeof(AudioUnitConnection);
    return noErr;
  case kAudioUnitProperty_SampleRate:
    *pWritable = true;
    if (auto done = AnswerSize(pSize, sizeof(Float64), pData, capacity)) {
      return *done;
    }
    Put(pData, static_cast<Float64>(GetSampleRate()));
    return noErr;
  case kAudioUnitProperty_ParameterList: {
    // Outside global scope the list is empty: the size is 0 and the loop does not run. With 3
    // parameters the size is 12 bytes, holding ids 0, 1 and 2.
    const UInt32 size = global ? static_cast<UInt32>(NParams()) * sizeof(AudioUnitParameterID) : 0;
    if (auto done = AnswerSize(pSize, size, pData, capacity)) {
      return *done;
    }
    auto* pIDs = static_cast<AudioUnitParameterID*>(pData);
    for (int i = 0; global && i < NParams(); ++i) {
      pIDs[i] = static_cast<AudioUnitParameterID>(i);
    }
    return noErr;
  }
  case kAudioUnitProperty_ParameterInfo:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    return GetParameterInfo(element, pSize, pData, capacity);
  case kAudioUnitProperty_FastDispatch:
    // No fast dispatch procs are handed out.
    return kAudioUnitErr_InvalidElement;
  // The bus lookup covers the scope and element, so an unknown bus fails before any size is
  // reported.
  case kAudioUnitProperty_StreamFormat: {
    if (!GetBus(scope, element)) {
      return kAudioUnitErr_InvalidProperty;
    }
    *pWritable = true;
    if (auto done = AnswerSize(pSize, sizeof(AudioStreamBasicDescription), pData, capacity)) {
      return *done;
    }
    return GetStreamFormat(scope, element, pData);
  }
  case kAudioUnitProperty_ElementCount: {
    if (auto done = AnswerSize(pSize, sizeof(UInt32), pData, capacity)) {
      return *done;
    }
    UInt32 count = 0;
    // Scopes other than global, input and output report a count of 0 rather than an error.
    switch (scope) {
    case kAudioUnitScope_Global:
      count = 1;
      break;
    case kAudioUnitScope_Input:
      count = static_cast<UInt32>(NInBuses());
      break;
    case kAudioUnitScope_Output:
      count = static_cast<UInt32>(NOutBuses());
      break;
    default:
      break;
    }
    Put(pData, count);
    return noErr;
  }
  case kAudioUnitProperty_Latency:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (auto done = AnswerSize(pSize, sizeof(Float64), pData, capacity)) {
      return *done;
    }
    // The latency is reported in seconds: 441 samples at 44100 Hz gives 0.01.
    Put(pData, static_cast<Float64>(GetLatency()) / GetSampleRate());
    return noErr;
  case kAudioUnitProperty_SupportedNumChannels: {
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    const UInt32 size = static_cast<UInt32>(NChannelIO()) * sizeof(AUChannelInfo);
    if (auto done = AnswerSize(pSize, size, pData, capacity)) {
      return *done;
    }
    auto* pInfo = static_cast<AUChannelInfo*>(pData);
    for (int i = 0; i < NChannelIO(); ++i) {
      int nIn = 0, nOut = 0;
      GetChannelIO(i, &nIn, &nOut);
      // Each channel count is narrowed to SInt16 as the platform record requires.
      pInfo[i] = {static_cast<SInt16>(nIn), static_cast<SInt16>(nOut)};
    }
    return noErr;
  }
  case kAudioUnitProperty_MaximumFramesPerSlice:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    *pWritable = true;
    if (auto done = AnswerSize(pSize, sizeof(UInt32), pData, capacity)) {
      return *done;
    }
    // The maximum slice is reported as the current block size, which SetProperty sets through
    // SetBlockSize.
    Put(pData, static_cast<UInt32>(GetBlockSize()));
    return noErr;
  case kAudioUnitProperty_ParameterValueStrings:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    return GetParameterValueStrings(element, pSize, pData, capacity);
  case kAudioUnitProperty_GetUIComponentList: {
    if (!CanMakeEditor()) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (auto done = AnswerSize(pSize, sizeof(ComponentDescription), pData, capacity)) {
      return *done;
    }
    // A single Carbon view description that carries the plug-in's unique and manufacturer ids.
    const ComponentDescription description = {kAudioUnitCarbonViewComponentType,
                                              static_cast<OSType>(GetUniqueID()),
                                              static_cast<OSType>(GetMfrID()), 0, 0};
    Put(pData, description);
    return noErr;
  }
  case kAudioUnitProperty_AudioChannelLayout:
    // Refused with InvalidPropertyValue in every scope, for info and for get alike.
    return kAudioUnitErr_InvalidPropertyValue;
  case kAudioUnitProperty_TailTime: {
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    // The effect has no tail.
    const int tailSamples = 0;
    *pWritable = tailSamples > 0;
    if (auto done = AnswerSize(pSize, sizeof(Float64), pData, capacity)) {
      return *done;
    }
    Put(pData, static_cast<Float64>(tailSamples) / GetSampleRate());
    return noErr;
  }
  case kAudioUnitProperty_BypassEffect:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    *pWritable = true;
    if (auto done = AnswerSize(pSize, sizeof(UInt32), pData, capacity)) {
      return *done;
    }
    Put(pData, static_cast<UInt32>(IsBypassed() ? 1 : 0));
    return noErr;
  case kAudioUnitProperty_LastRenderError:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (auto done = AnswerSize(pSize, sizeof(OSStatus), pData, capacity)) {
      return *done;
    }
    // Every get reports noErr as the last render error.
    Put(pData, static_cast<OSStatus>(noErr));
    return noErr;
  case kAudioUnitProperty_SetRenderCallback:
    // A get accepts global or input scope, while a set requires input scope. In both cases the
    // element must be an existing input bus.
    if (!(global || scope == kAudioUnitScope_Input) || element >= static_cast<UInt32>(NInBuses())) {
      return kAudioUnitErr_InvalidProperty;
    }
    *pWritable = true;
    *pSize = sizeof(AURenderCallbackStruct);
    return noErr;
  // No scope check is made here; GetFactoryPresets fills in the array reference.
  case kAudioUnitProperty_FactoryPresets:
    if (auto done = AnswerSize(pSize, sizeof(CFArrayRef), pData, capacity)) {
      return *done;
    }
    return GetFactoryPresets(pData);
  case kAudioUnitProperty_HostCallbacks:
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    *pWritable = true;
    *pSize = sizeof(HostCallbackInfo);
    return noErr;
  // Both preset properties share one getter and one setter.
  case kAudioUnitProperty_CurrentPreset:
  case kAudioUnitProperty_PresentPreset:
    *pWritable = true;
    if (auto done = AnswerSize(pSize, sizeof(AUPreset), pData, capacity)) {
      return *done;
    }
    return GetPresetProperty(pData);
  case kAudioUnitProperty_ElementName: {
    const char* label = nullptr;
    if (scope == kAudioUnitScope_Input) {
      // Input names are looked up for elements 0 and 1 only. Output names come from any index and
      // are refused when no label exists.
      if (element > 1) {
        return kAudioUnitErr_InvalidElement;
      }
      label = GetInputBusLabel(static_cast<int>(element));
    } else if (scope == kAudioUnitScope_Output) {
      label = GetOutputBusLabel(IndexOf(element));
      if (!label) {
        return kAudioUnitErr_InvalidElement;
      }
    } else {
      return kAudioUnitErr_InvalidScope;
    }
    if (auto done = AnswerSize(pSize, sizeof(CFStringRef), pData, capacity)) {
      // Info reports the size but says the property is not there.
      return pData ? *done : kAudioUnitErr_InvalidProperty;
    }
    // The new string is handed to the host in pData without being released here.
    CFStringRef name = MakeCFString(label);
    if (!name) {
      return coreFoundationUnknownErr;
    }
    Put(pData, name);
    return noErr;
  }
  case kAudioUnitProperty_CocoaUI: {
    SInt32 systemVersion = 0;
    if (!CanMakeEditor() || Gestalt(gestaltSystemVersion, &systemVersion) != noErr ||
        systemVersion < kMinSystemVersionForCocoaUI) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (auto done = AnswerSize(pSize, sizeof(AudioUnitCocoaViewInfo), pData, capacity)) {
      return *done;
    }
    return GetCocoaUI(pData);
  }
  case kAudioUnitProperty_SupportedChannelLayoutTags: {
    // Answered only for an instrument with more than one output bus, in input or output scope;
    // input scope also needs at least one input bus. In both scopes the element indexes the output
    // buses.
    if (!IsInst() || NOutBuses() <= 1 ||
        (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) ||
        (scope == kAudioUnitScope_Input && NInBuses() == 0)) {
      return kAudioUnitErr_InvalidProperty;
    }
    const BusChannels* pBus = mOutBuses.Get(IndexOf(element));
    if (!pBus) {
      return kAudioUnitErr_InvalidElement;
    }
    *pWritable = true;
    if (auto done = AnswerSize(pSize, sizeof(AudioChannelLayoutTag), pData, capacity)) {
      return *done;
    }
    // One plug-in channel gives Mono and two give Stereo; any other count gives Unknown.
    AudioChannelLayoutTag tag = kAudioChannelLayoutTag_Unknown;
    if (pBus->mNPlugChannels == 1) {
      tag = kAudioChannelLayoutTag_Mono;
    } else if (pBus->mNPlugChannels == 2) {
      tag = kAudioChannelLayoutTag_Stereo;
    }
    Put(pData, tag);
    return noErr;
  }
  // These four properties carry request and answer in the same record. Outside global scope the
  // size check passes and noErr is returned with the record untouched.
  case kAudioUnitProperty_ParameterStringFromValue:
    if (auto done = AnswerSize(pSize, sizeof(AudioUnitParameterStringFromValue), pData, capacity)) {
      return *done;
    }
    return global ? GetParameterStringFromValue(pData) : noErr;
  case kAudioUnitProperty_ParameterIDName:
    if (auto done = AnswerSize(pSize, sizeof(AudioUnitParameterIDName), pData, capacity)) {
      return *done;
    }
    return global ? GetParameterIDName(pData) : noErr;
  case kAudioUnitProperty_ParameterClumpName:
    if (auto done = AnswerSize(pSize, sizeof(AudioUnitParameterNameInfo), pData, capacity)) {
      return *done;
    }
    return global ? GetParameterClumpName(pData) : noErr;
  case kAudioUnitProperty_ParameterValueFromString:
    if (auto done = AnswerSize(pSize, sizeof(AudioUnitParameterValueFromString), pData, capacity)) {
      return *done;
    }
    return global ? GetParameterValueFromString(pData) : noErr;
  case kMusicDeviceProperty_InstrumentCount:
    if (!global || !IsInst()) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (auto done = AnswerSize(pSize, sizeof(UInt32), pData, capacity)) {
      return *done;
    }
    // An instrument reports exactly one instrument.
    Put(pData, static_cast<UInt32>(1));
    return noErr;
  case kIPluginAUProperty_PlugInObject:
    if (auto done = AnswerSize(pSize, sizeof(IPluginBase*), pData, capacity)) {
      return *done;
    }
    // Hands the plug-in object's address to in-process callers that read this binding-specific
    // property.
    Put(pData, static_cast<IPluginBase*>(this));
    return noErr;
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

OSStatus IPluginAU::SetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                AudioUnitElement element, const void* pData, UInt32 dataSize) {
  // Listeners are called before any check, for every property including those the switch then
  // refuses, so they hear of sets that fail.
  InformListeners(propID, scope);
  // A null pointer or a dataSize shorter than the value fails this check.
  const auto fits = [&](std::size_t size) { return pData && dataSize >= size; };
  const bool global = scope == kAudioUnitScope_Global;
  switch (propID) {
  case kAudioUnitProperty_ClassInfo:
    if (!fits(sizeof(CFPropertyListRef))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    return SetState(pData);
  case kAudioUnitProperty_MakeConnection:
    if (!global && scope != kAudioUnitScope_Input) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (!fits(sizeof(AudioUnitConnection))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    return SetConnection(pData);
  case kAudioUnitProperty_SampleRate: {
    Float64 sampleRate = 0.0;
    // Short or null data leaves 0.0, which IsSampleRateSupported then judges like any other rate.
    // An accepted rate is followed by Reset.
    if (fits(sizeof sampleRate)) {
      std::memcpy(&sampleRate, pData, sizeof sampleRate);
    }
    if (!IsSampleRateSupported(sampleRate)) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    SetSampleRate(sampleRate);
    Reset();
    return noErr;
  }
  case kAudioUnitProperty_StreamFormat:
    if (!GetBus(scope, element)) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (!fits(sizeof(AudioStreamBasicDescription))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    return SetStreamFormat(scope, element, static_cast<const AudioStreamBasicDescription*>(pData));
  case kAudioUnitProperty_MaximumFramesPerSlice: {
    UInt32 frames = 0;
    if (fits(sizeof frames)) {
      std::memcpy(&frames, pData, sizeof frames);
    }
    // Short data leaves 0, which is refused like an explicit 0 or a size above kMaxFramesPerSlice.
    if (frames == 0 || frames > static_cast<UInt32>(kMaxFramesPerSlice)) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    // From a render callback or notification: the buffers the render
    // in progress has handed out live in the scratch this would move.
    if (mInRender) {
      return kAudioUnitErr_CannotDoInCurrentContext;
    }
    SetBlockSize(static_cast<int>(frames));
    // SetBlockSize keeps the old size when it cannot allocate, so a size that differs from the
    // request means the allocation failed.
    if (GetBlockSize() != static_cast<int>(frames)) {
      return kAUBindingErr_OutOfMemory;
    }
    Reset();
    return noErr;
  }
  case kAudioUnitProperty_BypassEffect: {
    if (!fits(sizeof(UInt32))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    UInt32 bypass = 0;
    std::memcpy(&bypass, pData, sizeof bypass);
    SetBypassed(bypass != 0);
    // Bypassing deactivates the plug-in and clearing bypass reactivates it; a reset follows either
    // way.
    OnActivate(!IsBypassed());
    Reset();
    return noErr;
  }
  case kAudioUnitProperty_SetRenderCallback:
    if (scope != kAudioUnitScope_Input || element >= static_cast<UInt32>(NInBuses())) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (!fits(sizeof(AURenderCallbackStruct))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    return SetRenderCallback(element, pData);
  case kAudioUnitProperty_HostCallbacks: {
    if (!global) {
      return kAudioUnitErr_InvalidProperty;
    }
    if (!pData) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    // A host with fewer procs passes a shorter record; the rest stay null. A
    // size that ends inside a member takes none of it: part of a pointer
    // would be called as a proc.
    HostCallbackInfo info{};
    // The length is cut to whole pointers: with 8-byte pointers, a dataSize of 20 copies 16 bytes,
    // so hostUserData and beatAndTempoProc are set and the other two procs stay null.
    const std::size_t whole =
        std::min<std::size_t>(dataSize, sizeof info) / sizeof(void*) * sizeof(void*);
    std::memcpy(&info, pData, whole);
    mHostCallbacks.hostUserData = info.hostUserData;
    mHostCallbacks.beatAndTempoProc = info.beatAndTempoProc;
    mHostCallbacks.musicalTimeLocationProc = info.musicalTimeLocationProc;
    mHostCallbacks.transportStateProc = info.transportStateProc;
    return noErr;
  }
  case kAudioUnitProperty_CurrentPreset:
  case kAudioUnitProperty_PresentPreset: {
    if (!fits(sizeof(AUPreset))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    AUPreset preset{};
    // Only the preset number is used; the record's name is ignored, and RestorePreset's result is
    // not reported.
    std::memcpy(&preset, pData, sizeof preset);
    RestorePreset(preset.presetNumber);
    return noErr;
  }
  case kAudioUnitProperty_OfflineRender: {
    if (!fits(sizeof(UInt32))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    UInt32 offline = 0;
    std::memcpy(&offline, pData, sizeof offline);
    // Any nonzero value turns offline rendering on; IsRenderingOffline then reports it.
    mIsOffline = offline != 0;
    return noErr;
  }
  case kAudioUnitProperty_AUHostIdentifier:
    if (!fits(sizeof(AUHostVersionIdentifier))) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    return SetHostIdentifier(pData);
  default:
    return kAudioUnitErr_InvalidProperty;
  }
}

// ---- Parameters ----

OSStatus IPluginAU::GetParameterInfo(AudioUnitElement paramIdx, UInt32* pSize, void* pData,
                                     UInt32 capacity) {
  // An unknown index is refused before any size is reported.
  const IParam* pParam = GetParam(IndexOf(paramIdx));
  if (!pParam) {
    return kAudioUnitErr_InvalidElement;
  }
  if (auto done = AnswerSize(pSize, sizeof(AudioUnitParameterInfo), pData, capacity)) {
    return *done;
  }
  AudioUnitParameterInfo info{};
  // CFNameRelease tells the host it owns, and must release, the CF strings placed in the record.
  info.flags = kAudioUnitParameterFlag_CFNameRelease | kAudioUnitParameterFlag_HasCFNameString |
               kAudioUnitParameterFlag_IsReadable;
  if (pParam->GetCanAutomate()) {
    info.flags |= kAudioUnitParameterFlag_IsWritable;
  }
  if (pParam->GetIsMeta()) {
    info.flags |= kAudioUnitParameterFlag_IsElementMeta;
  }
  // The record starts zeroed and at most size minus 1 bytes are copied, so the C name stays
  // terminated even when truncated.
  std::strncpy(info.name, pParam->GetNameForHost(), sizeof info.name - 1);
  info.cfNameString = MakeCFString(pParam->GetNameForHost());
  switch (pParam->Type()) {
  case IParam::kTypeInt:
  case IParam::kTypeEnum:
    info.unit = kAudioUnitParameterUnit_Indexed;
    break;
  case IParam::kTypeBool:
    info.unit = kAudioUnitParameterUnit_Boolean;
    break;
  default:
    if (pParam->GetLabelForHost()[0] != '\0') {
      info.unit = kAudioUnitParameterUnit_CustomUnit;
      info.unitName = MakeCFString(pParam->GetLabelForHost());
    } else {
      info.unit = kAudioUnitParameterUnit_Generic;
    }
    break;
  }
  double minValue = 0.0, maxValue = 0.0;
  pParam->GetBounds(&minValue, &maxValue);
  info.minValue = static_cast<AudioUnitParameterValue>(minValue);
  info.maxValue = static_cast<AudioUnitParameterValue>(maxValue);
  // The current value, not the default: what the host shows as the start.
  info.defaultValue = static_cast<AudioUnitParameterValue>(pParam->Value());
  // The clump flag is set only for a positive id, so a group whose id could not be allocated (0)
  // is reported as having no clump.
  if (const char* group = pParam->GetParamGroupForHost(); group[0] != '\0') {
    const int clumpID = GetClumpID(group);
    if (clumpID > 0) {
      info.flags |= kAudioUnitParameterFlag_HasClump;
      info.clumpID = static_cast<UInt32>(clumpID);
    }
  }
  Put(pData, info);
  return noErr;
}

// Ids are list positions plus 1, and the same list backs GetParameterClumpName. With groups "Osc"
// and "Filter", asking for "Filter" returns 2, while a new "Amp" is appended and returns 3. An
// allocation or Add failure returns 0.
int IPluginAU::GetClumpID(const char* group) {
  Core_PtrList<Core_String>& groups = GetParamGroups();
  for (int i = groups.GetSize() - 1; i >= 0; --i) {
    if (*groups.Get(i) == group) {
      return i + 1;
    }
  }
  // Groups are numbered in the order a host first asks about them.
  Core_String* pGroup = nullptr;
  try {
    pGroup = new Core_String(group);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!groups.Add(pGroup)) {
    delete pGroup;
    return 0;
  }
  return groups.GetSize();
}

OSStatus IPluginAU::GetParameterValueStrings(AudioUnitElement paramIdx, UInt32* pSize, void* pData,
                                             UInt32 capacity) {
  const IParam* pParam = GetParam(IndexOf(paramIdx));
  if (!pParam) {
    return kAudioUnitErr_InvalidElement;
  }
  const int n = pParam->GetNDisplayTexts();
  // A parameter without display texts reports a size of 0 and refuses the property.
  if (n == 0) {
    *pSize = 0;
    return kAudioUnitErr_InvalidProperty;
  }
  if (auto done = AnswerSize(pSize, sizeof(CFArrayRef), pData, capacity)) {
    return *done;
  }
  // The array is created with one reference that passes to the host through pData. Each string is
  // released once the array holds it, and a text that fails to convert is left out of the array.
  CFMutableArrayRef strings = CFArrayCreateMutable(kCFAllocatorDefault, n, &kCFTypeArrayCallBacks);
  if (!strings) {
    return coreFoundationUnknownErr;
  }
  for (int value = 0; value < n; ++value) {
    CFStringRef text = MakeCFString(pParam->GetDisplayText(value));
    if (text) {
      CFArrayAppendValue(strings, text);
      CFRelease(text);
    }
  }
  Put(pData, static_cast<CFArrayRef>(strings));
  return noErr;
}

OSStatus IPluginAU::GetParameterStringFromValue(void* pData) {
  AudioUnitParameterStringFromValue request{};
  std::memcpy(&request, pData, sizeof request);
  const IParam* pParam = GetParam(IndexOf(request.inParamID));
  if (!pParam) {
    return kAudioUnitErr_InvalidParameter;
  }
  // No value given: the parameter's own.
  const double value = request.inValue ? *request.inValue : pParam->Value();
  // The text is formatted into the member buffer mParamValueString, which every call reuses,
  // before it is turned into a CF string for the host.
  pParam->GetDisplayForHost(value, false, mParamValueString, true);
  request.outString = MakeCFString(mParamValueString);
  if (!request.outString) {
    return coreFoundationUnknownErr;
  }
  std::memcpy(pData, &request, sizeof request);
  return noErr;
}

OSStatus IPluginAU::GetParameterIDName(void* pData) {
  AudioUnitParameterIDName request{};
  std::memcpy(&request, pData, sizeof request);
  const IParam* pParam = GetParam(IndexOf(request.inID));
  if (!pParam) {
    return kAudioUnitErr_InvalidParameter;
  }
  // A length below kAudioUnitParameterName_Full is refused. Full gives the whole name; any other
  // length is cut to at most kMaxCutNameLength characters.
  if (request.inDesiredLength < kAudioUnitParameterName_Full) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  const char* name = pParam->GetNameForHost();
  std::size_t length = std::strlen(name);
  if (request.inDesiredLength != kAudioUnitParameterName_Full) {
    // For example, "Cutoff Frequency" asked for at length 8 becomes the 8 bytes "Cutoff F", and a
    // cut never splits a UTF-8 character.
    length = Utf8PrefixBytes(name, std::min<int>(request.inDesiredLength, kMaxCutNameLength));
  }
  request.outName =
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(name),
                              static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
  if (!request.outName) {
    return coreFoundationUnknownErr;
  }
  std::memcpy(pData, &request, sizeof request);
  return noErr;
}

OSStatus IPluginAU::GetParameterClumpName(void* pData) {
  AudioUnitParameterNameInfo request{};
  std::memcpy(&request, pData, sizeof request);
  // Clump ids count from 1; an id no group was given is not in use either.
  const Core_String* pGroup =
      request.inID < 1 ? nullptr : GetParamGroups().Get(IndexOf(request.inID) - 1);
  if (!pGroup) {
    return kAudioUnitErr_PropertyNotInUse;
  }
  request.outName = MakeCFString(pGroup->Get());
  if (!request.outName) {
    return coreFoundationUnknownErr;
  }
  std::memcpy(pData, &request, sizeof request);
  return noErr;
}

OSStatus IPluginAU::GetParameterValueFromString(void* pData) {
  AudioUnitParameterValueFromString request{};
  std::memcpy(&request, pData, sizeof request);
  const IParam* pParam = GetParam(IndexOf(request.inParamID));
  if (!pParam) {
    return kAudioUnitErr_InvalidParameter;
  }
  Core_String text;
  if (!GetCFStringUTF8(request.inString, text)) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  if (pParam->GetNDisplayTexts() == 0) {
    // Text atof cannot parse gives 0. A parameter whose display is negated has the parsed value
    // negated back.
    const double value = std::atof(text.Get());
    request.outValue =
        static_cast<AudioUnitParameterValue>(pParam->GetNegateDisplay() ? -value : value);
  } else {
    int value = 0;
    // Text that matches no display entry leaves outValue as the host passed it in, and the call
    // still returns noErr.
    if (pParam->MapDisplayText(text.Get(), &value)) {
      request.outValue = static_cast<AudioUnitParameterValue>(value);
    }
  }
  std::memcpy(pData, &request, sizeof request);
  return noErr;
}

// ---- Presets, host, editor ----

OSStatus IPluginAU::GetPresetProperty(void* pData) {
  AUPreset preset{};
  preset.presetNumber = GetCurrentPresetIdx();
  // The preset name string is created for the host, which receives it in the copied record.
  preset.presetName = MakeCFString(GetPresetName(GetCurrentPresetIdx()));
  if (!preset.presetName) {
    return coreFoundationUnknownErr;
  }
  Put(pData, preset);
  return noErr;
}

OSStatus IPluginAU::SetHostIdentifier(const void* pData) {
  AUHostVersionIdentifier identifier{};
  std::memcpy(&identifier, pData, sizeof identifier);
  Core_String name;
  GetCFStringUTF8(identifier.hostName, name); // no name: the host stays unknown
  const NumVersion& version = identifier.hostVersion;
  // The major revision goes to bits 16 and up, and the two nibbles of minorAndBugRev to bits 8 and
  // 0: major 3 with minorAndBugRev 0x21 packs to 0x30201.
  const int packed = (version.majorRev << 16) | ((version.minorAndBugRev & 0xF0) << 4) |
                     (version.minorAndBugRev & 0x0F);
  SetHost(name.Get(), packed);
  // The hook runs after SetHost, so the plug-in can already query the host that was just stored.
  OnHostIdentified();
  return noErr;
}

OSStatus IPluginAU::GetCocoaUI(void* pData) {
  CFStringRef bundleID = MakeCFString(mBundleID.Get());
  // The bundle is found by the stored identifier and is not retained here, so only the temporary
  // identifier string is released.
  CFBundleRef bundle = bundleID ? CFBundleGetBundleWithIdentifier(bundleID) : nullptr;
  CFReleaseIfAny(bundleID);
  CFURLRef url = bundle ? CFBundleCopyBundleURL(bundle) : nullptr;
  CFStringRef className = MakeCFString(mCocoaViewFactoryClassName.Get());
  // If either object is missing, whichever one was made is released, and the host gets
  // InvalidProperty instead of a half-filled record.
  if (!url || !className) {
    CFReleaseIfAny(url);
    CFReleaseIfAny(className);
    return kAudioUnitErr_InvalidProperty;
  }
  AudioUnitCocoaViewInfo info{};
  info.mCocoaAUViewBundleLocation = url;
  info.mCocoaAUViewClass[0] = className;
  // The URL and class name pass to the host with the record and are not released here.
  Put(pData, info);
  return noErr;
}
