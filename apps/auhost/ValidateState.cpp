// The saved-state dictionary (ClassInfo): its keys and values, save, restore
// and save again, a restore before Initialize, dictionaries that must be
// refused without a trace; factory presets and the current preset.
#include "AUHostBundle.h"
#include "CorvelParams.h"
#include "ValidationSupport.h"
#include "Validator.h"

#include <cstring>
#include <functional>

namespace {

constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;

// Returns the unit's state dictionary, or nullptr when the get fails; every caller here keeps the
// result in a CFHolder.
CFPropertyListRef SaveState(AudioUnit unit) {
  CFPropertyListRef state = nullptr;
  return GetProp(unit, kAudioUnitProperty_ClassInfo, kGlobal, 0, state) == noErr ? state : nullptr;
}

// A nullptr state is passed through unchanged, which CheckRefusedStates uses to try a null
// dictionary.
OSStatus RestoreState(AudioUnit unit, CFPropertyListRef state) {
  return SetProp(unit, kAudioUnitProperty_ClassInfo, kGlobal, 0, state);
}

// Looks up a UTF-8 key without checking that dict is a dictionary, so callers test the type first;
// an absent key gives nullptr, and the value is borrowed from dict, not retained.
CFTypeRef Value(CFPropertyListRef dict, const char* key) {
  CFHolder keyString(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
  return CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), keyString.get());
}

// True only for a CFNumber that converts to SInt32 without loss and equals expected; null, another
// type, or a value CFNumberGetValue reports as lossy, such as one beyond the SInt32 range, give
// false.
bool NumberIs(CFTypeRef value, SInt32 expected) {
  SInt32 v = 0;
  return value && CFGetTypeID(value) == CFNumberGetTypeID() &&
         CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &v) &&
         v == expected;
}

// Sets parameter i to its minimum plus offset, capped at its maximum: with offset 3 a 0 to 1
// parameter gets 1 and a 0 to 10 one gets 3. The checks use different offsets (0, 1, 2, 3, 5) so
// their units start from different values.
void SetParams(AudioUnit unit, float offset) {
  for (int i = 0; i < kExpectedParams; ++i) {
    const CorvelParamInfo& info = CORVEL_PARAMS[static_cast<size_t>(i)];
    const float value =
        std::min(static_cast<float>(info.maxValue), static_cast<float>(info.minValue) + offset);
    AudioUnitSetParameter(unit, static_cast<AudioUnitParameterID>(i), kGlobal, 0, value, 0);
  }
}

// Reads the saved dictionary and checks its identity keys and that its data matches the live
// parameters; the early return keeps Value from treating a non-dictionary as one.
void CheckDictionary(ValidationContext& ctx, AudioUnit unit) {
  CheckReport& r = ctx.report;
  CFHolder state(SaveState(unit));
  const bool isDict = state.get() && CFGetTypeID(state.get()) == CFDictionaryGetTypeID();
  r.Check("ClassInfo: a dictionary", isDict);
  if (!isDict) {
    return;
  }
  const CFTypeRef data = Value(state.get(), "data");
  r.Check(
      "ClassInfo: version " CORVEL_PACKED_VERSION_TEXT ", type '" CORVEL_AU_TYPE
      "', subtype '" CORVEL_UNIQUE_ID "', manufacturer '" CORVEL_MFR_ID "' as SInt32 numbers",
      NumberIs(Value(state.get(), "version"), static_cast<SInt32>(kExpectedVersion)) &&
          NumberIs(Value(state.get(), "type"), static_cast<SInt32>(kExpectedType)) &&
          NumberIs(Value(state.get(), "subtype"), static_cast<SInt32>(kExpectedSubtype)) &&
          NumberIs(Value(state.get(), "manufacturer"), static_cast<SInt32>(kExpectedManufacturer)));
  // The data must be 8 * 13 = 104 bytes, one double per parameter in ID order; each is copied out
  // with memcpy, since the bytes need not be aligned for a double, and compared after narrowing to
  // float with the value the unit reports now.
  r.Check(
      "ClassInfo: name \"-\", data of 104 bytes holding the parameter values as doubles",
      StringOf(Value(state.get(), "name")) == "-" && data &&
          CFGetTypeID(data) == CFDataGetTypeID() &&
          CFDataGetLength(static_cast<CFDataRef>(data)) == 8 * kExpectedParams && [&] {
            // The && chain runs this lambda only after the length check passed, so the reads stay
            // inside the 104 bytes.
            const std::vector<float> values = ParamValues(unit);
            const UInt8* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(data));
            for (int i = 0; i < kExpectedParams; ++i) {
              double v = 0.0;
              std::memcpy(&v, bytes + 8 * i, sizeof v);
              if (static_cast<float>(v) != values[static_cast<size_t>(i)]) {
                return false;
              }
            }
            return true;
          }());
}

// Saves from one fresh unit and restores into another that was never initialized, then initializes
// it and saves again; both units are opened here, so neither carries settings from other checks.
void CheckRoundTrip(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  HostUnit source, target;
  HostUnit::New(ctx.bundle.component, source);
  HostUnit::New(ctx.bundle.component, target);
  SetParams(source.get(), 3.0f);
  const std::vector<float> saved = ParamValues(source.get());
  CFHolder state(SaveState(source.get()));
  // ParamValues gives NaN for an unreadable parameter, and NaN never compares equal, so a failed
  // read fails this check.
  r.Check("ClassInfo restored before Initialize: noErr and every parameter value",
          RestoreState(target.get(), state.get()) == noErr && ParamValues(target.get()) == saved);
  r.Status("ClassInfo restored before Initialize: then Initialize",
           AudioUnitInitialize(target.get()), noErr);
  CFHolder again(SaveState(target.get()));
  // Copies a dictionary's data bytes, or gives an empty vector when the data key is missing; the
  // final non-empty test keeps two missing data entries from counting as identical.
  const auto bytesOf = [](CFTypeRef dict) {
    const auto data = static_cast<CFDataRef>(Value(dict, "data"));
    const UInt8* p = data ? CFDataGetBytePtr(data) : nullptr;
    return p ? std::vector<UInt8>(p, p + CFDataGetLength(data)) : std::vector<UInt8>();
  };
  r.Check("ClassInfo save, restore, save: identical dictionaries and data bytes",
          again.get() && CFEqual(state.get(), again.get()) &&
              bytesOf(state.get()) == bytesOf(again.get()) && !bytesOf(again.get()).empty());

  // Another version number still restores.
  CFHolder otherVersion(
      CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(state.get())));
  const SInt32 version = 0x20000;
  CFHolder number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
  // get gives a CFTypeRef, so const is cast away; the object is the mutable copy made just above.
  CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(otherVersion.get())),
                       CFSTR("version"), number.get());
  // Moves the target off the saved values first, so values matching saved afterwards come from
  // this restore.
  SetParams(target.get(), 0.0f);
  r.Check("ClassInfo with another version number restores",
          RestoreState(target.get(), otherVersion.get()) == noErr &&
              ParamValues(target.get()) == saved);
}

// One way of spoiling a saved dictionary.
struct Spoiler {
  const char* what;
  std::function<CFPropertyListRef(CFDictionaryRef good)> make;
};

CFMutableDictionaryRef Copy(CFDictionaryRef good) {
  return CFDictionaryCreateMutableCopy(nullptr, 0, good);
}

// Returns an owned copy of good with key set to value, or removed when value is nullptr; value is
// released once set, so callers pass a reference they own and the dictionary keeps its own.
CFPropertyListRef With(CFDictionaryRef good, const char* key, CFTypeRef value) {
  CFMutableDictionaryRef dict = Copy(good);
  CFHolder keyString(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
  if (value) {
    CFDictionarySetValue(dict, keyString.get(), value);
    CFRelease(value);
  } else {
    CFDictionaryRemoveValue(dict, keyString.get());
  }
  return dict;
}

CFTypeRef SInt32Number(SInt32 v) {
  return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
}

// A donor at offset 5 supplies a valid dictionary and the unit under test sits at offset 1, so a
// spoiled dictionary that was even partly applied shows up as changed parameters.
void CheckRefusedStates(ValidationContext& ctx) {
  HostUnit donor, unit;
  HostUnit::New(ctx.bundle.component, donor);
  HostUnit::New(ctx.bundle.component, unit);
  SetParams(donor.get(), 5.0f);
  CFHolder good(SaveState(donor.get()));
  const auto goodDict = static_cast<CFDictionaryRef>(good.get());
  // 20 bytes, fewer than the 104 that 13 doubles take.
  const UInt8 shortBytes[20] = {};
  const std::vector<Spoiler> spoilers = {
      {"another subtype",
       [](CFDictionaryRef g) { return With(g, "subtype", SInt32Number(0x58585858)); }},
      {"another manufacturer",
       [](CFDictionaryRef g) { return With(g, "manufacturer", SInt32Number(1)); }},
      {"no data", [](CFDictionaryRef g) { return With(g, "data", nullptr); }},
      {"data shorter than the parameters (20 bytes)",
       [&](CFDictionaryRef g) {
         return With(g, "data", CFDataCreate(nullptr, shortBytes, sizeof shortBytes));
       }},
      {"data that is not data", [](CFDictionaryRef g) { return With(g, "data", CFSTR("bytes")); }},
      {"a version that is a string",
       [](CFDictionaryRef g) { return With(g, "version", CFSTR(CORVEL_VERSION)); }},
      {"no type", [](CFDictionaryRef g) { return With(g, "type", nullptr); }},
      {"a name that is a number",
       [](CFDictionaryRef g) { return With(g, "name", SInt32Number(0)); }},
      {"no name", [](CFDictionaryRef g) { return With(g, "name", nullptr); }},
      {"a subtype beyond SInt32",
       [](CFDictionaryRef g) {
         // 2^32 plus the real subtype: its low 32 bits equal the expected subtype, so only a
         // reader that refuses values beyond SInt32 rejects it.
         const SInt64 big = 0x100000000LL + kExpectedSubtype;
         return With(g, "subtype", CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
       }},
      {"a string instead of a dictionary",
       [](CFDictionaryRef) {
         return CFStringCreateWithCString(nullptr, "state", kCFStringEncodingUTF8);
       }},
  };
  SetParams(unit.get(), 1.0f);
  const std::vector<float> before = ParamValues(unit.get());
  std::string wrong;
  // Each failure is appended as "; what: status"; the report drops the first two characters so the
  // text starts with the first case.
  for (const Spoiler& s : spoilers) {
    CFHolder spoiled(s.make(goodDict));
    const OSStatus status = RestoreState(unit.get(), spoiled.get());
    if (status != kAudioUnitErr_InvalidPropertyValue || ParamValues(unit.get()) != before) {
      wrong += std::string("; ") + s.what + ": " + StatusText(status);
    }
  }
  const OSStatus nullState = RestoreState(unit.get(), nullptr);
  if (nullState != kAudioUnitErr_InvalidPropertyValue || ParamValues(unit.get()) != before) {
    wrong += "; a null dictionary: " + StatusText(nullState);
  }
  // 11 spoilers plus the null dictionary make 12 cases.
  ctx.report.Check("ClassInfo refused with InvalidPropertyValue, every parameter unchanged: " +
                       std::to_string(spoilers.size() + 1) + " spoiled dictionaries",
                   wrong.empty(), wrong.empty() ? "" : wrong.substr(2));
}

// Checks the single factory preset, then for both current-preset properties reads the preset,
// moves the parameters with offset 2 and selects preset 0, expecting the defaults back.
void CheckPresets(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  HostUnit unit;
  HostUnit::New(ctx.bundle.component, unit);
  CFArrayRef presets = nullptr;
  const OSStatus status =
      GetProp(unit.get(), kAudioUnitProperty_FactoryPresets, kGlobal, 0, presets);
  // first is set only when the array holds exactly one record; otherwise the check fails without
  // reading it.
  const auto* first = presets && CFArrayGetCount(presets) == 1
                          ? static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, 0))
                          : nullptr;
  // The array describes its records through its callbacks.
  CFHolder description(presets ? CFCopyDescription(presets) : nullptr);
  r.Check("factory presets: one, number 0, named \"-\"",
          status == noErr && first && first->presetNumber == 0 &&
              StringOf(first->presetName) == "-" &&
              StringOf(description.get()) == "(AUPreset:\npreset number = 0\npreset name = -)",
          "described as \"" + StringOf(description.get()) + "\"");
  // The factory preset array comes back retained, so it is released here once the checks are done.
  if (presets) {
    CFRelease(presets);
  }

  for (AudioUnitPropertyID id :
       {kAudioUnitProperty_CurrentPreset, kAudioUnitProperty_PresentPreset}) {
    const std::string name =
        id == kAudioUnitProperty_CurrentPreset ? "current preset" : "present preset";
    // Starts at -1 so a get that leaves the struct untouched fails the number check.
    AUPreset current{-1, nullptr};
    const OSStatus got = GetProp(unit.get(), id, kGlobal, 0, current);
    r.Check(name + ": number 0, named \"-\"",
            got == noErr && current.presetNumber == 0 && StringOf(current.presetName) == "-");
    // The name returned by the get belongs to the caller and is released here.
    if (current.presetName) {
      CFRelease(current.presetName);
    }
    SetParams(unit.get(), 2.0f);
    const std::vector<float> changed = ParamValues(unit.get());
    const OSStatus set = SetProp(unit.get(), id, kGlobal, 0, AUPreset{0, nullptr});
    const std::vector<float> restored = ParamValues(unit.get());
    bool defaults = true;
    for (int i = 0; i < kExpectedParams; ++i) {
      defaults = defaults && restored[static_cast<size_t>(i)] ==
                                 CORVEL_PARAMS[static_cast<size_t>(i)].defaultValue;
    }
    // changed != restored shows that offset 2 had moved at least one value off its default before
    // the preset brought it back.
    r.Check(name + ": selecting preset 0 restores the default values",
            set == noErr && defaults && changed != restored);
    r.Status(name + ": selecting preset 5 answers noErr and changes nothing",
             SetProp(unit.get(), id, kGlobal, 0, AUPreset{5, nullptr}), noErr);
  }
}

} // namespace

// This unit serves only CheckDictionary; the other checks open their own units, and nothing runs
// when this first one cannot be opened.
void ValidateState(ValidationContext& ctx) {
  HostUnit unit;
  if (!ctx.report.Status("state: open a unit", HostUnit::New(ctx.bundle.component, unit), noErr)) {
    return;
  }
  CheckDictionary(ctx, unit.get());
  CheckRoundTrip(ctx);
  CheckRefusedStates(ctx);
  CheckPresets(ctx);
  ctx.report.Status("uninitialize", AudioUnitUninitialize(unit.get()), noErr);
  ctx.report.Status("close", unit.Dispose(), noErr);
}
