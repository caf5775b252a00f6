// IPluginAU: the saved-state dictionary (kAudioUnitProperty_ClassInfo) and
// the factory preset array. Both run under the plug-in mutex, from the
// property calls.
//
// The dictionary carries the plug-in's version, the component's identity as
// the host registered it, the current preset's name and the state chunk:
//   "version", "type", "subtype", "manufacturer"  CFNumber (SInt32)
//   "name"                                        CFString
//   "data"                                        CFData
// A restore checks every key, its type, the chunk's size and its values
// before it changes anything: a dictionary that fails any check leaves
// every parameter and the current preset as they were.
#include "AUUtilities.h"
#include "IPluginAUTypes.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kVersionKey = "version";
constexpr const char* kTypeKey = "type";
constexpr const char* kSubtypeKey = "subtype";
constexpr const char* kManufacturerKey = "manufacturer";
constexpr const char* kNameKey = "name";
constexpr const char* kDataKey = "data";

OSStatus GetComponentDescription(AudioUnit ci, AudioComponentDescription* pDescription) {
  return AudioComponentGetDescription(AudioComponentInstanceGetComponent(ci), pDescription);
}

// The four-character codes travel as SInt32 bit patterns.
SInt32 AsSInt32(OSType code) {
  return static_cast<SInt32>(code);
}

// Whether the chunk's first n doubles are all finite numbers, as every
// parameter value is: one that is not was damaged on its way back.
bool HoldsFiniteValues(const ByteChunk& chunk, int n) {
  int pos = 0;
  for (int i = 0; i < n && pos >= 0; ++i) {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    if (pos >= 0 && !std::isfinite(value)) {
      return false;
    }
  }
  return true;
}

} // namespace

OSStatus IPluginAU::GetState(void* pData) {
  AudioComponentDescription description{};
  const OSStatus result = GetComponentDescription(mCI, &description);
  if (result != noErr) {
    return result;
  }
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!dict) {
    return coreFoundationUnknownErr;
  }
  const SInt32 version = GetEffectVersion(false);
  const SInt32 type = AsSInt32(description.componentType);
  const SInt32 subtype = AsSInt32(description.componentSubType);
  const SInt32 manufacturer = AsSInt32(description.componentManufacturer);
  PutNumberInDict(dict, kVersionKey, &version, kCFNumberSInt32Type);
  PutNumberInDict(dict, kTypeKey, &type, kCFNumberSInt32Type);
  PutNumberInDict(dict, kSubtypeKey, &subtype, kCFNumberSInt32Type);
  PutNumberInDict(dict, kManufacturerKey, &manufacturer, kCFNumberSInt32Type);
  PutStrInDict(dict, kNameKey, GetPresetName(GetCurrentPresetIdx()));
  ByteChunk chunk;
  if (SerializeState(&chunk)) {
    PutDataInDict(dict, kDataKey, &chunk);
  }
  const CFPropertyListRef plist = dict;
  std::memcpy(pData, &plist, sizeof plist);
  return noErr;
}

OSStatus IPluginAU::SetState(const void* pData) {
  AudioComponentDescription description{};
  const OSStatus result = GetComponentDescription(mCI, &description);
  if (result != noErr) {
    return result;
  }
  CFPropertyListRef plist = nullptr;
  std::memcpy(&plist, pData, sizeof plist);
  if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  const auto dict = static_cast<CFDictionaryRef>(plist);

  // The version is read but not compared: an older or newer save still restores.
  SInt32 version = 0, type = 0, subtype = 0, manufacturer = 0;
  if (!GetSInt32FromDict(dict, kVersionKey, &version) ||
      !GetSInt32FromDict(dict, kTypeKey, &type) ||
      !GetSInt32FromDict(dict, kSubtypeKey, &subtype) ||
      !GetSInt32FromDict(dict, kManufacturerKey, &manufacturer) ||
      type != AsSInt32(description.componentType) ||
      subtype != AsSInt32(description.componentSubType) ||
      manufacturer != AsSInt32(description.componentManufacturer)) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  CFStringRef key = MakeCFString(kNameKey);
  const CFTypeRef nameValue = key ? CFDictionaryGetValue(dict, key) : nullptr;
  CFReleaseIfAny(key);
  if (!nameValue || CFGetTypeID(nameValue) != CFStringGetTypeID()) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  ByteChunk chunk;
  if (!GetDataFromDict(dict, kDataKey, &chunk)) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  // The parameter state is one double per parameter; a shorter chunk would
  // set some parameters and not others. A plug-in with a state format of its
  // own judges its chunk itself. A value that is not a finite number is
  // damage too: it would be skipped and the rest restored.
  if (!DoesStateChunks() && (chunk.Size() < NParams() * static_cast<int>(sizeof(double)) ||
                             !HoldsFiniteValues(chunk, NParams()))) {
    return kAudioUnitErr_InvalidPropertyValue;
  }

  // A name longer than any preset's cannot name one.
  char name[MAX_PRESET_NAME_LEN];
  if (GetStrFromDict(dict, kNameKey, name, sizeof name)) {
    RestorePreset(name);
  }
  if (UnserializeState(&chunk, 0) <= 0) {
    return kAudioUnitErr_InvalidPropertyValue;
  }
  RedrawParamControls();
  return noErr;
}

OSStatus IPluginAU::GetFactoryPresets(void* pData) {
  const int nPresets = NPresets();
  CFMutableArrayRef presets =
      CFArrayCreateMutable(kCFAllocatorDefault, nPresets, &kCFAUPresetArrayCallBacks);
  if (!presets) {
    return coreFoundationUnknownErr;
  }
  for (int i = 0; i < nPresets; ++i) {
    CFStringRef name = MakeCFString(GetPresetName(i));
    if (CFAUPresetRef preset = CFAUPresetCreate(kCFAllocatorDefault, i, name)) {
      CFArrayAppendValue(presets, preset);
      CFAUPresetRelease(preset);
    }
    CFReleaseIfAny(name);
  }
  const CFArrayRef array = presets;
  std::memcpy(pData, &array, sizeof array);
  return noErr;
}
