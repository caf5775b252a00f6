// The record behind an AudioUnit / ComponentInstance handle, whichever door
// opened it, and the call into a Component Manager entry point.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CorvelMac/AudioUnit.h"

struct ComponentInstanceRecord {
  static constexpr UInt32 kLiveMagic = 0x496E7374; // "Inst"

  // First, so that any pointer can be checked byte by byte; cleared when the
  // handle is disposed, so that a stale handle is refused for as long as its
  // memory has not been reused.
  UInt32 magic = kLiveMagic;
  AudioComponent component = nullptr;
  // Exactly one of the two doors is set.
  AudioComponentPlugInInterface* plugIn = nullptr;
  ComponentRoutineProcPtr entry = nullptr;
  std::atomic<Handle> storage{nullptr};
};
static_assert(offsetof(ComponentInstanceRecord, magic) == 0);

namespace corvelmac {

// The record of a live handle; null for null or a disposed handle.
inline ComponentInstanceRecord* liveInstance(ComponentInstance instance) {
  if (instance == nullptr ||
      reinterpret_cast<std::uintptr_t>(instance) % alignof(ComponentInstanceRecord) != 0) {
    return nullptr;
  }
  UInt32 magic = 0;
  std::memcpy(&magic, static_cast<const void*>(instance), sizeof magic);
  return magic == ComponentInstanceRecord::kLiveMagic ? instance : nullptr;
}

// Calls an entry point with a parameter block holding slots[0 .. count-1]
// (count at most kCorvelMacComponentSlotCount; the caller checks).
ComponentResult callEntry(ComponentRoutineProcPtr entry, Handle storage, SInt16 what,
                          const long* slots, UInt32 count);

// Frees a record that was never handed out, or one whose close has run.
void destroyInstance(ComponentInstanceRecord* record);

// Whether a component handle is one the registry made.
bool isRegisteredComponent(AudioComponent component);

} // namespace corvelmac
