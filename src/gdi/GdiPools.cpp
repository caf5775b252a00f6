/*
 * Recycles the records behind context and object handles through two capped free lists under one
 * process-wide mutex. Acquire reuses the most recently released record, reset to its defaults, or
 * allocates a new one. Release resets a record and either parks it or deletes it. A parked record
 * is marked pooled so liveness checks reject its handle; a record is deleted when the list is full
 * or after unloading. A static unloader empties both lists at shutdown and switches Release to
 * deleting from then on.
 */
#include "Core_Mutex.h"
#include "GdiRecords.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// The caps on parked records; releases beyond them delete the record.
constexpr std::size_t kMaxPooledContexts = 100;
constexpr std::size_t kMaxPooledObjects = 200;

struct PoolState {
  // Reserving up front means push_back in Release never allocates while the mutex is held, since a
  // list never grows past its cap.
  PoolState() {
    contexts.reserve(kMaxPooledContexts);
    objects.reserve(kMaxPooledObjects);
  }
  Core_Mutex mutex; // guards both lists
  std::vector<GDI_Context*> contexts;
  std::vector<GDI_Object*> objects;
  bool unloaded = false;
};

// Never destroyed: fonts and contexts owned by other static objects may be
// released after this file's statics are gone, and must still find a mutex.
PoolState& Pools() {
  static PoolState* state = new PoolState;
  return *state;
}

// Frees what the pools hold when the library goes away; later releases free
// their records at once.
struct PoolUnloader {
  // Creates the pool state during static initialisation.
  PoolUnloader() { Pools(); }
  ~PoolUnloader() {
    PoolState& pools = Pools();
    Core_MutexLock lock(pools.mutex);
    for (GDI_Context* ctx : pools.contexts) {
      delete ctx;
    }
    for (GDI_Object* obj : pools.objects) {
      delete obj;
    }
    pools.contexts.clear();
    pools.objects.clear();
    // From here on Release deletes records instead of parking them.
    pools.unloaded = true;
  }
  PoolUnloader(const PoolUnloader&) = delete;
  PoolUnloader& operator=(const PoolUnloader&) = delete;
};
const PoolUnloader s_gdiUnloader;

template <class Record> Record* Acquire(std::vector<Record*>& pool) {
  PoolState& pools = Pools();
  {
    Core_MutexLock lock(pools.mutex);
    // Last in, first out. The reset replaces the previous user's fields and clears mPooled, so
    // handles to this record count as live again.
    if (!pool.empty()) {
      Record* rec = pool.back();
      pool.pop_back();
      *rec = Record{};
      return rec;
    }
  }
  // Allocated outside the lock; nothrow turns memory exhaustion into a null record.
  return new (std::nothrow) Record{};
}

template <class Record>
void Release(std::vector<Record*>& pool, std::size_t maxPooled, Record* rec) {
  // The record is reset before it is parked, dropping its strings and face reference, so a parked
  // record holds nothing.
  PoolState& pools = Pools();
  *rec = Record{};
  {
    Core_MutexLock lock(pools.mutex);
    if (!pools.unloaded && pool.size() < maxPooled) {
      // mPooled makes GdiIsLiveContext and GdiIsLiveObject reject any handle still pointing here.
      rec->mPooled = true;
      pool.push_back(rec);
      return;
    }
  }
  delete rec;
}

bool IsPseudoOrNull(const void* handle) {
  // Null and the small pseudo-handle values are never dereferenced.
  return reinterpret_cast<std::uintptr_t>(handle) < 5;
}

} // namespace

Core_Mutex& GdiPoolMutex() {
  return Pools().mutex;
}

GDI_Context* GdiAcquireContext() {
  return Acquire(Pools().contexts);
}

void GdiReleaseContext(GDI_Context* ctx) {
  Release(Pools().contexts, kMaxPooledContexts, ctx);
}

GDI_Object* GdiAcquireObject() {
  return Acquire(Pools().objects);
}

void GdiReleaseObject(GDI_Object* obj) {
  Release(Pools().objects, kMaxPooledObjects, obj);
}

bool GdiIsLiveContext(HDC hdc) {
  return !IsPseudoOrNull(hdc) && !hdc->mPooled;
}

bool GdiIsLiveObject(HGDIOBJ obj) {
  return !IsPseudoOrNull(obj) && !obj->mPooled;
}

int GdiPooledContextCount() {
  PoolState& pools = Pools();
  Core_MutexLock lock(pools.mutex);
  return static_cast<int>(pools.contexts.size());
}

int GdiPooledObjectCount() {
  PoolState& pools = Pools();
  Core_MutexLock lock(pools.mutex);
  return static_cast<int>(pools.objects.size());
}
