// Instance handles: storage, closing, and the Component Manager door.
#include <cstring>
#include <new>

#include "ComponentInstanceRecord.h"
#include "CorvelMac/HostSupport.h"

namespace corvelmac {

ComponentResult callEntry(ComponentRoutineProcPtr entry, Handle storage, SInt16 what,
                          const long* slots, UInt32 count) {
  // The block is zeroed so unused slots read as 0. paramSize is in bytes, so two slots with an
  // 8-byte long give 16.
  ComponentParameters params{};
  params.what = what;
  params.paramSize = static_cast<UInt8>(count * sizeof(long));
  if (count > 0)
    std::memcpy(params.params, slots, count * sizeof(long));
  return entry(&params, storage);
}

void destroyInstance(ComponentInstanceRecord* record) {
  // The magic is cleared before delete, so liveInstance refuses the stale handle while its memory
  // has not been reused.
  record->magic = 0;
  delete record;
}

namespace {

ComponentInstanceRecord* liveEntryInstance(ComponentInstance instance) {
  ComponentInstanceRecord* record = liveInstance(instance);
  return (record != nullptr && record->entry != nullptr) ? record : nullptr;
}

bool slotsAreValid(const long* slots, UInt32 slotCount) {
  // Null slots are allowed only with a count of 0.
  return slotCount <= static_cast<UInt32>(kCorvelMacComponentSlotCount) &&
         (slots != nullptr || slotCount == 0);
}

long instanceSlot(ComponentInstance instance) {
  // The handle is passed as a long so that it fits in a parameter slot.
  return reinterpret_cast<long>(instance);
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

Handle GetComponentInstanceStorage(ComponentInstance instance) {
  ComponentInstanceRecord* record = liveInstance(instance);
  // The acquire load pairs with the release store in SetComponentInstanceStorage, so data written
  // before the storage was set is visible here.
  return record != nullptr ? record->storage.load(std::memory_order_acquire) : nullptr;
}

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
  if (ComponentInstanceRecord* record = liveInstance(instance))
    record->storage.store(storage, std::memory_order_release);
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
  ComponentInstanceRecord* record = liveInstance(inInstance);
  if (record == nullptr)
    return kCorvelMacErr_InvalidInstance;
  // Closes through whichever door opened the instance: the plug-in's Close, or the entry point
  // with the close selector and slots {0, instance}. The record is destroyed whatever the close
  // returns, and the handle is invalid afterwards.
  OSStatus result = noErr;
  if (record->plugIn != nullptr) {
    if (record->plugIn->Close != nullptr)
      result = record->plugIn->Close(record->plugIn);
  } else {
    const long slots[] = {0, instanceSlot(inInstance)};
    result = callEntry(record->entry, record->storage.load(), kComponentCloseSelect, slots, 2);
  }
  destroyInstance(record);
  return result;
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
  ComponentInstanceRecord* record = liveInstance(inInstance);
  return record != nullptr ? record->component : nullptr;
}

Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID) {
  ComponentInstanceRecord* record = liveInstance(inInstance);
  if (record == nullptr)
    return false;
  if (record->plugIn != nullptr) {
    // A plug-in can do a selector when Lookup gives a function for it; entry-point instances are
    // asked through the can-do selector, where nonzero means yes.
    return record->plugIn->Lookup != nullptr && record->plugIn->Lookup(inSelectorID) != nullptr;
  }
  return CorvelMacComponentCanDo(inInstance, inSelectorID) != 0;
}

OSStatus CorvelMacComponentOpen(ComponentRoutineProcPtr entry, AudioComponent component,
                                ComponentInstance* outInstance) {
  // The out-parameter is cleared first, so every failure path leaves null behind.
  if (outInstance != nullptr)
    *outInstance = nullptr;
  if (entry == nullptr || outInstance == nullptr)
    return kCorvelMacErr_InvalidArgument;
  // A null component is allowed; a non-null one must come from the registry.
  if (component != nullptr && !isRegisteredComponent(component))
    return kCorvelMacErr_InvalidArgument;
  auto* record = new (std::nothrow) ComponentInstanceRecord();
  if (record == nullptr)
    return kCorvelMacErr_CreationFailed;
  record->component = component;
  record->entry = entry;
  // Slot 1 carries the new handle so the entry can refer to its instance during open. Storage is
  // still null at this point.
  const long slots[] = {0, instanceSlot(record)};
  const ComponentResult result = callEntry(entry, nullptr, kComponentOpenSelect, slots, 2);
  // A failed open frees the record without any close call and returns the entry's result.
  if (result != noErr) {
    destroyInstance(record);
    return result;
  }
  *outInstance = record;
  return noErr;
}

ComponentResult CorvelMacCallComponent(ComponentInstance instance, SInt16 what, const long* slots,
                                       UInt32 slotCount) {
  // Only records with an entry point qualify; plug-in instances get the invalid-instance error.
  ComponentInstanceRecord* record = liveEntryInstance(instance);
  if (record == nullptr)
    return kCorvelMacErr_InvalidInstance;
  if (!slotsAreValid(slots, slotCount))
    return kCorvelMacErr_InvalidArgument;
  return callEntry(record->entry, record->storage.load(std::memory_order_acquire), what, slots,
                   slotCount);
}

// Calls an entry point directly, with storage the caller supplies and no instance record.
ComponentResult CorvelMacCallComponentEntry(ComponentRoutineProcPtr entry, Handle storage,
                                            SInt16 what, const long* slots, UInt32 slotCount) {
  if (entry == nullptr || !slotsAreValid(slots, slotCount))
    return kCorvelMacErr_InvalidArgument;
  return callEntry(entry, storage, what, slots, slotCount);
}

ComponentResult CorvelMacComponentCanDo(ComponentInstance instance, SInt16 selector) {
  // The selector being asked about goes in slot 0.
  const long slots[] = {static_cast<long>(selector)};
  return CorvelMacCallComponent(instance, kComponentCanDoSelect, slots, 1);
}

ComponentResult CorvelMacComponentVersion(ComponentInstance instance) {
  return CorvelMacCallComponent(instance, kComponentVersionSelect, nullptr, 0);
}

} // extern "C"
