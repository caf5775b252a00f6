// Parameter event listeners a host registers, and delivery of the events
// units send with AUEventListenerNotify.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "CorvelMac/HostSupport.h"

// A null unit means the listener hears events from every unit. live is cleared on dispose.
struct CorvelMacEventListener {
  CorvelMacEventListenerProc proc;
  void* userData;
  AudioUnit unit; // null: every unit
  std::atomic<bool> live{true};
};

namespace corvelmac {
namespace {

class ListenerRegistry {
public:
  static ListenerRegistry& instance() {
    // Never destroyed: units may notify during process exit.
    static auto* registry = new ListenerRegistry();
    return *registry;
  }

  bool add(const std::shared_ptr<CorvelMacEventListener>& listener) {
    std::lock_guard<std::mutex> lock(mMutex);
    try {
      // push_back can throw on allocation. The caller's shared_ptr then frees the listener once
      // the add returns false.
      mListeners.push_back(listener);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

  bool remove(AUEventListenerRef listener) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = std::find_if(mListeners.begin(), mListeners.end(),
                                    [&](const auto& entry) { return entry.get() == listener; });
    if (found == mListeners.end())
      return false;
    (*found)->live.store(false);
    mListeners.erase(found);
    return true;
  }

  // The listeners at this moment; delivery runs on the copy, without the
  // lock, so a listener may call into units that notify again.
  std::vector<std::shared_ptr<CorvelMacEventListener>> snapshot() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mListeners;
  }

private:
  std::mutex mMutex;
  std::vector<std::shared_ptr<CorvelMacEventListener>> mListeners;
};

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

OSStatus CorvelMacEventListenerCreate(CorvelMacEventListenerProc proc, void* userData,
                                      AudioUnit unit, AUEventListenerRef* outListener) {
  if (outListener != nullptr)
    *outListener = nullptr;
  if (proc == nullptr || outListener == nullptr)
    return kCorvelMacErr_InvalidArgument;
  std::shared_ptr<CorvelMacEventListener> listener;
  try {
    listener = std::make_shared<CorvelMacEventListener>();
  } catch (const std::exception&) {
    return kCorvelMacErr_CreationFailed;
  }
  listener->proc = proc;
  listener->userData = userData;
  listener->unit = unit;
  if (!ListenerRegistry::instance().add(listener))
    return kCorvelMacErr_CreationFailed;
  *outListener = listener.get();
  return noErr;
}

OSStatus CorvelMacEventListenerDispose(AUEventListenerRef listener) {
  // A null, unknown or already disposed handle gives the invalid-argument error.
  if (listener == nullptr || !ListenerRegistry::instance().remove(listener))
    return kCorvelMacErr_InvalidArgument;
  return noErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent) {
  if (inEvent == nullptr)
    return kCorvelMacErr_InvalidArgument;
  std::vector<std::shared_ptr<CorvelMacEventListener>> listeners;
  try {
    // The copied shared_ptrs keep every listener alive through delivery, even if it is disposed
    // meanwhile. Copying can throw on allocation.
    listeners = ListenerRegistry::instance().snapshot();
  } catch (const std::exception&) {
    return kCorvelMacErr_CreationFailed;
  }
  const AudioUnit unit = inEvent->mArgument.mParameter.mAudioUnit;
  for (const auto& listener : listeners) {
    // The sender's own listener is skipped, and so is any listener disposed since the snapshot.
    if (listener.get() == inSendingListener || !listener->live.load())
      continue;
    // Listeners tied to a unit hear only events whose parameter names that unit.
    if (listener->unit != nullptr && listener->unit != unit)
      continue;
    listener->proc(listener->userData, inSendingObject, inEvent);
  }
  return noErr;
}

} // extern "C"
