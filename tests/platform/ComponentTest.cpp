// Components: registration and lookup, instances through both doors, the
// AudioUnit calls reaching a unit's methods with their arguments, instance
// storage, parameter event listeners and the system version.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"

namespace {

// What a fake unit saw: the selector and its arguments packed as slots.
struct Call {
  SInt16 selector = 0;
  std::vector<long> slots;
  // The defaulted comparison checks the selector and every slot in order, so a wrong selector, a
  // missing argument or a changed value fails the check.
  bool operator==(const Call&) const = default;
};

// Each argument type has an overload that turns it into a long slot: pointers by address, unsigned
// values widened, floats through CorvelMacSlotFromFloat32.
long slotOf(const void* pointer) {
  return reinterpret_cast<long>(pointer);
}
long slotOf(UInt32 value) {
  return static_cast<long>(value);
}
long slotOf(Float32 value) {
  return CorvelMacSlotFromFloat32(value);
}
// Function pointers do not convert implicitly to const void*, so they need their own overload.
template <class R, class... P> long slotOf(R (*function)(P...)) {
  return reinterpret_cast<long>(function);
}

// ---- A unit behind the factory door -------------------------------------------------
struct FactoryUnit {
  AudioComponentPlugInInterface interface; // first, so the record pointer is the unit
  // Set by fakeOpen, so a test can check that Open received the new instance handle.
  AudioComponentInstance instance = nullptr;
  Call last;
  int closes = 0;
  // Status that every recorded method returns; tests set it per call to see it come back.
  OSStatus answer = noErr;
};

// Counts Close calls across tests; tests compare before and after, never absolute values.
int gFactoryUnitsClosed = 0;
// When not noErr, the next fakeOpen fails with this status; the test that sets it resets it, so
// later opens succeed.
OSStatus gOpenResult = noErr;

// Records the selector and the arguments after self, each converted by slotOf, then answers with
// the unit's status.
template <SInt16 Selector, class... Args> OSStatus record(void* self, Args... args) {
  auto* unit = static_cast<FactoryUnit*>(self);
  unit->last = Call{Selector, {slotOf(args)...}};
  return unit->answer;
}

// Erases the argument types: the method is called with self followed by the call's arguments, so
// Args must match the AudioUnit call's parameters after the unit for the recorded slots to line
// up.
template <SInt16 Selector, class... Args> AudioComponentMethod method() {
  return reinterpret_cast<AudioComponentMethod>(&record<Selector, Args...>);
}

// The methods take exactly the public arguments of their AudioUnit call.
AudioComponentMethod fakeLookup(SInt16 selector) {
  using ID = AudioUnitPropertyID;
  switch (selector) {
  case kAudioUnitInitializeSelect:
    return method<kAudioUnitInitializeSelect>();
  case kAudioUnitUninitializeSelect:
    return method<kAudioUnitUninitializeSelect>();
  case kAudioUnitGetPropertyInfoSelect:
    return method<kAudioUnitGetPropertyInfoSelect, ID, AudioUnitScope, AudioUnitElement, UInt32*,
                  Boolean*>();
  case kAudioUnitGetPropertySelect:
    return method<kAudioUnitGetPropertySelect, ID, AudioUnitScope, AudioUnitElement, void*,
                  UInt32*>();
  case kAudioUnitSetPropertySelect:
    return method<kAudioUnitSetPropertySelect, ID, AudioUnitScope, AudioUnitElement, const void*,
                  UInt32>();
  case kAudioUnitGetParameterSelect:
    return method<kAudioUnitGetParameterSelect, AudioUnitParameterID, AudioUnitScope,
                  AudioUnitElement, AudioUnitParameterValue*>();
  case kAudioUnitSetParameterSelect:
    return method<kAudioUnitSetParameterSelect, AudioUnitParameterID, AudioUnitScope,
                  AudioUnitElement, AudioUnitParameterValue, UInt32>();
  case kAudioUnitResetSelect:
    return method<kAudioUnitResetSelect, AudioUnitScope, AudioUnitElement>();
  case kAudioUnitAddPropertyListenerSelect:
    return method<kAudioUnitAddPropertyListenerSelect, ID, AudioUnitPropertyListenerProc, void*>();
  case kAudioUnitRemovePropertyListenerSelect:
    return method<kAudioUnitRemovePropertyListenerSelect, ID, AudioUnitPropertyListenerProc>();
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return method<kAudioUnitRemovePropertyListenerWithUserDataSelect, ID,
                  AudioUnitPropertyListenerProc, void*>();
  case kAudioUnitRenderSelect:
    return method<kAudioUnitRenderSelect, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                  UInt32, UInt32, AudioBufferList*>();
  case kAudioUnitAddRenderNotifySelect:
    return method<kAudioUnitAddRenderNotifySelect, AURenderCallback, void*>();
  case kAudioUnitRemoveRenderNotifySelect:
    return method<kAudioUnitRemoveRenderNotifySelect, AURenderCallback, void*>();
  case kAudioUnitScheduleParametersSelect:
    return method<kAudioUnitScheduleParametersSelect, const AudioUnitParameterEvent*, UInt32>();
  // Selectors without a method get null; the calls then answer badComponentSelector, as a later
  // test checks.
  default:
    return nullptr;
  }
}

OSStatus fakeOpen(void* self, AudioComponentInstance instance) {
  if (gOpenResult != noErr) {
    // A failing Open deletes the unit here because the tests expect no Close to follow a failed
    // Open.
    delete static_cast<FactoryUnit*>(self); // a failed open leaves nothing behind
    return gOpenResult;
  }
  static_cast<FactoryUnit*>(self)->instance = instance;
  return noErr;
}

OSStatus fakeClose(void* self) {
  ++gFactoryUnitsClosed;
  // Close frees the whole FactoryUnit, interface record included.
  delete static_cast<FactoryUnit*>(self);
  return noErr;
}

AudioComponentPlugInInterface* fakeFactory(const AudioComponentDescription*) {
  // Each instance gets a fresh unit; the returned address is both the interface record and the
  // unit, since interface is its first member.
  auto* unit = new FactoryUnit();
  unit->interface = {fakeOpen, fakeClose, fakeLookup, nullptr};
  return &unit->interface;
}

AudioComponentPlugInInterface* failingFactory(const AudioComponentDescription*) {
  // A null record signals failure; AudioComponentInstanceNew then answers
  // kCorvelMacErr_CreationFailed.
  return nullptr;
}

// ---- A unit behind the Component Manager door ------------------------------------------
struct EntryUnit {
  Call last;
  OSStatus answer = noErr;
};

int gEntryUnitsClosed = 0;

// storage is the handle set with SetComponentInstanceStorage, which is an EntryUnit once Open has
// run; on Open itself the new instance arrives in params[1].
ComponentResult fakeEntry(ComponentParameters* params, Handle storage) {
  auto* unit = reinterpret_cast<EntryUnit*>(storage);
  switch (params->what) {
  case kComponentOpenSelect:
    SetComponentInstanceStorage(reinterpret_cast<ComponentInstance>(params->params[1]),
                                reinterpret_cast<Handle>(new EntryUnit()));
    return noErr;
  case kComponentCloseSelect:
    ++gEntryUnitsClosed;
    delete unit;
    return noErr;
  case kComponentCanDoSelect:
    // CanDo asks about the selector in params[0]; only render is claimed.
    return params->params[0] == kAudioUnitRenderSelect ? 1 : 0;
  case kComponentVersionSelect:
    return 0x30100;
  default: {
    // The block size divided by 8 counts the slots; slot 0 is skipped, so a call sent as {0, 7, 8}
    // records only 7 and 8.
    const int slotCount = params->paramSize / 8;
    unit->last =
        Call{params->what, std::vector<long>(params->params + 1, params->params + slotCount)};
    return unit->answer;
  }
  }
}

ComponentResult refusingEntry(ComponentParameters*, Handle) {
  // Refuses every selector, Open included, so opening through it fails.
  return badComponentSelector;
}

// The char[5] reference accepts only four-character literals plus their terminator; flags and mask
// stay zero.
AudioComponentDescription descriptionOf(const char (&subtype)[5]) {
  return {kAudioUnitType_Effect, CorvelMacFourCC(subtype), CorvelMacFourCC("CvTs"), 0, 0};
}

// Each test registers under its own subtype so that exact lookups match one component.
AudioComponent registerFake(const char (&subtype)[5],
                            AudioComponentFactoryFunction factory = fakeFactory) {
  const AudioComponentDescription description = descriptionOf(subtype);
  return AudioComponentRegister(&description, CFSTR("Corvel Test: Fake"), 0x10203, factory);
}

// Do-nothing callbacks whose addresses serve as the listener and notify arguments in the call
// cases.
void propertyListener(void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {}
OSStatus renderNotify(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                      AudioBufferList*) {
  return noErr;
}

// One AudioUnit call and the slots the unit should see.
struct CallCase {
  const char* name;
  // Makes one AudioUnit call on the given unit; expected lists the selector and slots the fake
  // should record.
  OSStatus (*invoke)(AudioUnit unit);
  Call expected;
};

// Globals give each pointer argument a fixed, distinct address to compare against the recorded
// slots.
UInt32 gSize = 0;
Boolean gWritable = 0;
Float32 gValue = 0;
AudioTimeStamp gTime{};
AudioUnitRenderActionFlags gFlags = 0;
AudioBufferList gBuffers{};
const AudioUnitParameterEvent gEvents[2]{};
int gUserData = 0;
const char gData[8] = {};

// Scopes arrive as their numbers (Global 0, Input 1, Output 2), so the expected slots spell them
// out as integers.
std::vector<CallCase> callCases() {
  return {
      {"Initialize",
       [](AudioUnit u) { return AudioUnitInitialize(u); },
       {kAudioUnitInitializeSelect, {}}},
      {"Uninitialize",
       [](AudioUnit u) { return AudioUnitUninitialize(u); },
       {kAudioUnitUninitializeSelect, {}}},
      {"GetPropertyInfo",
       [](AudioUnit u) {
         return AudioUnitGetPropertyInfo(u, 8, kAudioUnitScope_Input, 1, &gSize, &gWritable);
       },
       {kAudioUnitGetPropertyInfoSelect, {8, 1, 1, slotOf(&gSize), slotOf(&gWritable)}}},
      {"GetProperty",
       [](AudioUnit u) {
         // The property ID is unsigned; the expected slot 0xFFFFFF9B as a positive long shows it
         // is widened, not sign-extended.
         return AudioUnitGetProperty(u, 0xFFFFFF9Bu, kAudioUnitScope_Global, 0, &gValue, &gSize);
       },
       {kAudioUnitGetPropertySelect, {0xFFFFFF9Bl, 0, 0, slotOf(&gValue), slotOf(&gSize)}}},
      {"SetProperty",
       [](AudioUnit u) { return AudioUnitSetProperty(u, 2, kAudioUnitScope_Output, 3, gData, 8); },
       {kAudioUnitSetPropertySelect, {2, 2, 3, slotOf(gData), 8}}},
      {"GetParameter",
       [](AudioUnit u) { return AudioUnitGetParameter(u, 12, kAudioUnitScope_Global, 0, &gValue); },
       {kAudioUnitGetParameterSelect, {12, 0, 0, slotOf(&gValue)}}},
      {"SetParameter",
       [](AudioUnit u) {
         // The float is packed with the same helper the expected value uses; 17 is passed and
         // recorded as a plain number.
         return AudioUnitSetParameter(u, 4, kAudioUnitScope_Global, 0, -2.5f, 17);
       },
       {kAudioUnitSetParameterSelect, {4, 0, 0, CorvelMacSlotFromFloat32(-2.5f), 17}}},
      {"Reset",
       [](AudioUnit u) { return AudioUnitReset(u, kAudioUnitScope_Global, 0); },
       {kAudioUnitResetSelect, {0, 0}}},
      {"AddPropertyListener",
       [](AudioUnit u) {
         return AudioUnitAddPropertyListener(u, 36, propertyListener, &gUserData);
       },
       {kAudioUnitAddPropertyListenerSelect, {36, slotOf(propertyListener), slotOf(&gUserData)}}},
      {"RemovePropertyListener",
       [](AudioUnit u) { return AudioUnitRemovePropertyListener(u, 36, propertyListener); },
       {kAudioUnitRemovePropertyListenerSelect, {36, slotOf(propertyListener)}}},
      {"RemovePropertyListenerWithUserData",
       [](AudioUnit u) {
         return AudioUnitRemovePropertyListenerWithUserData(u, 12, propertyListener, &gUserData);
       },
       {kAudioUnitRemovePropertyListenerWithUserDataSelect,
        {12, slotOf(propertyListener), slotOf(&gUserData)}}},
      {"Render",
       [](AudioUnit u) { return AudioUnitRender(u, &gFlags, &gTime, 1, 512, &gBuffers); },
       {kAudioUnitRenderSelect, {slotOf(&gFlags), slotOf(&gTime), 1, 512, slotOf(&gBuffers)}}},
      {"AddRenderNotify",
       [](AudioUnit u) { return AudioUnitAddRenderNotify(u, renderNotify, &gUserData); },
       {kAudioUnitAddRenderNotifySelect, {slotOf(renderNotify), slotOf(&gUserData)}}},
      {"RemoveRenderNotify",
       [](AudioUnit u) { return AudioUnitRemoveRenderNotify(u, renderNotify, nullptr); },
       {kAudioUnitRemoveRenderNotifySelect, {slotOf(renderNotify), 0}}},
      {"ScheduleParameters",
       [](AudioUnit u) { return AudioUnitScheduleParameters(u, gEvents, 2); },
       {kAudioUnitScheduleParametersSelect, {slotOf(gEvents), 2}}},
  };
}

TEST(Components, RegisteredComponentsAreFoundAndDescribed) {
  AudioComponent first = registerFake("Reg1");
  AudioComponent second = registerFake("Reg2");
  ASSERT_NE(first, nullptr);
  const AudioComponentDescription exact = descriptionOf("Reg2");
  // A null start searches from the first registered component; passing second then finds nothing
  // more that fits the exact description.
  EXPECT_EQ(AudioComponentFindNext(nullptr, &exact), second);
  EXPECT_EQ(AudioComponentFindNext(second, &exact), nullptr);

  AudioComponentDescription anySubtype = descriptionOf("Reg1");
  // A zero subtype matches any subtype, so components that other tests registered with the same
  // type and manufacturer can come first; the loop skips ahead to first.
  anySubtype.componentSubType = 0;
  AudioComponent found = AudioComponentFindNext(nullptr, &anySubtype);
  while (found != nullptr && found != first)
    found = AudioComponentFindNext(found, &anySubtype);
  EXPECT_EQ(found, first);
  EXPECT_EQ(AudioComponentFindNext(found, &anySubtype), second) << "registration order";
  // At least two, because other tests' components may also match.
  EXPECT_GE(AudioComponentCount(&anySubtype), 2u);

  AudioComponentDescription description{};
  ASSERT_EQ(AudioComponentGetDescription(second, &description), noErr);
  EXPECT_EQ(description.componentSubType, CorvelMacFourCC("Reg2"));
  EXPECT_EQ(description.componentManufacturer, 0x43765473u);
  UInt32 version = 0;
  // Version and name are the ones registerFake gave to AudioComponentRegister.
  EXPECT_EQ(AudioComponentGetVersion(first, &version), noErr);
  EXPECT_EQ(version, 0x10203u);
  CFStringRef name = nullptr;
  EXPECT_EQ(AudioComponentCopyName(first, &name), noErr);
  EXPECT_STREQ(CFStringGetCStringPtr(name, kCFStringEncodingUTF8), "Corvel Test: Fake");
  CFRelease(name);

  // Any address not returned by registration is refused, here a description on the stack.
  const auto foreign = reinterpret_cast<AudioComponent>(&description);
  EXPECT_EQ(AudioComponentGetDescription(foreign, &description), kCorvelMacErr_InvalidArgument);
  EXPECT_EQ(AudioComponentGetDescription(first, nullptr), kCorvelMacErr_InvalidArgument);
  EXPECT_EQ(AudioComponentFindNext(foreign, &exact), nullptr);
  EXPECT_EQ(AudioComponentFindNext(nullptr, nullptr), nullptr);
  // A null factory is rejected and nothing is registered.
  EXPECT_EQ(AudioComponentRegister(&exact, nullptr, 1, nullptr), nullptr);
}

TEST(Components, EveryCallReachesTheFactoryUnitWithItsArguments) {
  AudioComponent component = registerFake("Fac1");
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
  // On a factory instance the storage is the interface record, which casts to FactoryUnit because
  // interface is the first member.
  auto* fake = reinterpret_cast<FactoryUnit*>(GetComponentInstanceStorage(unit));
  ASSERT_NE(fake, nullptr) << "the storage of a factory instance is its interface record";
  EXPECT_EQ(fake->instance, unit) << "Open receives the instance handle";
  EXPECT_EQ(AudioComponentInstanceGetComponent(unit), component);

  for (const auto& c : callCases()) {
    SCOPED_TRACE(c.name);
    // A distinct answer per selector, so a call dispatched to another method would return the
    // wrong status.
    fake->answer = -10879 - static_cast<int>(c.expected.selector);
    EXPECT_EQ(c.invoke(unit), fake->answer) << "the unit's answer comes back";
    EXPECT_EQ(fake->last, c.expected);
  }
  // fakeLookup has a render method but none for the MIDI event selector.
  EXPECT_TRUE(AudioComponentInstanceCanDo(unit, kAudioUnitRenderSelect));
  EXPECT_FALSE(AudioComponentInstanceCanDo(unit, kMusicDeviceMIDIEventSelect));

  const int closedBefore = gFactoryUnitsClosed;
  // Dispose reaches fakeClose exactly once, counted through the global.
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
  EXPECT_EQ(gFactoryUnitsClosed, closedBefore + 1);
}

TEST(Components, EveryCallReachesTheEntryPointInSlots) {
  AudioComponent component = registerFake("Ent1");
  ComponentInstance unit = nullptr;
  // Opens through the entry function, whose Open case stores a new EntryUnit as the instance
  // storage.
  ASSERT_EQ(CorvelMacComponentOpen(fakeEntry, component, &unit), noErr);
  auto* fake = reinterpret_cast<EntryUnit*>(GetComponentInstanceStorage(unit));
  ASSERT_NE(fake, nullptr) << "the entry point stored its object on open";
  EXPECT_EQ(AudioComponentInstanceGetComponent(unit), component);

  for (const auto& c : callCases()) {
    SCOPED_TRACE(c.name);
    fake->answer = -10879 - static_cast<int>(c.expected.selector);
    EXPECT_EQ(c.invoke(unit), fake->answer);
    EXPECT_EQ(fake->last, c.expected);
  }
  // CanDo goes to the entry's CanDo case, which answers 1 for render and 0 for anything else, such
  // as 8.
  EXPECT_EQ(CorvelMacComponentCanDo(unit, kAudioUnitRenderSelect), 1);
  EXPECT_TRUE(AudioComponentInstanceCanDo(unit, kAudioUnitRenderSelect));
  EXPECT_FALSE(AudioComponentInstanceCanDo(unit, 8));
  // The version is whatever the entry's Version case returns.
  EXPECT_EQ(CorvelMacComponentVersion(unit), 0x30100);

  const long slots[] = {0, 7, 8};
  // The unit does not see slot 0 of the block, so only 7 and 8 are recorded.
  EXPECT_EQ(CorvelMacCallComponent(unit, kMusicDeviceMIDIEventSelect, slots, 3), fake->answer);
  EXPECT_EQ(fake->last, (Call{kMusicDeviceMIDIEventSelect, {7, 8}}));
  EXPECT_EQ(CorvelMacCallComponent(unit, 1, slots, 9), kCorvelMacErr_InvalidArgument)
      << "more slots than a block has";

  const int closedBefore = gEntryUnitsClosed;
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
  EXPECT_EQ(gEntryUnitsClosed, closedBefore + 1);
}

TEST(Components, FailedCreationLeavesNoInstance) {
  // Starts non-null, so the check below proves that a failed creation writes null.
  AudioUnit unit = reinterpret_cast<AudioUnit>(&gSize);
  EXPECT_EQ(AudioComponentInstanceNew(registerFake("Nul1", failingFactory), &unit),
            kCorvelMacErr_CreationFailed);
  EXPECT_EQ(unit, nullptr);

  // Makes fakeOpen delete its unit and fail; AudioComponentInstanceNew passes the status back
  // unchanged.
  gOpenResult = -10851;
  const int closedBefore = gFactoryUnitsClosed;
  EXPECT_EQ(AudioComponentInstanceNew(registerFake("Opn1"), &unit), -10851);
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(gFactoryUnitsClosed, closedBefore) << "no Close after a failed Open";
  gOpenResult = noErr;

  ComponentInstance refused = nullptr;
  // The entry refuses Open, so no instance is handed out.
  EXPECT_EQ(CorvelMacComponentOpen(refusingEntry, nullptr, &refused), badComponentSelector);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(AudioComponentInstanceNew(nullptr, &unit), kCorvelMacErr_InvalidArgument);
  EXPECT_EQ(AudioComponentInstanceNew(registerFake("Nul2"), nullptr),
            kCorvelMacErr_InvalidArgument);
  // A null entry function is refused as well.
  EXPECT_EQ(CorvelMacComponentOpen(nullptr, nullptr, &refused), kCorvelMacErr_InvalidArgument);
}

TEST(Components, BadHandlesGetAnErrorNotACrash) {
  AudioComponent component = registerFake("Bad1");
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
  auto* fake = reinterpret_cast<FactoryUnit*>(GetComponentInstanceStorage(unit));
  // The interface record is not an instance handle, nor is null.
  const auto foreign = reinterpret_cast<AudioUnit>(&fake->interface);
  // Both handles must fail every call with kCorvelMacErr_InvalidInstance and read null storage;
  // setting storage on them only has to return.
  for (AudioUnit bad : {static_cast<AudioUnit>(nullptr), foreign}) {
    for (const auto& c : callCases()) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.invoke(bad), kCorvelMacErr_InvalidInstance);
    }
    EXPECT_EQ(GetComponentInstanceStorage(bad), nullptr);
    SetComponentInstanceStorage(bad, nullptr);
    EXPECT_EQ(AudioComponentInstanceGetComponent(bad), nullptr);
    EXPECT_FALSE(AudioComponentInstanceCanDo(bad, 1));
    EXPECT_EQ(AudioComponentInstanceDispose(bad), kCorvelMacErr_InvalidInstance);
    EXPECT_EQ(CorvelMacComponentVersion(bad), kCorvelMacErr_InvalidInstance);
  }
  EXPECT_EQ(CorvelMacComponentVersion(unit), kCorvelMacErr_InvalidInstance)
      << "not a Component Manager instance";
  // With a valid instance, the fake records the null arguments and answers its default noErr.
  EXPECT_EQ(AudioUnitRender(unit, nullptr, nullptr, 0, 0, nullptr), noErr)
      << "arguments go to the unit as they are";
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, 99, 0, 0, nullptr, nullptr), noErr);
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

TEST(Components, LookupWithoutAMethodAnswersBadSelector) {
  AudioUnit unit = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(registerFake("Sel1"), &unit), noErr);
  auto* fake = reinterpret_cast<FactoryUnit*>(GetComponentInstanceStorage(unit));
  // A captureless lambda converts to the function pointer Lookup expects; swapping it after
  // creation makes the next call fail, so the method is looked up on each call.
  fake->interface.Lookup = [](SInt16) -> AudioComponentMethod { return nullptr; };
  EXPECT_EQ(AudioUnitInitialize(unit), badComponentSelector);
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

TEST(Components, InstanceStorageHoldsWhatTheUnitStores) {
  ComponentInstance unit = nullptr;
  // Opened without a component, so the instance reports none.
  ASSERT_EQ(CorvelMacComponentOpen(fakeEntry, nullptr, &unit), noErr);
  EXPECT_EQ(AudioComponentInstanceGetComponent(unit), nullptr);
  Handle stored = GetComponentInstanceStorage(unit);
  int marker = 0;
  SetComponentInstanceStorage(unit, reinterpret_cast<Handle>(&marker));
  EXPECT_EQ(GetComponentInstanceStorage(unit), reinterpret_cast<Handle>(&marker));
  // The original EntryUnit must be back before Dispose, because the entry's Close deletes whatever
  // the storage holds as an EntryUnit.
  SetComponentInstanceStorage(unit, stored);
  EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

// ---- One unit rendering from another ----------------------------------------------------
// The upstream unit writes channel c, frame i as c * 1000 + i; the downstream
// unit pulls it through AudioUnitRender into a buffer list of its own and adds 0.5.
AudioUnit gUpstream = nullptr;

// Ignores self, flags, time and bus, and fills every buffer for the requested frame count.
OSStatus upstreamRender(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                        UInt32 frames, AudioBufferList* data) {
  for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
    auto* samples = static_cast<Float32*>(data->mBuffers[c].mData);
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = static_cast<Float32>(c * 1000 + i);
  }
  return noErr;
}

OSStatus downstreamRender(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp* time, UInt32,
                          UInt32 frames, AudioBufferList* data) {
  // The static scratch holds 64 frames per channel, the most this test renders, and it outlives
  // each call without allocating per render.
  static Float32 scratch[2][64];
  CorvelMacAudioBufferListStorage<128> pulled;
  pulled.list()->mNumberBuffers = 2;
  for (UInt32 c = 0; c < 2; ++c)
    pulled.list()->mBuffers[c] = {1, frames * 4, scratch[c]};
  AudioUnitRenderActionFlags flags = 0;
  // gUpstream is a global because self here is only this unit's interface record; the downstream
  // passes its own time stamp through.
  const OSStatus result = AudioUnitRender(gUpstream, &flags, time, 0, frames, pulled.list());
  if (result != noErr)
    return result;
  // Writes as many channels as the caller's list has and reads scratch by the same index; the test
  // supplies two.
  for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
    auto* out = static_cast<Float32*>(data->mBuffers[c].mData);
    for (UInt32 i = 0; i < frames; ++i)
      out[i] = scratch[c][i] + 0.5f;
  }
  return noErr;
}

template <AudioUnitRenderProc Render>
AudioComponentPlugInInterface* renderingFactory(const AudioComponentDescription*) {
  auto* unit = new FactoryUnit();
  unit->interface = {fakeOpen, fakeClose,
                     [](SInt16 selector) -> AudioComponentMethod {
                       // The render callback has the same shape as the render method, with self in
                       // its first parameter, so it is handed back directly.
                       return selector == kAudioUnitRenderSelect
                                  ? reinterpret_cast<AudioComponentMethod>(Render)
                                  : nullptr;
                     },
                     nullptr};
  return &unit->interface;
}

TEST(Components, OneUnitRendersFromAnother) {
  AudioUnit downstream = nullptr;
  ASSERT_EQ(
      AudioComponentInstanceNew(registerFake("Up01", renderingFactory<upstreamRender>), &gUpstream),
      noErr);
  ASSERT_EQ(AudioComponentInstanceNew(registerFake("Dn01", renderingFactory<downstreamRender>),
                                      &downstream),
            noErr);
  Float32 left[64] = {}, right[64] = {};
  CorvelMacAudioBufferListStorage<2> output;
  output.list()->mNumberBuffers = 2;
  output.list()->mBuffers[0] = {1, sizeof left, left};
  output.list()->mBuffers[1] = {1, sizeof right, right};
  AudioTimeStamp time{};
  time.mFlags = kAudioTimeStampSampleTimeValid;
  // Downstream pulls 64 frames from upstream and adds 0.5: left[3] = 0 * 1000 + 3 + 0.5 = 3.5,
  // right[63] = 1 * 1000 + 63 + 0.5 = 1063.5.
  EXPECT_EQ(AudioUnitRender(downstream, nullptr, &time, 0, 64, output.list()), noErr);
  EXPECT_EQ(left[3], 3.5f);
  EXPECT_EQ(right[63], 1063.5f);
  // downstream is disposed first, so gUpstream is disposed only after nothing pulls from it.
  EXPECT_EQ(AudioComponentInstanceDispose(downstream), noErr);
  EXPECT_EQ(AudioComponentInstanceDispose(gUpstream), noErr);
}

// ---- Parameter events ----------------------------------------------------------------
struct Heard {
  // Event types in delivery order, and the sender passed with the most recent one.
  std::vector<AudioUnitEventType> events;
  void* sendingObject = nullptr;
};

void hear(void* userData, void* sendingObject, const AudioUnitEvent* event) {
  auto* heard = static_cast<Heard*>(userData);
  heard->events.push_back(event->mEventType);
  heard->sendingObject = sendingObject;
}

AudioUnitEvent parameterEvent(AudioUnitEventType type, AudioUnit unit) {
  AudioUnitEvent event{};
  event.mEventType = type;
  // Parameter 3, global scope, element 0 of the given unit; only the unit changes between events.
  event.mArgument.mParameter = {unit, 3, kAudioUnitScope_Global, 0};
  return event;
}

TEST(EventListeners, HearTheEventsOfTheirUnit) {
  // Distinct unit values to filter on; no instance is created for them.
  const auto unitA = reinterpret_cast<AudioUnit>(0x1000);
  const auto unitB = reinterpret_cast<AudioUnit>(0x2000);
  Heard ofA, ofAll;
  AUEventListenerRef listenerA = nullptr, listenerAll = nullptr;
  ASSERT_EQ(CorvelMacEventListenerCreate(hear, &ofA, unitA, &listenerA), noErr);
  // A null unit subscribes to the events of every unit.
  ASSERT_EQ(CorvelMacEventListenerCreate(hear, &ofAll, nullptr, &listenerAll), noErr);

  int sender = 0;
  const AudioUnitEvent begin = parameterEvent(kAudioUnitEvent_BeginParameterChangeGesture, unitA);
  const AudioUnitEvent change = parameterEvent(kAudioUnitEvent_ParameterValueChange, unitB);
  // Delivery has happened by the time Notify returns, as the checks right after it show.
  EXPECT_EQ(AUEventListenerNotify(nullptr, &sender, &begin), noErr);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &change), noErr);
  EXPECT_EQ(ofA.events,
            std::vector<AudioUnitEventType>{kAudioUnitEvent_BeginParameterChangeGesture});
  EXPECT_EQ(ofA.sendingObject, &sender);
  EXPECT_EQ(ofAll.events,
            (std::vector<AudioUnitEventType>{kAudioUnitEvent_BeginParameterChangeGesture,
                                             kAudioUnitEvent_ParameterValueChange}));

  const AudioUnitEvent end = parameterEvent(kAudioUnitEvent_EndParameterChangeGesture, unitA);
  // Passing listenerA as the notifier keeps the event from listenerA while the others still get
  // it, so ofAll reaches 3.
  EXPECT_EQ(AUEventListenerNotify(listenerA, nullptr, &end), noErr);
  EXPECT_EQ(ofA.events.size(), 1u) << "a listener does not hear its own events";
  EXPECT_EQ(ofAll.events.size(), 3u);

  EXPECT_EQ(CorvelMacEventListenerDispose(listenerA), noErr);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &begin), noErr);
  EXPECT_EQ(ofA.events.size(), 1u) << "no delivery after dispose";
  // A second dispose finds no such listener and is refused.
  EXPECT_EQ(CorvelMacEventListenerDispose(listenerA), kCorvelMacErr_InvalidArgument);
  EXPECT_EQ(CorvelMacEventListenerDispose(listenerAll), noErr);
  // A null event is refused.
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, nullptr), kCorvelMacErr_InvalidArgument);
  EXPECT_EQ(CorvelMacEventListenerCreate(nullptr, nullptr, nullptr, &listenerA),
            kCorvelMacErr_InvalidArgument);
}

TEST(EventListeners, MayCallBackIntoUnitsThatNotify) {
  // A listener that reacts by notifying again (as a unit answering a read-back
  // might) neither deadlocks nor loses the inner event.
  struct Echo {
    int depth = 0;
    int heard = 0;
  } echo;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(CorvelMacEventListenerCreate(
                [](void* userData, void*, const AudioUnitEvent* event) {
                  auto* e = static_cast<Echo*>(userData);
                  ++e->heard;
                  // Only the first delivery notifies again, so the recursion stops after one
                  // nested event and heard ends at 2.
                  if (e->depth++ == 0)
                    AUEventListenerNotify(nullptr, nullptr, event);
                },
                &echo, nullptr, &listener),
            noErr);
  const AudioUnitEvent event = parameterEvent(kAudioUnitEvent_ParameterValueChange, nullptr);
  EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &event), noErr);
  EXPECT_EQ(echo.heard, 2);
  EXPECT_EQ(CorvelMacEventListenerDispose(listener), noErr);
}

TEST(SystemVersion, IsAFixedValueNewEnoughForEditors) {
  SInt32 version = 0;
  EXPECT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  // The answer is the fixed constant, compared directly and checked against a lower bound.
  EXPECT_EQ(version, kCorvelMacSystemVersion);
  EXPECT_GE(version, 0x1050);
  // Selectors other than the system version get kCorvelMacErr_UnknownSelector.
  EXPECT_EQ(Gestalt(CorvelMacFourCC("xxxx"), &version), kCorvelMacErr_UnknownSelector);
  EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), kCorvelMacErr_InvalidArgument);
}

} // namespace
