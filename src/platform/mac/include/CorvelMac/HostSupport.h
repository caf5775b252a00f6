// Host-side extensions of this layer: what a host on this system needs beyond
// the public interfaces to open a component through its Component Manager entry
// point, hear parameter events, name its own bundle, and read property lists.
// Binding code never includes this header.
#pragma once

#include <cstring>

#include "CorvelMac/AudioToolbox.h"
#include "CorvelMac/AudioUnit.h"
#include "CorvelMac/CoreFoundation.h"
#include "CorvelMac/CoreServices.h"

// Slot packing for a Float32 argument, as ComponentParameters describes it.
inline long CorvelMacSlotFromFloat32(Float32 value) {
  long slot = 0;
  std::memcpy(&slot, &value, sizeof value);
  return slot;
}
inline Float32 CorvelMacSlotToFloat32(long slot) {
  Float32 value;
  std::memcpy(&value, &slot, sizeof value);
  return value;
}

// Receives the events that AUEventListenerNotify delivers, on the notifying
// thread; it may call back into the unit but must not block.
using CorvelMacEventListenerProc = void (*)(void* userData, void* sendingObject,
                                            const AudioUnitEvent* event);

extern "C" {

// ---- Component Manager door ------------------------------------------------------
// Makes an instance handle for a component entry point and sends it
// kComponentOpenSelect (slot 1 = the new handle, storage null); the entry
// point normally stores its object with SetComponentInstanceStorage. The
// component (may be null) is what AudioComponentInstanceGetComponent will
// answer. On a failed open the handle is freed, *outInstance is null and the
// entry point's result returned. Close with AudioComponentInstanceDispose,
// which sends kComponentCloseSelect with the instance's storage.
// kCorvelMacErr_InvalidArgument for a null entry point or out pointer.
OSStatus CorvelMacComponentOpen(ComponentRoutineProcPtr entry, AudioComponent component,
                                ComponentInstance* outInstance);
// Calls the instance's entry point with selector `what`, slots[0 .. slotCount-1]
// copied into slots 0 .. slotCount-1 of a parameter block (the rest zero) and
// the instance's current storage. slotCount at most kCorvelMacComponentSlotCount;
// slots may be null when slotCount is 0. kCorvelMacErr_InvalidInstance for a
// handle that is not an open Component Manager instance,
// kCorvelMacErr_InvalidArgument for bad slots.
ComponentResult CorvelMacCallComponent(ComponentInstance instance, SInt16 what, const long* slots,
                                       UInt32 slotCount);
// The same call straight to an entry point with the given storage, for entry
// points with no instance handle of this layer (e.g. an editor component that
// is handed a unit).
ComponentResult CorvelMacCallComponentEntry(ComponentRoutineProcPtr entry, Handle storage,
                                            SInt16 what, const long* slots, UInt32 slotCount);
// kComponentCanDoSelect with the selector in slot 0, and kComponentVersionSelect.
ComponentResult CorvelMacComponentCanDo(ComponentInstance instance, SInt16 selector);
ComponentResult CorvelMacComponentVersion(ComponentInstance instance);

// ---- Parameter event listeners ----------------------------------------------------
// A listener hears every event of one unit (or of all units when `unit` is
// null). kCorvelMacErr_InvalidArgument for a null proc or out pointer.
OSStatus CorvelMacEventListenerCreate(CorvelMacEventListenerProc proc, void* userData,
                                      AudioUnit unit, AUEventListenerRef* outListener);
// No delivery starts after this returns. A delivery already running on
// another thread may still finish, so free what userData points to only once
// no other thread can be notifying. kCorvelMacErr_InvalidArgument for an
// unknown listener.
OSStatus CorvelMacEventListenerDispose(AUEventListenerRef listener);

// ---- Bundles and property lists ---------------------------------------------------
// Gives the running program's bundle (CFBundleGetMainBundle) an identifier,
// as a host application's bundle has; null removes it. Set it before any
// plug-in asks; earlier identifiers stay valid for those that already hold one.
void CorvelMacSetMainBundleIdentifier(CFStringRef identifier);
// Parses an XML property list: dict, array, string, integer (a 64-bit
// CFNumber), real (a Float64 CFNumber), true, false and base64 data. Null for
// malformed or unsupported content. The caller releases the result.
CFPropertyListRef CorvelMacPropertyListCreateFromXML(const UInt8* bytes, CFIndex length);

// ---- Allocators -------------------------------------------------------------------
// An allocator whose CFAllocatorAllocate and CFAllocatorDeallocate call the
// given functions with `info` (e.g. to count what a record gives back). Release
// it with CFRelease. Null for a null function.
CFAllocatorRef CorvelMacAllocatorCreate(void* (*allocate)(CFIndex size, void* info),
                                        void (*deallocate)(void* ptr, void* info), void* info);

} // extern "C"
