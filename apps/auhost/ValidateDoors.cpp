// The bundle's identity, both unit doors, the legacy view door, and what the
// doors do with null pointers.
#include "SignalSource.h"
#include "ValidationSupport.h"
#include "Validator.h"

#include <filesystem>
#include <vector>

namespace {

// The selectors a unit of this bundle answers at either door.
bool Answers(long selector) {
  // Accepts 1-7, 9-11 and 14-17, so 0, 8, 12, 13, 18 and every id from 257 up count as unanswered.
  // Both door checks take their expectations from this one rule, so changing it changes what both
  // of them expect.
  return (selector >= 1 && selector <= 7) || (selector >= 9 && selector <= 11) ||
         (selector >= 14 && selector <= 17);
}

// Every selector from 0 to 18 plus 257-262, so each gap in Answers is probed as well as each
// answered id.
const std::vector<SInt16> kSelectorsAsked = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 257, 258, 259, 260, 261, 262};

void CheckIdentity(ValidationContext& ctx) {
  const AUHostBundle& b = ctx.bundle;
  CheckReport& r = ctx.report;
  // The macros join with the adjacent string literals into one label, so the label shows the exact
  // codes being compared.
  r.Check("Info.plist: type '" CORVEL_AU_TYPE "', subtype '" CORVEL_UNIQUE_ID
          "', manufacturer '" CORVEL_MFR_ID "'",
          b.description.componentType == kExpectedType &&
              b.description.componentSubType == kExpectedSubtype &&
              b.description.componentManufacturer == kExpectedManufacturer);
  // On a mismatch the detail shows the name and the packed version actually read, so it is clear
  // which field is wrong.
  r.Check("Info.plist: name \"" CORVEL_AU_NAME "\", version " CORVEL_PACKED_VERSION_TEXT,
          b.name == kExpectedName && b.version == kExpectedVersion,
          "name \"" + b.name + "\", version " + std::to_string(b.version));
  r.Check("Info.plist: a bundle identifier", !b.identifier.empty());
  std::error_code error;
  // With the error_code overload, a missing or unreadable path gives false instead of throwing, so
  // the check fails and the run goes on.
  r.Check("bundle: Contents/Resources exists",
          std::filesystem::is_directory(b.path + "/Contents/Resources", error));
  r.Check("exports: the factory, Corvel_Entry and Corvel_ViewEntry",
          b.factory && b.entry && b.viewEntry);
}

void CheckFactoryDoor(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  HostUnit unit;
  // Without an instance none of the checks below can run, so the failure is reported once and the
  // function returns.
  if (!r.Status("factory door: open", HostUnit::New(ctx.bundle.component, unit), noErr)) {
    return;
  }
  r.Check("factory door: the instance knows its component",
          AudioComponentInstanceGetComponent(unit.get()) == ctx.bundle.component);
  std::string wrong;
  for (SInt16 selector : kSelectorsAsked) {
    // Lookup also hands out RemovePropertyListenerWithUserData (18).
    const bool expected = Answers(selector) || selector == 18;
    // CanDo's answer is turned into a bool, so any nonzero answer counts as yes. Each selector
    // whose answer differs is appended: if 8 answered yes and 18 answered no, wrong becomes " 8
    // 18".
    if (static_cast<bool>(AudioComponentInstanceCanDo(unit.get(), selector)) != expected) {
      wrong += ' ';
      wrong += std::to_string(selector);
    }
  }
  r.Check("factory door: Lookup gives methods for 1-7, 9-11, 14-18 only", wrong.empty(),
          "wrong for" + wrong);
  r.Status("factory door: close", unit.Dispose(), noErr);
}

void CheckEntryDoor(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  ComponentInstance instance = nullptr;
  if (!r.Status("Component Manager door: open",
                CorvelMacComponentOpen(ctx.bundle.entry, ctx.bundle.component, &instance), noErr)) {
    return;
  }
  // Wraps the raw instance so it is disposed on every exit path. The explicit Dispose at the end
  // reports the close status.
  HostUnit unit(instance);
  r.Check("Component Manager door: open stores the instance",
          GetComponentInstanceStorage(instance) != nullptr);
  std::string wrong;
  for (SInt16 selector : kSelectorsAsked) {
    // Unlike the factory door, this door must answer exactly 1 or 0, and 18 is expected to get 0
    // here.
    if (CorvelMacComponentCanDo(instance, selector) != (Answers(selector) ? 1 : 0)) {
      wrong += ' ';
      wrong += std::to_string(selector);
    }
  }
  r.Check("Component Manager door: CanDo 1 for 1-7, 9-11, 14-17, else 0", wrong.empty(),
          "wrong for" + wrong);
  r.Check("Component Manager door: version " CORVEL_PACKED_VERSION_TEXT,
          CorvelMacComponentVersion(instance) == static_cast<ComponentResult>(kExpectedVersion));
  std::string unanswered;
  for (SInt16 selector :
       {SInt16{0}, SInt16{8}, SInt16{12}, SInt16{13}, SInt16{257}, SInt16{258}, SInt16{600}}) {
    // Six zeroed slots give each call an empty parameter block. Only the answer to the selector is
    // checked.
    const long slots[6] = {};
    if (CorvelMacCallComponent(instance, selector, slots, 6) != badComponentSelector) {
      unanswered += ' ';
      unanswered += std::to_string(selector);
    }
  }
  r.Check(
      "Component Manager door: badComponentSelector for 0, 8, 12, 13, MIDI and unknown selectors",
      unanswered.empty(), "other answer for" + unanswered);

  AudioUnitParameterValue value = 0.0f;
  // The && chain short-circuits, so get runs only if set succeeded. value starts at 0, so a get
  // that writes nothing cannot pass.
  r.Check("Component Manager door: set and get a parameter",
          AudioUnitSetParameter(instance, 4, kAudioUnitScope_Global, 0, 13.0f, 0) == noErr &&
              AudioUnitGetParameter(instance, 4, kAudioUnitScope_Global, 0, &value) == noErr &&
              value == 13.0f);

  // The same input through both doors gives the same output.
  HostUnit factoryUnit;
  HostUnit::New(ctx.bundle.component, factoryUnit);
  // Gives the factory unit the same setting as the entry-door instance (parameter 4 at 13), so the
  // two renders share their input and setting.
  AudioUnitSetParameter(factoryUnit.get(), 4, kAudioUnitScope_Global, 0, 13.0f, 0);
  const Rendered viaEntry = RenderTestSignal(instance, 44100.0, 2, 256, 2048);
  const Rendered viaFactory = RenderTestSignal(factoryUnit.get(), 44100.0, 2, 256, 2048);
  // SameBits requires identical bits rather than close values, so the renders from the two doors
  // must match bit for bit.
  r.Check("both doors: the same render for the same input and setting",
          viaEntry.status == noErr && viaFactory.status == noErr &&
              SameBits(viaEntry.samples, viaFactory.samples),
          "status " + StatusText(viaEntry.status) + " / " + StatusText(viaFactory.status));
  r.Status("Component Manager door: close", unit.Dispose(), noErr);
}

void CheckViewDoor(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  ComponentInstance view = nullptr;
  if (!r.Status("view door: open", CorvelMacComponentOpen(ctx.bundle.viewEntry, nullptr, &view),
                noErr)) {
    return;
  }
  // Owns the view instance so it is cleaned up. unit below supplies the audio unit that the create
  // call receives in slot 1.
  HostUnit viewHolder(view);
  HostUnit unit;
  HostUnit::New(ctx.bundle.component, unit);
  void* control = &control; // anything but null: the door must clear it
  // Slot 1 carries the audio unit and slot 6 the address where the door must write the control.
  // The other slots are zero.
  const long slots[7] = {0, reinterpret_cast<long>(unit.get()), 0, 0, 0,
                         0, reinterpret_cast<long>(&control)};
  r.Check("view door: create answers noErr and makes no control (no legacy editor)",
          CorvelMacCallComponent(view, kAudioUnitCarbonViewCreateSelect, slots, 7) == noErr &&
              control == nullptr);
  // Passes just one slot. The expected answer is badComponentSelector whatever the arguments are.
  r.Status("view door: an unknown selector", CorvelMacCallComponent(view, 0x302, slots, 1),
           badComponentSelector);
  r.Status("view door: close", viewHolder.Dispose(), noErr);
}

void CheckNullPointers(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  HostUnit unit;
  HostUnit::New(ctx.bundle.component, unit);
  AudioUnit u = unit.get();
  Float64 rate = 0.0;
  AudioTimeStamp time{};
  // The valid sample-time flag makes the timestamp acceptable, so the "render without a buffer
  // list" case lacks only the list.
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  CorvelMacAudioBufferListStorage<2> buffers;
  // Likewise an empty but real buffer list, so the "render without a timestamp" case lacks only
  // the timestamp.
  buffers.list()->mNumberBuffers = 0;
  // Each call runs in order as the array is initialised, and only its status is kept. All statuses
  // are judged together below.
  const struct {
    const char* what;
    OSStatus result;
  } cases[] = {
      {"get property without a size",
       AudioUnitGetProperty(u, kAudioUnitProperty_SampleRate, 0, 0, &rate, nullptr)},
      {"set property without data",
       AudioUnitSetProperty(u, kAudioUnitProperty_SampleRate, 0, 0, nullptr, 8)},
      {"set property with too little data",
       AudioUnitSetProperty(u, kAudioUnitProperty_SampleRate, 0, 0, &rate, 4)},
      {"get parameter without a value",
       AudioUnitGetParameter(u, 0, kAudioUnitScope_Global, 0, nullptr)},
      {"render without a timestamp", AudioUnitRender(u, &flags, nullptr, 0, 64, buffers.list())},
      {"render without a buffer list", AudioUnitRender(u, &flags, &time, 0, 64, nullptr)},
      {"schedule parameters without events", AudioUnitScheduleParameters(u, nullptr, 2)},
      {"add a null property listener", AudioUnitAddPropertyListener(u, 2, nullptr, nullptr)},
      {"add a null render notification", AudioUnitAddRenderNotify(u, nullptr, nullptr)},
  };
  std::string accepted;
  for (const auto& c : cases) {
    if (c.result == noErr) {
      // Builds a comma-separated list of the calls that returned noErr, e.g. "get property without
      // a size, add a null render notification".
      accepted += std::string(accepted.empty() ? "" : ", ") + c.what;
    }
  }
  r.Check("null pointers: every call answers an error", accepted.empty(), "noErr for " + accepted);

  // The interface's methods refuse a null record.
  auto* plugIn = reinterpret_cast<AudioComponentPlugInInterface*>(GetComponentInstanceStorage(u));
  using GetPropertyMethod =
      OSStatus (*)(void*, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*, UInt32*);
  // If the instance has no storage, the method stays null and the check below fails instead of
  // calling through a null pointer.
  const auto getProperty =
      plugIn ? reinterpret_cast<GetPropertyMethod>(plugIn->Lookup(kAudioUnitGetPropertySelect))
             : nullptr;
  // size matches the Float64 buffer, so the null record is the only fault in the call.
  UInt32 size = sizeof rate;
  r.Check("null pointers: a method called with no record answers an error",
          getProperty &&
              getProperty(nullptr, kAudioUnitProperty_SampleRate, 0, 0, &rate, &size) != noErr);
  // Both exported entry points are called directly with two nulls, and each must return an error.
  r.Check("null pointers: the entry point with no parameter block answers an error",
          ctx.bundle.entry(nullptr, nullptr) != noErr &&
              ctx.bundle.viewEntry(nullptr, nullptr) != noErr);
}

} // namespace

// The groups run in this order and each records its own results. A failed open returns from that
// group only, so the later groups still run.
void ValidateDoors(ValidationContext& ctx) {
  CheckIdentity(ctx);
  CheckFactoryDoor(ctx);
  CheckEntryDoor(ctx);
  CheckViewDoor(ctx);
  CheckNullPointers(ctx);
}
