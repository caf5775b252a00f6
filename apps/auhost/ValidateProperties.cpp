// Property info, get and set over the whole table, in right and wrong scopes
// and elements, and the values a fresh unit reports.
#include "AUHostBundle.h"
#include "ValidationSupport.h"
#include "Validator.h"

#include <limits>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// An id with no named constant here, probed like the platform's ids: the info table expects noErr
// with an 8-byte read-only value, and CheckFreshValues expects its get to return a non-null
// pointer.
constexpr AudioUnitPropertyID kPlugInObjectProperty = 0xFFFFFF9Bu;
constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;
constexpr AudioUnitScope kInput = kAudioUnitScope_Input;
constexpr AudioUnitScope kOutput = kAudioUnitScope_Output;
// A scope value other than global, input and output. The tables expect StreamFormat to refuse it
// with InvalidProperty and ElementCount to report zero elements in it.
constexpr AudioUnitScope kOtherScope = 4;

// What property info answers for one id, scope and element. Size and
// writable are compared only when the answer is noErr (ElementName reports a
// size with its error; it is listed with that size).
struct InfoCase {
  const char* name;
  AudioUnitPropertyID id;
  AudioUnitScope scope;
  AudioUnitElement element;
  OSStatus status;
  // Expected byte count. On an error it is compared only when nonzero, so a 0 here means no size
  // is checked for that expected error.
  UInt32 size;
  // Expected writable flag, looked at only when the call answers noErr.
  bool writable;
};

// Sizes are in bytes, as property info reports them. ParameterList in global scope expects one
// 4-byte id per expected parameter, while in input scope it answers noErr with size 0.
// ParameterInfo is probed at element 12, which must succeed, and at 13, which must fail with
// InvalidElement. Rows marked set only expect info to refuse ids that CheckSets later sets with
// noErr.
const std::vector<InfoCase> kInfoCases = {
    {"ClassInfo", kAudioUnitProperty_ClassInfo, kGlobal, 0, noErr, 8, false},
    {"MakeConnection", kAudioUnitProperty_MakeConnection, kInput, 0, noErr, 16, true},
    {"MakeConnection (output scope)", kAudioUnitProperty_MakeConnection, kOutput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"SampleRate", kAudioUnitProperty_SampleRate, kGlobal, 0, noErr, 8, true},
    {"SampleRate (input scope)", kAudioUnitProperty_SampleRate, kInput, 0, noErr, 8, true},
    {"ParameterList", kAudioUnitProperty_ParameterList, kGlobal, 0, noErr, 4 * kExpectedParams,
     false},
    {"ParameterList (input scope)", kAudioUnitProperty_ParameterList, kInput, 0, noErr, 0, false},
    {"ParameterInfo", kAudioUnitProperty_ParameterInfo, kGlobal, 12, noErr, 104, false},
    {"ParameterInfo (element 13)", kAudioUnitProperty_ParameterInfo, kGlobal, 13,
     kAudioUnitErr_InvalidElement, 0, false},
    {"ParameterInfo (input scope)", kAudioUnitProperty_ParameterInfo, kInput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"FastDispatch", kAudioUnitProperty_FastDispatch, kGlobal, kAudioUnitRenderSelect,
     kAudioUnitErr_InvalidElement, 0, false},
    {"StreamFormat (input 0)", kAudioUnitProperty_StreamFormat, kInput, 0, noErr, 40, true},
    {"StreamFormat (output 0)", kAudioUnitProperty_StreamFormat, kOutput, 0, noErr, 40, true},
    {"StreamFormat (global 0)", kAudioUnitProperty_StreamFormat, kGlobal, 0, noErr, 40, true},
    {"StreamFormat (input 1)", kAudioUnitProperty_StreamFormat, kInput, 1,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"StreamFormat (output 1)", kAudioUnitProperty_StreamFormat, kOutput, 1,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"StreamFormat (other scope)", kAudioUnitProperty_StreamFormat, kOtherScope, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"ElementCount", kAudioUnitProperty_ElementCount, kInput, 0, noErr, 4, false},
    {"Latency", kAudioUnitProperty_Latency, kGlobal, 0, noErr, 8, false},
    {"Latency (input scope)", kAudioUnitProperty_Latency, kInput, 0, kAudioUnitErr_InvalidProperty,
     0, false},
    {"SupportedNumChannels", kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, noErr, 8, false},
    {"SupportedNumChannels (output scope)", kAudioUnitProperty_SupportedNumChannels, kOutput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"MaximumFramesPerSlice", kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, noErr, 4, true},
    {"MaximumFramesPerSlice (input scope)", kAudioUnitProperty_MaximumFramesPerSlice, kInput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"ParameterValueStrings (no display texts)", kAudioUnitProperty_ParameterValueStrings, kGlobal,
     0, kAudioUnitErr_InvalidProperty, 0, false},
    {"ParameterValueStrings (element 13)", kAudioUnitProperty_ParameterValueStrings, kGlobal, 13,
     kAudioUnitErr_InvalidElement, 0, false},
    {"GetUIComponentList", kAudioUnitProperty_GetUIComponentList, kGlobal, 0, noErr, 20, false},
    {"AudioChannelLayout", kAudioUnitProperty_AudioChannelLayout, kOutput, 0,
     kAudioUnitErr_InvalidPropertyValue, 0, false},
    {"TailTime", kAudioUnitProperty_TailTime, kGlobal, 0, noErr, 8, false},
    {"TailTime (output scope)", kAudioUnitProperty_TailTime, kOutput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"BypassEffect", kAudioUnitProperty_BypassEffect, kGlobal, 0, noErr, 4, true},
    {"BypassEffect (input scope)", kAudioUnitProperty_BypassEffect, kInput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"LastRenderError", kAudioUnitProperty_LastRenderError, kGlobal, 0, noErr, 4, false},
    {"SetRenderCallback", kAudioUnitProperty_SetRenderCallback, kInput, 0, noErr, 16, true},
    {"SetRenderCallback (input 1)", kAudioUnitProperty_SetRenderCallback, kInput, 1,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"SetRenderCallback (output scope)", kAudioUnitProperty_SetRenderCallback, kOutput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"FactoryPresets", kAudioUnitProperty_FactoryPresets, kGlobal, 0, noErr, 8, false},
    // The platform's record has five members.
    {"HostCallbacks", kAudioUnitProperty_HostCallbacks, kGlobal, 0, noErr, 40, true},
    {"HostCallbacks (input scope)", kAudioUnitProperty_HostCallbacks, kInput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"CurrentPreset", kAudioUnitProperty_CurrentPreset, kGlobal, 0, noErr, 16, true},
    {"PresentPreset", kAudioUnitProperty_PresentPreset, kGlobal, 0, noErr, 16, true},
    {"ElementName (info says not there)", kAudioUnitProperty_ElementName, kOutput, 0,
     kAudioUnitErr_InvalidProperty, 8, false},
    {"ElementName (input 2)", kAudioUnitProperty_ElementName, kInput, 2,
     kAudioUnitErr_InvalidElement, 0, false},
    {"ElementName (output 1)", kAudioUnitProperty_ElementName, kOutput, 1,
     kAudioUnitErr_InvalidElement, 0, false},
    {"ElementName (global scope)", kAudioUnitProperty_ElementName, kGlobal, 0,
     kAudioUnitErr_InvalidScope, 0, false},
    {"CocoaUI", kAudioUnitProperty_CocoaUI, kGlobal, 0, noErr, 16, false},
    {"SupportedChannelLayoutTags", kAudioUnitProperty_SupportedChannelLayoutTags, kOutput, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"ParameterStringFromValue", kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, noErr, 24,
     false},
    {"ParameterIDName", kAudioUnitProperty_ParameterIDName, kGlobal, 0, noErr, 16, false},
    {"ParameterClumpName", kAudioUnitProperty_ParameterClumpName, kGlobal, 0, noErr, 16, false},
    {"ParameterValueFromString", kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, noErr, 24,
     false},
    {"OfflineRender (set only)", kAudioUnitProperty_OfflineRender, kGlobal, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"AUHostIdentifier (set only)", kAudioUnitProperty_AUHostIdentifier, kGlobal, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"InstrumentCount (not an instrument)", kMusicDeviceProperty_InstrumentCount, kGlobal, 0,
     kAudioUnitErr_InvalidProperty, 0, false},
    {"the private plug-in object", kPlugInObjectProperty, kGlobal, 0, noErr, 8, false},
    {"an unknown property", 9999, kGlobal, 0, kAudioUnitErr_InvalidProperty, 0, false},
};

// Runs every row against one unit and reports one check for the whole table. Each mismatch appends
// its row name with the status, size and writable flag actually seen, separated by semicolons, so
// a single failure report names all failing rows.
void CheckInfo(ValidationContext& ctx, AudioUnit unit) {
  std::string wrong;
  for (const InfoCase& c : kInfoCases) {
    // Size and flag start at zero and false, so a call that writes neither cannot match a row
    // expecting a nonzero size or a writable property.
    UInt32 size = 0;
    Boolean writable = false;
    const OSStatus status =
        AudioUnitGetPropertyInfo(unit, c.id, c.scope, c.element, &size, &writable);
    // Size is compared on success and, on an error, only for rows listing a size. Trace: the
    // ElementName output row expects InvalidProperty with 8, so that error with size 0 still
    // counts as wrong.
    const bool sizeMatters = status == noErr || c.size != 0;
    // Boolean is a byte type, so it is normalised with != 0 before comparing with the row's bool.
    if (status != c.status || (sizeMatters && size != c.size) ||
        (status == noErr && (writable != 0) != c.writable)) {
      wrong += std::string(wrong.empty() ? "" : "; ") + c.name + ": " + StatusText(status) +
               ", size " + std::to_string(size) + (writable ? ", writable" : "");
    }
  }
  ctx.report.Check("property info: status, size and writable flag for " +
                       std::to_string(kInfoCases.size()) + " ids, scopes and elements",
                   wrong.empty(), wrong);
}

// Reads the values a unit reports before any set. It must run before CheckSets, which changes
// sample rate, maximum frames and bypass on the same unit.
void CheckFreshValues(ValidationContext& ctx, AudioUnit unit) {
  CheckReport& r = ctx.report;
  // Each output starts at a value unlike the expected one (rate 0, latency and tail -1, bypass 1,
  // last error -1), so a get that answers noErr but leaves its variable unwritten still fails.
  Float64 rate = 0.0, latency = -1.0, tail = -1.0;
  UInt32 maxFrames = 0, bypass = 1;
  OSStatus lastError = -1;
  // The && chain stops at the first failed get or wrong value, so later properties are not read
  // once one fails.
  r.Check("get: sample rate 44100, latency 0, tail 0",
          GetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, rate) == noErr &&
              rate == 44100.0 &&
              GetProp(unit, kAudioUnitProperty_Latency, kGlobal, 0, latency) == noErr &&
              latency == 0.0 &&
              GetProp(unit, kAudioUnitProperty_TailTime, kGlobal, 0, tail) == noErr && tail == 0.0);
  r.Check("get: maximum frames 1024, not bypassed, last render error 0",
          GetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, maxFrames) == noErr &&
              maxFrames == 1024 &&
              GetProp(unit, kAudioUnitProperty_BypassEffect, kGlobal, 0, bypass) == noErr &&
              bypass == 0 &&
              GetProp(unit, kAudioUnitProperty_LastRenderError, kGlobal, 0, lastError) == noErr &&
              lastError == 0);
  // other starts at 9, so the other-scope count must really be written as 0 to pass.
  UInt32 global = 0, inputs = 0, outputs = 0, other = 9;
  // Every scope is asked at element 0: one element each is expected in global, input and output,
  // none in kOtherScope.
  r.Check("get: element counts 1 global, 1 input, 1 output, 0 elsewhere",
          GetProp(unit, kAudioUnitProperty_ElementCount, kGlobal, 0, global) == noErr &&
              global == 1 &&
              GetProp(unit, kAudioUnitProperty_ElementCount, kInput, 0, inputs) == noErr &&
              inputs == 1 &&
              GetProp(unit, kAudioUnitProperty_ElementCount, kOutput, 0, outputs) == noErr &&
              outputs == 1 &&
              GetProp(unit, kAudioUnitProperty_ElementCount, kOtherScope, 0, other) == noErr &&
              other == 0);

  AudioUnitParameterID ids[kExpectedParams] = {};
  // The reported size must equal the whole buffer, so a list with fewer ids fails even if those it
  // has are in order.
  UInt32 size = sizeof ids;
  bool idsInOrder = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kGlobal, 0, ids,
                                         &size) == noErr &&
                    size == sizeof ids;
  // Stops at the first id that differs from its index; the ids must run 0, 1, 2 and so on with no
  // gaps.
  for (int i = 0; idsInOrder && i < kExpectedParams; ++i) {
    idsInOrder = ids[i] == static_cast<AudioUnitParameterID>(i);
  }
  r.Check("get: parameter list 0-12", idsInOrder);

  // Scope, element and expected name for each named element; input element 1 is the aux input.
  struct Label {
    AudioUnitScope scope;
    AudioUnitElement element;
    const char* text;
  };
  std::string wrong;
  for (const Label& l :
       {Label{kInput, 0, "input"}, Label{kInput, 1, "aux input"}, Label{kOutput, 0, "output"}}) {
    CFStringRef name = nullptr;
    const OSStatus status = GetProp(unit, kAudioUnitProperty_ElementName, l.scope, l.element, name);
    // A failed get or a wrong name appends that element's expected label, so the detail lists
    // which elements were wrong.
    if (status != noErr || StringOf(name) != l.text) {
      wrong += ' ';
      wrong += std::string(l.text);
    }
    // The returned name is released after the comparison, matched or not; a failed get leaves it
    // null and nothing is released.
    if (name) {
      CFRelease(name);
    }
  }
  r.Check("get: element names \"input\", \"aux input\", \"output\"", wrong.empty(),
          "wrong:" + wrong);

  void* object = nullptr;
  r.Check("get: the private plug-in object",
          GetProp(unit, kPlugInObjectProperty, kGlobal, 0, object) == noErr && object);

  // The editor: a view component of the unit's own codes, and the Cocoa view
  // factory class found in the unit's bundle.
  ComponentDescription view{};
  // Subtype and manufacturer come from the bundle's own component description, so only the view's
  // type is fixed here.
  r.Check("get: the view component is 'auvw' with the unit's subtype and manufacturer",
          GetProp(unit, kAudioUnitProperty_GetUIComponentList, kGlobal, 0, view) == noErr &&
              view.componentType == kAudioUnitCarbonViewComponentType &&
              view.componentSubType == ctx.bundle.description.componentSubType &&
              view.componentManufacturer == ctx.bundle.description.componentManufacturer);
  AudioUnitCocoaViewInfo cocoa{};
  // cocoa is zero-initialised, so when the get fails both holders below are given null.
  const OSStatus cocoaStatus = GetProp(unit, kAudioUnitProperty_CocoaUI, kGlobal, 0, cocoa);
  const CFHolder location(cocoa.mCocoaAUViewBundleLocation);
  // Only the first class name in the view info is compared; the bundle location need only be
  // non-null.
  const CFHolder viewClass(cocoa.mCocoaAUViewClass[0]);
  r.Check("get: the Cocoa view is the bundle's class \"Corvel_View\"",
          cocoaStatus == noErr && location.get() && StringOf(viewClass.get()) == "Corvel_View",
          "class \"" + StringOf(viewClass.get()) + "\"");

  Float64 small = 0.0;
  // Four bytes offered for an 8-byte Float64 rate, so the get must answer InvalidPropertyValue.
  UInt32 tooSmall = 4;
  r.Status("get: a buffer smaller than the value is refused",
           AudioUnitGetProperty(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, &small, &tooSmall),
           kAudioUnitErr_InvalidPropertyValue);
  // The same too-small buffer with an unknown id must answer InvalidProperty: an unknown id is
  // reported even when the size is also wrong.
  r.Status("get: an unknown property",
           AudioUnitGetProperty(unit, 9999, kGlobal, 0, &small, &tooSmall),
           kAudioUnitErr_InvalidProperty);
}

// Total calls to CountingListener across all user data, null included; CheckSets resets it before
// adding listeners.
int gListenerCalls = 0;
// Bumps the total and, when user data is given, the int it points to, so each listener's calls are
// counted apart.
void CountingListener(void* userData, AudioUnit, AudioUnitPropertyID, AudioUnitScope,
                      AudioUnitElement) {
  ++gListenerCalls;
  if (userData) {
    ++*static_cast<int*>(userData);
  }
}

// Sets properties and checks they read back or are refused, on the unit CheckFreshValues just
// read. Order matters: the range test leaves the rate at 48000, which the refusal test then
// expects kept.
void CheckSets(ValidationContext& ctx, AudioUnit unit) {
  CheckReport& r = ctx.report;
  Float64 rate = 0.0;
  r.Check("set: sample rate 48000 reads back",
          SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{48000.0}) == noErr &&
              GetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, rate) == noErr &&
              rate == 48000.0);
  // Both ends of 8000 to 192000 must be accepted; 48000 is then set again as the value later steps
  // expect.
  r.Check("set: sample rates 8000 and 192000, the ends of the range, are taken",
          SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{8000.0}) == noErr &&
              SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{192000.0}) ==
                  noErr &&
              SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{48000.0}) == noErr);
  std::string accepted;
  // 7999 and 192001 sit just outside the ends accepted above. Any value not refused with
  // InvalidPropertyValue is appended to the detail as text.
  for (Float64 bad : {0.0, -44100.0, std::nan(""), std::numeric_limits<double>::infinity(), 1.0,
                      7999.0, 192001.0, 384000.0}) {
    if (SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, bad) !=
        kAudioUnitErr_InvalidPropertyValue) {
      accepted += ' ';
      accepted += std::to_string(bad);
    }
  }
  // The rate read afterwards must still be 48000, so no refused set may change it.
  r.Check("set: sample rates 0, negative, NaN, infinite and outside 8000-192000 are refused, the "
          "rate kept",
          accepted.empty() &&
              GetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, rate) == noErr &&
              rate == 48000.0,
          "accepted" + accepted);
  UInt32 frames = 0;
  // Set in input scope and read in global scope: one value is expected for the whole unit.
  r.Check(
      "set: maximum frames 4096 reads back (in any scope)",
      SetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kInput, 0, UInt32{4096}) == noErr &&
          GetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, frames) == noErr &&
          frames == 4096);
  // 2^21 is 2097152 frames; it and 0 must both be refused and the 4096 set above kept.
  r.Check(
      "set: maximum frames 0 and 2^21 are refused",
      SetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, UInt32{0}) ==
              kAudioUnitErr_InvalidPropertyValue &&
          SetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, UInt32{1u << 21}) ==
              kAudioUnitErr_InvalidPropertyValue &&
          GetProp(unit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, frames) == noErr &&
          frames == 4096);
  UInt32 bypass = 0;
  r.Check("set: bypass on and off reads back",
          SetProp(unit, kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{1}) == noErr &&
              GetProp(unit, kAudioUnitProperty_BypassEffect, kGlobal, 0, bypass) == noErr &&
              bypass == 1 &&
              SetProp(unit, kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{0}) == noErr &&
              GetProp(unit, kAudioUnitProperty_BypassEffect, kGlobal, 0, bypass) == noErr &&
              bypass == 0);
  // The info table expects InvalidProperty for OfflineRender, yet this set must answer noErr.
  r.Status("set: offline render",
           SetProp(unit, kAudioUnitProperty_OfflineRender, kGlobal, 0, UInt32{1}), noErr);
  // The records hosts build byte for byte as the platform lays them out.
  NumVersion version{};
  version.majorRev = 1;
  // Worked value: majorRev 1, minorAndBugRev 0x23, stage and nonRelRev 0 must read as 0x01230000,
  // the major revision in the top byte.
  version.minorAndBugRev = 0x23;
  UInt32 packedVersion = 0;
  std::memcpy(&packedVersion, &version, sizeof version);
  // These match other checks: 56 is where the render checks write a host time stamp's valid flag,
  // and 40 is the HostCallbacks size the info table expects.
  r.Check("layouts as the platform's: AudioTimeStamp of 64 bytes with its flags at byte 56, "
          "HostCallbackInfo of 40 bytes, NumVersion read as the number 0xMMmmSSnn",
          sizeof(AudioTimeStamp) == 64 && offsetof(AudioTimeStamp, mFlags) == 56 &&
              sizeof(HostCallbackInfo) == 40 && packedVersion == 0x01230000u);
  AUHostVersionIdentifier host{};
  host.hostName = CFSTR("Corvel AU Host");
  host.hostVersion.majorRev = 1;
  host.hostVersion.minorAndBugRev = 0x23;
  r.Status("set: host identifier",
           SetProp(unit, kAudioUnitProperty_AUHostIdentifier, kGlobal, 0, host), noErr);
  // A zeroed record, every callback pointer null; the set must still answer noErr.
  HostCallbackInfo callbacks{};
  r.Status("set: host callbacks",
           SetProp(unit, kAudioUnitProperty_HostCallbacks, kGlobal, 0, callbacks), noErr);
  // The same record passed with a 32-byte size must also be accepted.
  r.Status("set: host callbacks from a host of the four-member record (32 bytes)",
           AudioUnitSetProperty(unit, kAudioUnitProperty_HostCallbacks, kGlobal, 0, &callbacks, 32),
           noErr);
  r.Status("set: host callbacks in input scope",
           SetProp(unit, kAudioUnitProperty_HostCallbacks, kInput, 0, callbacks),
           kAudioUnitErr_InvalidProperty);
  // Writing a property the info table marks read-only answers InvalidProperty, the same status as
  // an unknown id.
  r.Status("set: a read-only property (ParameterList)",
           SetProp(unit, kAudioUnitProperty_ParameterList, kGlobal, 0, UInt32{0}),
           kAudioUnitErr_InvalidProperty);
  // The info table already expects the render callback refused in output scope and at input
  // element 1; global scope is refused too.
  r.Status(
      "set: render callback in global scope",
      SetProp(unit, kAudioUnitProperty_SetRenderCallback, kGlobal, 0, AURenderCallbackStruct{}),
      kAudioUnitErr_InvalidProperty);

  // Listeners hear every set of their property before it acts, whether it
  // succeeds or not. One proc with two user data is two listeners; the same
  // proc and user data again is not a second one.
  int first = 0, second = 0, unknown = 0;
  gListenerCalls = 0;
  AudioUnitAddPropertyListener(unit, kAudioUnitProperty_SampleRate, CountingListener, &first);
  AudioUnitAddPropertyListener(unit, kAudioUnitProperty_SampleRate, CountingListener, &second);
  // Same proc and user data as the line above: expected to be ignored, so second is not called
  // twice per set.
  AudioUnitAddPropertyListener(unit, kAudioUnitProperty_SampleRate, CountingListener, &second);
  AudioUnitAddPropertyListener(unit, 9999, CountingListener, &unknown);
  // 44100 is accepted and -1 refused; both reach the listeners. After the three sets: first 2,
  // second 2, unknown 1, total 5.
  SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{44100.0});
  SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{-1.0});
  SetProp(unit, 9999, kGlobal, 0, UInt32{0});
  r.Check("listeners: called before every set, failed ones included, once per proc and user data",
          first == 2 && second == 2 && unknown == 1,
          "calls " + std::to_string(first) + ", " + std::to_string(second) + ", " +
              std::to_string(unknown));
  AudioUnitRemovePropertyListenerWithUserData(unit, kAudioUnitProperty_SampleRate, CountingListener,
                                              &second);
  // With second's listener removed, this set reaches first only: first 3, second stays 2, total 6.
  SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{44100.0});
  const bool onlyThatOneRemoved = first == 3 && second == 2;
  AudioUnitRemovePropertyListener(unit, kAudioUnitProperty_SampleRate, CountingListener);
  AudioUnitRemovePropertyListener(unit, 9999, CountingListener);
  // Both properties' listeners were removed by proc alone, so this set reaches none and the total
  // must stay 6.
  SetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{44100.0});
  r.Check("listeners: removal with user data removes that listener only, removal by proc ends the "
          "calls",
          onlyThatOneRemoved && first == 3 && gListenerCalls == 6,
          "calls " + std::to_string(gListenerCalls));
  // Property 12 never had a listener; removing one that is not there answers noErr.
  r.Status("listeners: removing one never added",
           AudioUnitRemovePropertyListener(unit, 12, CountingListener), noErr);
}

} // namespace

// Opens one unit and runs info, fresh values, then sets on it in that order, since the sets change
// values the fresh-value check expects at their defaults. If the open fails, that is reported and
// no other property check runs.
void ValidateProperties(ValidationContext& ctx) {
  HostUnit unit;
  if (!ctx.report.Status("properties: open a unit", HostUnit::New(ctx.bundle.component, unit),
                         noErr)) {
    return;
  }
  CheckInfo(ctx, unit.get());
  CheckFreshValues(ctx, unit.get());
  CheckSets(ctx, unit.get());
}
