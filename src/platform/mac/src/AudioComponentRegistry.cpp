// The process-wide registry of AudioComponents and instance creation through
// their factories.
#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "ComponentInstanceRecord.h"

// One registered component. AudioComponent handles are pointers to these records, and the registry
// never removes or frees one, so a handle stays usable until the process ends. name holds the
// registry's own copy of the caller's string.
struct CorvelAudioComponent {
  AudioComponentDescription description;
  CFStringRef name; // owned
  UInt32 version;
  AudioComponentFactoryFunction factory;
};

namespace corvelmac {
namespace {

class ComponentRegistry {
public:
  static ComponentRegistry& instance() {
    // Never destroyed: components stay valid to the very end of the process.
    static auto* registry = new ComponentRegistry();
    return *registry;
  }

  // The record is allocated before the lock is taken, so the mutex is not held across that
  // allocation. If the vector cannot grow, the record is freed and null is returned, and a failed
  // registration leaves nothing behind. The name is copied only once the record is in the list.
  // Components keep their registration order, which is the order findNext walks.
  AudioComponent add(const AudioComponentDescription& description, CFStringRef name, UInt32 version,
                     AudioComponentFactoryFunction factory) {
    auto* component =
        new (std::nothrow) CorvelAudioComponent{description, nullptr, version, factory};
    if (component == nullptr)
      return nullptr;
    std::lock_guard<std::mutex> lock(mMutex);
    try {
      mComponents.push_back(component);
    } catch (const std::exception&) {
      delete component;
      return nullptr;
    }
    component->name = CFStringCreateCopy(nullptr, name);
    return component;
  }

  // A caller's handle is checked by pointer identity against the list before any field is read, so
  // a pointer that never came from add is rejected rather than dereferenced.
  bool contains(AudioComponent component) {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::find(mComponents.begin(), mComponents.end(), component) != mComponents.end();
  }

  // The first match after `after` (from the start when null); null when none
  // or when `after` is unknown.
  AudioComponent findNext(AudioComponent after, const AudioComponentDescription& wanted) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mComponents.begin();
    // Example: with A, B and C registered and only A and C matching, null gives A, A gives C
    // (matches skips B), and C gives null, which ends the walk.
    if (after != nullptr) {
      it = std::find(mComponents.begin(), mComponents.end(), after);
      if (it == mComponents.end())
        return nullptr;
      ++it;
    }
    for (; it != mComponents.end(); ++it) {
      if (matches((*it)->description, wanted))
        return *it;
    }
    return nullptr;
  }

  UInt32 count(const AudioComponentDescription& wanted) {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<UInt32>(
        std::count_if(mComponents.begin(), mComponents.end(),
                      [&](AudioComponent c) { return matches(c->description, wanted); }));
  }

private:
  // A zero field in the wanted description matches anything, so {type, 0, 0} matches every
  // component of that type whatever its subtype and manufacturer. Only type, subtype and
  // manufacturer are compared.
  static bool matches(const AudioComponentDescription& have,
                      const AudioComponentDescription& wanted) {
    const auto fieldMatches = [](OSType haveField, OSType wantedField) {
      return wantedField == 0 || wantedField == haveField;
    };
    return fieldMatches(have.componentType, wanted.componentType) &&
           fieldMatches(have.componentSubType, wanted.componentSubType) &&
           fieldMatches(have.componentManufacturer, wanted.componentManufacturer);
  }

  std::mutex mMutex;
  std::vector<CorvelAudioComponent*> mComponents;
};

} // namespace

// Null is answered without taking the registry lock.
bool isRegisteredComponent(AudioComponent component) {
  return component != nullptr && ComponentRegistry::instance().contains(component);
}

} // namespace corvelmac

using namespace corvelmac;

extern "C" {

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory) {
  if (inDesc == nullptr || inFactory == nullptr)
    return nullptr;
  return ComponentRegistry::instance().add(*inDesc, inName, inVersion, inFactory);
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                      const AudioComponentDescription* inDesc) {
  if (inDesc == nullptr)
    return nullptr;
  return ComponentRegistry::instance().findNext(inComponent, *inDesc);
}

UInt32 AudioComponentCount(const AudioComponentDescription* inDesc) {
  if (inDesc == nullptr)
    return 0;
  return ComponentRegistry::instance().count(*inDesc);
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc) {
  if (outDesc == nullptr || !isRegisteredComponent(inComponent))
    return kCorvelMacErr_InvalidArgument;
  *outDesc = inComponent->description;
  return noErr;
}

// The name is retained for the caller, who owns the result and must release it.
OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName) {
  if (outName == nullptr || !isRegisteredComponent(inComponent))
    return kCorvelMacErr_InvalidArgument;
  *outName = static_cast<CFStringRef>(CFRetain(inComponent->name));
  return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
  if (outVersion == nullptr || !isRegisteredComponent(inComponent))
    return kCorvelMacErr_InvalidArgument;
  *outVersion = inComponent->version;
  return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent,
                                   AudioComponentInstance* outInstance) {
  // *outInstance is cleared first, so it is null after every failure below.
  if (outInstance != nullptr)
    *outInstance = nullptr;
  if (outInstance == nullptr || !isRegisteredComponent(inComponent))
    return kCorvelMacErr_InvalidArgument;
  auto* record = new (std::nothrow) ComponentInstanceRecord();
  if (record == nullptr)
    return kCorvelMacErr_CreationFailed;
  // The factory receives the registered description and returns the plug-in interface that every
  // later call on this instance goes through.
  AudioComponentPlugInInterface* plugIn = inComponent->factory(&inComponent->description);
  // An interface without Open cannot be driven; the factory's record is its own to free.
  if (plugIn == nullptr || plugIn->Open == nullptr) {
    destroyInstance(record);
    return kCorvelMacErr_CreationFailed;
  }
  // The record is filled in before Open runs, so it already names its component and plug-in, and
  // holds the interface pointer as its storage, when Open receives it.
  record->component = inComponent;
  record->plugIn = plugIn;
  record->storage.store(reinterpret_cast<Handle>(plugIn));
  const OSStatus result = plugIn->Open(plugIn, record);
  // A failed Open discards the record and returns the plug-in's own status.
  if (result != noErr) {
    destroyInstance(record);
    return result;
  }
  *outInstance = record;
  return noErr;
}

} // extern "C"
