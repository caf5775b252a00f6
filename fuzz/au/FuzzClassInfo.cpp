// Arbitrary saved state restored through kAudioUnitProperty_ClassInfo, as a
// host restores a session. With the first byte even, the rest is an XML
// property list read as a host would read its session file; otherwise the
// bytes build a dictionary entry by entry: a key (one of the six the state
// uses, or a made-up one), a value type (number of some width, string,
// data, array, nothing) and the value's bytes. A refused state must leave
// every parameter as it was; a taken one must save again.
//
// One unit serves the whole run: opening one costs more than most inputs do.
// After every input it is given back the state it had when it was opened, as
// a host reverts to a saved session, so every input meets a unit as new and a
// fault it finds reproduces from that input alone.
#include "CorvelIdentity.h"
#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" AudioComponentPlugInInterface* Corvel_Factory(const AudioComponentDescription* inDesc);

namespace {

AudioComponent CorvelComponent() {
  static const AudioComponent component = [] {
    const AudioComponentDescription description{CorvelMacFourCC(CORVEL_AU_TYPE),
                                                CorvelMacFourCC(CORVEL_UNIQUE_ID),
                                                CorvelMacFourCC(CORVEL_MFR_ID), 0, 0};
    return AudioComponentRegister(&description, CFSTR(CORVEL_AU_NAME), CORVEL_PACKED_VERSION,
                                  Corvel_Factory);
  }();
  return component;
}

class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  bool Done() const { return mPos >= mSize; }
  std::uint8_t Byte() { return Done() ? 0 : mData[mPos++]; }
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    n = std::min(n, mSize - mPos);
    std::vector<std::uint8_t> out(mData + mPos, mData + mPos + n);
    mPos += n;
    return out;
  }

private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
};

CFTypeRef MakeValue(Reader& in) {
  const std::uint8_t kind = in.Byte() % 6;
  const std::size_t length = in.Byte();
  std::vector<std::uint8_t> bytes = in.Bytes(length);
  switch (kind) {
  case 0: { // a number of the width the value's length suggests
    std::int64_t value = 0;
    if (!bytes.empty()) {
      std::memcpy(&value, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof value));
    }
    const CFNumberType type = bytes.size() <= 4   ? kCFNumberSInt32Type
                              : bytes.size() <= 8 ? kCFNumberSInt64Type
                                                  : kCFNumberFloat64Type;
    return CFNumberCreate(nullptr, type, &value);
  }
  case 1:
    return CFStringCreateWithBytes(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()),
                                   kCFStringEncodingUTF8, false);
  case 2:
  case 3:
    return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
  case 4:
    return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  default:
    return nullptr;
  }
}

CFPropertyListRef MakeDictionary(Reader& in) {
  static const std::array<const char*, 6> keys = {"version", "type",         "subtype",
                                                  "name",    "manufacturer", "data"};
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  while (!in.Done()) {
    const std::uint8_t k = in.Byte();
    const std::string key = k < 240 ? keys[k % keys.size()] : "other" + std::to_string(k);
    CFStringRef cfKey = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
    if (CFTypeRef value = MakeValue(in)) {
      CFDictionarySetValue(dict, cfKey, value);
      CFRelease(value);
    }
    CFRelease(cfKey);
  }
  return dict;
}

std::vector<float> Params(AudioUnit unit) {
  std::vector<float> values;
  for (AudioUnitParameterID i = 0; i < 13; ++i) {
    AudioUnitParameterValue v = 0;
    AudioUnitGetParameter(unit, i, kAudioUnitScope_Global, 0, &v);
    values.push_back(v);
  }
  return values;
}

// The unit the run shares, with the state it was opened with; both live as
// long as the process.
struct SharedUnit {
  AudioUnit unit = nullptr;
  CFPropertyListRef opened = nullptr;
  std::vector<float> openedParams;

  SharedUnit() {
    UInt32 size = sizeof opened;
    if (AudioComponentInstanceNew(CorvelComponent(), &unit) != noErr ||
        AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &opened,
                             &size) != noErr ||
        !opened) {
      std::abort();
    }
    openedParams = Params(unit);
  }

  void PutBack() const {
    if (AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &opened,
                             sizeof opened) != noErr ||
        Params(unit) != openedParams) {
      std::abort();
    }
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SharedUnit shared;
  if (size == 0) {
    return 0;
  }
  CFPropertyListRef state = nullptr;
  if (data[0] % 2 == 0) {
    state = CorvelMacPropertyListCreateFromXML(data + 1, static_cast<CFIndex>(size - 1));
  } else {
    Reader in(data + 1, size - 1);
    state = MakeDictionary(in);
  }
  if (!state) {
    return 0;
  }
  const OSStatus status = AudioUnitSetProperty(shared.unit, kAudioUnitProperty_ClassInfo,
                                               kAudioUnitScope_Global, 0, &state, sizeof state);
  if (status != noErr) {
    // A refusal may restore the preset the state names first; Corvel's only
    // preset holds the defaults the unit was opened with.
    if (Params(shared.unit) != shared.openedParams) {
      std::abort();
    }
  } else {
    CFPropertyListRef saved = nullptr;
    UInt32 savedSize = sizeof saved;
    if (AudioUnitGetProperty(shared.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                             &saved, &savedSize) != noErr ||
        !saved) {
      std::abort();
    }
    CFRelease(saved);
  }
  CFRelease(state);
  shared.PutBack();
  return 0;
}
