// Component Manager: the selector-dispatched entry-point interface through
// which a host opens, calls and closes a component, the per-instance storage
// word, and the system-version query.
#pragma once

#include "CorvelMac/MacTypes.h"

using ComponentResult = SInt32;

// Selectors every component entry point answers.
enum : SInt16 {
  kComponentOpenSelect = -1,
  kComponentCloseSelect = -2,
  kComponentCanDoSelect = -3,
  kComponentVersionSelect = -4,
};

// What an entry point returns for a selector it does not handle.
constexpr ComponentResult badComponentSelector = static_cast<ComponentResult>(0x80008002u);

// The number of 8-byte argument slots a parameter block carries.
constexpr int kCorvelMacComponentSlotCount = 8;

// The argument block handed to a component's entry point.
// - `what` is the selector.
// - `params` holds the arguments in 8-byte slots: slot 0 carries the selector
//   asked about for kComponentCanDoSelect and is 0 otherwise; the call's
//   arguments follow in their public order from slot 1.
// - A pointer or a function pointer fills its slot; a 32-bit integer is
//   widened into it (UInt32 with zeros, SInt32 with its sign); a Float32
//   occupies the first four bytes of its slot as its bit pattern, the other
//   four being zero. Unused slots are zero.
// - `paramSize` is the number of bytes of slots in use (8 per slot, slot 0
//   included); `flags` is 0.
// This layer's blocks always have room for slot 0 and seven arguments.
struct ComponentParameters {
  UInt8 flags;
  UInt8 paramSize;
  SInt16 what;
  UInt32 padding;
  long params[kCorvelMacComponentSlotCount];
};
static_assert(sizeof(long) == 8, "component parameter slots are 8 bytes wide");

// An open component instance. The same handle is an AudioComponentInstance
// and an AudioUnit (AudioUnit.h).
using ComponentInstance = struct ComponentInstanceRecord*;

// A component's entry point: the parameter block, and the instance's storage
// word (null on kComponentOpenSelect).
using ComponentRoutineProcPtr = ComponentResult (*)(ComponentParameters* params, Handle storage);

// Identifies a component; also what a property hands out to name an editor
// component.
struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

// System version query selector; the answer is binary-coded decimal
// (0x1050 stands for 10.5).
constexpr OSType gestaltSystemVersion = CorvelMacFourCC("sysv");

// The system version this layer reports: a fixed value, chosen new enough that
// plug-ins offer every interface they have (editors need at least 0x1050).
constexpr SInt32 kCorvelMacSystemVersion = 0x1070;

extern "C" {

// The instance's storage word: what the component stored with
// SetComponentInstanceStorage; for an instance made through an AudioComponent
// factory it starts as the factory's AudioComponentPlugInInterface record (the
// object a fast render proc is called with). Null for a null or dead instance.
// Lock-free: safe from any thread, including an audio thread.
Handle GetComponentInstanceStorage(ComponentInstance instance);
void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);

// gestaltSystemVersion gives kCorvelMacSystemVersion; any other selector gives
// kCorvelMacErr_UnknownSelector; a null response gives kCorvelMacErr_InvalidArgument.
OSErr Gestalt(OSType selector, SInt32* response);

} // extern "C"
