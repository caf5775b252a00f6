// The AudioUnit calls: each is sent to the unit through the door that opened
// it. Nothing here locks or allocates, because units call each other from the
// audio thread (AudioUnitRender of an upstream unit).
#include <cstring>
#include <type_traits>

#include "ComponentInstanceRecord.h"

namespace corvelmac {
namespace {

// One argument as a Component Manager slot (see ComponentParameters).
long toSlot(const void* pointer) {
  return reinterpret_cast<long>(pointer);
}
// A UInt32 is zero-extended, so 0xFFFFFFFF stays 4294967295 where long is 64 bits rather than
// turning negative.
long toSlot(UInt32 value) {
  return static_cast<long>(value);
}
// The float's bits are copied into the first bytes of a zeroed slot, not converted, as
// CorvelMacSlotFromFloat32 does. 1.0f therefore travels as its bit pattern, not as the integer 1.
long toSlot(Float32 value) {
  long slot = 0;
  std::memcpy(&slot, &value, sizeof value);
  return slot;
}
// Function-pointer arguments such as listener procs and render callbacks take this overload, which
// keeps their address.
template <class Result, class... Params> long toSlot(Result (*function)(Params...)) {
  return reinterpret_cast<long>(function);
}

// Dispatches one AudioUnit call to a live instance in one of two ways: through the plug-in
// interface's Lookup, or, for instances with an entry point, as a slot block. Args are deduced
// from the wrapper's parameter types. Those types therefore fix both the signature a looked-up
// method is called through and which toSlot overload packs each argument.
template <class... Args> OSStatus callUnit(AudioUnit unit, SInt16 selector, Args... args) {
  ComponentInstanceRecord* record = liveInstance(unit);
  if (record == nullptr)
    return kCorvelMacErr_InvalidInstance;
  // A plug-in without Lookup, or one with no method for the selector, answers
  // badComponentSelector. It never falls back to the slot path.
  if (record->plugIn != nullptr) {
    if (record->plugIn->Lookup == nullptr)
      return badComponentSelector;
    const AudioComponentMethod method = record->plugIn->Lookup(selector);
    if (method == nullptr)
      return badComponentSelector;
    // The method was handed out as AudioComponentMethod; it is called
    // through the exact signature it was written with.
    using Method = OSStatus (*)(void*, Args...);
    // The plug-in interface pointer goes first, followed by the arguments in the wrapper's order.
    return reinterpret_cast<Method>(method)(record->plugIn, args...);
  }
  // Slot 0 stays zero and argument i goes to slot i + 1, so the count is the argument count plus
  // one. AudioUnitReset(unit, scope, element) sends {0, scope, element} with count 3.
  // AudioUnitInitialize sends just {0} with count 1.
  const long slots[] = {0, toSlot(args)...};
  // The instance's storage is read again at every call rather than cached, so the entry point
  // always gets its current value.
  return callEntry(record->entry, record->storage.load(std::memory_order_acquire), selector, slots,
                   static_cast<UInt32>(sizeof...(Args) + 1));
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

OSStatus AudioUnitInitialize(AudioUnit inUnit) {
  return callUnit(inUnit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit) {
  return callUnit(inUnit, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable) {
  return callUnit(inUnit, kAudioUnitGetPropertyInfoSelect, inID, inScope, inElement, outDataSize,
                  outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
  return callUnit(inUnit, kAudioUnitGetPropertySelect, inID, inScope, inElement, outData,
                  ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
  return callUnit(inUnit, kAudioUnitSetPropertySelect, inID, inScope, inElement, inData,
                  inDataSize);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
  return callUnit(inUnit, kAudioUnitGetParameterSelect, inID, inScope, inElement, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames) {
  // inValue is an AudioUnitParameterValue (Float32), so on the slot path it travels as float bits,
  // not as a converted integer.
  return callUnit(inUnit, kAudioUnitSetParameterSelect, inID, inScope, inElement, inValue,
                  inBufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents) {
  return callUnit(inUnit, kAudioUnitScheduleParametersSelect, inParameterEvent, inNumParamEvents);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
  return callUnit(inUnit, kAudioUnitResetSelect, inScope, inElement);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData) {
  return callUnit(inUnit, kAudioUnitAddPropertyListenerSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitRemovePropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                         AudioUnitPropertyListenerProc inProc) {
  return callUnit(inUnit, kAudioUnitRemovePropertyListenerSelect, inID, inProc);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData) {
  return callUnit(inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc,
                  inProcUserData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData) {
  return callUnit(inUnit, kAudioUnitAddRenderNotifySelect, inProc, inProcUserData);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData) {
  return callUnit(inUnit, kAudioUnitRemoveRenderNotifySelect, inProc, inProcUserData);
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData) {
  // Render goes through the same dispatch as every other call. ioActionFlags and ioData are handed
  // over as pointers for the unit to read and fill.
  return callUnit(inUnit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp, inOutputBusNumber,
                  inNumberFrames, ioData);
}

} // extern "C"
