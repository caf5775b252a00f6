// The thirteen parameters: info, names, value strings, get and set with
// clamping, scheduled changes, and ids beyond the list.
#include "AUHostBundle.h"
#include "CorvelParams.h"
#include "ValidationSupport.h"
#include "Validator.h"

#include <cmath>
#include <cstring>

namespace {

constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;

// Takes ownership of a CF string the unit handed out: it returns the text and releases the string.
// A null string is passed to StringOf and is not released.
std::string Text(CFStringRef string) {
  std::string text = StringOf(string);
  if (string) {
    CFRelease(string);
  }
  return text;
}

// Runs on a unit whose parameters have not been set yet. The default-value and current-value
// checks in this function depend on that.
void CheckInfoAndNames(ValidationContext& ctx, AudioUnit unit) {
  CheckReport& r = ctx.report;
  for (int i = 0; i < kExpectedParams; ++i) {
    // Parameters are matched to CORVEL_PARAMS by index, so the table order must match the
    // parameter ids.
    const CorvelParamInfo& expected = CORVEL_PARAMS[static_cast<size_t>(i)];
    const std::string label =
        "parameter " + std::to_string(i) + " (" + CorvelParamDisplayName(i) + "): ";
    // The oversampling switch is left untyped: hosts see a generic value.
    const AudioUnitParameterUnit expectedUnit =
        expected.initialised ? kAudioUnitParameterUnit_Indexed : kAudioUnitParameterUnit_Generic;
    AudioUnitParameterInfo info{};
    const OSStatus status =
        GetProp(unit, kAudioUnitProperty_ParameterInfo, kGlobal, static_cast<UInt32>(i), info);
    // Text releases the CF name returned in the info, so it must be consumed exactly once, here.
    const std::string cfName = Text(info.cfNameString);
    r.Check(label + "info: name, range, current value, unit, flags 0xC8000010",
            status == noErr && std::strcmp(info.name, expected.name) == 0 &&
                cfName == expected.name && info.minValue == expected.minValue &&
                info.maxValue == expected.maxValue && info.defaultValue == expected.defaultValue &&
                info.unit == expectedUnit && info.flags == 0xC8000010u && info.unitName == nullptr,
            StatusText(status) + ", name \"" + info.name + "\", range " +
                std::to_string(info.minValue) + ".." + std::to_string(info.maxValue) + ", flags " +
                std::to_string(info.flags));

    // Element 0 is passed to the property call, and the id inside the struct selects the
    // parameter.
    AudioUnitParameterIDName full{static_cast<UInt32>(i), kAudioUnitParameterName_Full, nullptr};
    AudioUnitParameterIDName cut{static_cast<UInt32>(i), 4, nullptr};
    const bool fullOk =
        GetProp(unit, kAudioUnitProperty_ParameterIDName, kGlobal, 0, full) == noErr &&
        Text(full.outName) == expected.name;
    const bool cutOk =
        GetProp(unit, kAudioUnitProperty_ParameterIDName, kGlobal, 0, cut) == noErr &&
        Text(cut.outName) == std::string(expected.name).substr(0, 4);
    r.Check(label + "ID name in full and cut to 4 characters", fullOk && cutOk);

    const AudioUnitParameterValue low = static_cast<float>(expected.minValue);
    const AudioUnitParameterValue high = static_cast<float>(expected.maxValue);
    AudioUnitParameterStringFromValue lowText{static_cast<UInt32>(i), &low, nullptr};
    AudioUnitParameterStringFromValue highText{static_cast<UInt32>(i), &high, nullptr};
    // The range ends must format exactly as std::to_string prints the same table values, so any
    // rounding or added unit text fails.
    const bool stringsOk =
        GetProp(unit, kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, lowText) == noErr &&
        Text(lowText.outString) == std::to_string(expected.minValue) &&
        GetProp(unit, kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, highText) == noErr &&
        Text(highText.outString) == std::to_string(expected.maxValue);
    // outValue starts at -1, so a call that returns noErr without writing cannot pass.
    AudioUnitParameterValueFromString fromText{static_cast<UInt32>(i), CFSTR("1"), -1.0f};
    const bool valueOk =
        GetProp(unit, kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, fromText) == noErr &&
        fromText.outValue == 1.0f;
    // size and writable start as non-zero sentinels. The check needs the error and size reset to
    // 0, which shows no value-string list is offered.
    UInt32 size = 99;
    Boolean writable = true;
    const bool noValueStrings =
        AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterValueStrings, kGlobal,
                                 static_cast<UInt32>(i), &size,
                                 &writable) == kAudioUnitErr_InvalidProperty &&
        size == 0;
    r.Check(label + "string from value, value from string, no value strings",
            stringsOk && valueOk && noValueStrings);
  }

  // 40 is longer than the name of parameter 0, so the whole name must come back uncut.
  AudioUnitParameterIDName longCut{0, 40, nullptr};
  r.Check("ID name: a desired length of 40 gives the whole (short) name",
          GetProp(unit, kAudioUnitProperty_ParameterIDName, kGlobal, 0, longCut) == noErr &&
              Text(longCut.outName) == CORVEL_PARAMS[0].name);
  // With no value pointer the unit formats the current value, which still equals the default
  // because nothing has been set yet.
  AudioUnitParameterStringFromValue current{0, nullptr, nullptr};
  r.Check("string from value: no value given formats the current value",
          GetProp(unit, kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, current) ==
                  noErr &&
              Text(current.outString) == std::to_string(CORVEL_PARAMS[0].defaultValue));
  AudioUnitParameterStringFromValue otherScope{0, nullptr, nullptr};
  r.Check("string from value: another scope answers noErr and writes nothing",
          GetProp(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Input, 0,
                  otherScope) == noErr &&
              otherScope.outString == nullptr);

  AudioUnitParameterNameInfo clump0{0, kAudioUnitParameterName_Full, nullptr};
  AudioUnitParameterNameInfo clump1{1, kAudioUnitParameterName_Full, nullptr};
  r.Check("clump names: id 0 and an id beyond the groups are not in use",
          GetProp(unit, kAudioUnitProperty_ParameterClumpName, kGlobal, 0, clump0) ==
                  kAudioUnitErr_PropertyNotInUse &&
              GetProp(unit, kAudioUnitProperty_ParameterClumpName, kGlobal, 0, clump1) ==
                  kAudioUnitErr_PropertyNotInUse);

  // 13 is one past the last id; the valid ids run from 0 to 12.
  AudioUnitParameterIDName badName{13, kAudioUnitParameterName_Full, nullptr};
  // -2 is below kAudioUnitParameterName_Full (-1), which the check expects to be the lowest length
  // accepted.
  AudioUnitParameterIDName badLength{0, -2, nullptr};
  const AudioUnitParameterValue v = 1.0f;
  AudioUnitParameterStringFromValue badString{13, &v, nullptr};
  AudioUnitParameterValueFromString badValue{13, CFSTR("1"), -1.0f};
  // The outputs start as null and -1 and must be unchanged afterwards, so a refused request may
  // write nothing.
  r.Check(
      "names and strings: parameter 13 is InvalidParameter, a length below -1 InvalidPropertyValue",
      GetProp(unit, kAudioUnitProperty_ParameterIDName, kGlobal, 0, badName) ==
              kAudioUnitErr_InvalidParameter &&
          GetProp(unit, kAudioUnitProperty_ParameterIDName, kGlobal, 0, badLength) ==
              kAudioUnitErr_InvalidPropertyValue &&
          GetProp(unit, kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, badString) ==
              kAudioUnitErr_InvalidParameter &&
          GetProp(unit, kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, badValue) ==
              kAudioUnitErr_InvalidParameter &&
          badName.outName == nullptr && badString.outString == nullptr &&
          badValue.outValue == -1.0f);
}

void CheckGetAndSet(ValidationContext& ctx, AudioUnit unit) {
  CheckReport& r = ctx.report;
  std::string wrong;
  for (int i = 0; i < kExpectedParams; ++i) {
    const CorvelParamInfo& expected = CORVEL_PARAMS[static_cast<size_t>(i)];
    const auto id = static_cast<AudioUnitParameterID>(i);
    AudioUnitParameterValue above = 0.0f, below = 0.0f, inside = 0.0f;
    // Sets 5 above the maximum, 5 below the minimum, then the maximum itself, reading back after
    // each. Every parameter ends at its maximum, which becomes the baseline the later checks
    // snapshot.
    AudioUnitSetParameter(unit, id, kGlobal, 0, static_cast<float>(expected.maxValue + 5), 0);
    AudioUnitGetParameter(unit, id, kGlobal, 0, &above);
    AudioUnitSetParameter(unit, id, kGlobal, 0, static_cast<float>(expected.minValue - 5), 0);
    AudioUnitGetParameter(unit, id, kGlobal, 0, &below);
    AudioUnitSetParameter(unit, id, kGlobal, 0, static_cast<float>(expected.maxValue), 0);
    AudioUnitGetParameter(unit, id, kGlobal, 0, &inside);
    // The comparisons are exact: a clamped value must equal the table bound, not merely lie near
    // it.
    if (above != expected.maxValue || below != expected.minValue || inside != expected.maxValue) {
      wrong += ' ';
      wrong += std::to_string(i);
    }
  }
  r.Check("set parameter: values beyond the range are clamped, values inside kept, all 13",
          wrong.empty(), "wrong for" + wrong);

  // Every parameter is at its maximum here, left by the loop above.
  const std::vector<float> before = ParamValues(unit);
  AudioUnitParameterValue value = 0.0f;
  // 0xFFFFFFFF checks the highest possible id as well as the one just past the end.
  r.Check("parameter 13: get and set are InvalidParameter and change nothing",
          AudioUnitGetParameter(unit, 13, kGlobal, 0, &value) == kAudioUnitErr_InvalidParameter &&
              AudioUnitSetParameter(unit, 13, kGlobal, 0, 1.0f, 0) ==
                  kAudioUnitErr_InvalidParameter &&
              AudioUnitSetParameter(unit, 0xFFFFFFFFu, kGlobal, 0, 1.0f, 0) ==
                  kAudioUnitErr_InvalidParameter &&
              ParamValues(unit) == before);
  r.Check("parameters in a non-global scope: InvalidProperty",
          AudioUnitGetParameter(unit, 0, kAudioUnitScope_Input, 0, &value) ==
                  kAudioUnitErr_InvalidProperty &&
              AudioUnitSetParameter(unit, 0, kAudioUnitScope_Output, 0, 1.0f, 0) ==
                  kAudioUnitErr_InvalidProperty &&
              ParamValues(unit) == before);

  // Immediate events are applied in order; ramps are skipped; the first
  // error stops the schedule.
  const auto event = [](AudioUnitParameterID id, AUParameterEventType type, float v) {
    AudioUnitParameterEvent e{};
    e.scope = kGlobal;
    e.parameter = id;
    e.eventType = type;
    e.eventValues.immediate.value = v;
    return e;
  };
  constexpr AUParameterEventType kRamped = 2;
  // The middle event is typed 2 (kRamped) and must leave parameter 1 at its maximum, while
  // parameters 0 and 2 become 3.
  const AudioUnitParameterEvent threeEvents[3] = {event(0, kParameterEvent_Immediate, 3.0f),
                                                  event(1, kRamped, 3.0f),
                                                  event(2, kParameterEvent_Immediate, 3.0f)};
  const OSStatus scheduled = AudioUnitScheduleParameters(unit, threeEvents, 3);
  const std::vector<float> after = ParamValues(unit);
  r.Check("schedule parameters: the ramped second of three events is skipped",
          scheduled == noErr && after[0] == 3.0f && after[1] == before[1] && after[2] == 3.0f);
  // The error at parameter 13 must stop the schedule: parameter 3 becomes 4, while parameter 4
  // keeps the value it had before.
  const AudioUnitParameterEvent stopping[3] = {event(3, kParameterEvent_Immediate, 4.0f),
                                               event(13, kParameterEvent_Immediate, 4.0f),
                                               event(4, kParameterEvent_Immediate, 4.0f)};
  const OSStatus stopped = AudioUnitScheduleParameters(unit, stopping, 3);
  const std::vector<float> afterStop = ParamValues(unit);
  r.Check("schedule parameters: an event for parameter 13 stops the schedule with InvalidParameter",
          stopped == kAudioUnitErr_InvalidParameter && afterStop[3] == 4.0f &&
              afterStop[4] == after[4]);

  // Moves each parameter off its current state. A default that already sits at its maximum simply
  // clamps, which is fine because reset is compared with the snapshot taken after these sets, not
  // with default + 1.
  for (int i = 0; i < kExpectedParams; ++i) {
    AudioUnitSetParameter(
        unit, static_cast<AudioUnitParameterID>(i), kGlobal, 0,
        static_cast<float>(CORVEL_PARAMS[static_cast<size_t>(i)].defaultValue + 1), 0);
  }
  const std::vector<float> set = ParamValues(unit);
  r.Check("reset keeps every parameter value",
          AudioUnitReset(unit, kGlobal, 0) == noErr && ParamValues(unit) == set);
}

} // namespace

void ValidateParameters(ValidationContext& ctx) {
  HostUnit unit;
  if (!ctx.report.Status("parameters: open a unit", HostUnit::New(ctx.bundle.component, unit),
                         noErr)) {
    return;
  }
  // Order matters: CheckInfoAndNames expects untouched defaults, and CheckGetAndSet changes the
  // values.
  CheckInfoAndNames(ctx, unit.get());
  CheckGetAndSet(ctx, unit.get());
}
