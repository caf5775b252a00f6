// Classes by name, for NSClassFromString.
#include "CorvelMac/AppKit.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex& RegistryMutex() {
  // Function-local statics are built on first use, whatever the order of static initialisation.
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, Class>& Registry() {
  static std::map<std::string, Class> classes;
  return classes;
}

} // namespace

extern "C" Class NSClassFromString(CFStringRef name) {
  if (!name) {
    return nullptr;
  }
  char buffer[256];
  // A name of 256 bytes or more does not fit the buffer and gives null.
  if (!CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingUTF8)) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const auto it = Registry().find(buffer);
  return it == Registry().end() ? nullptr : it->second;
}

extern "C" bool CorvelMacRegisterClass(Class cls) {
  if (!cls || !cls->name) {
    return false;
  }
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // The first class registered under a name keeps it; a duplicate returns false and leaves the map
  // unchanged. Only the pointer is stored, so the class must stay alive while registered.
  return Registry().emplace(cls->name, cls).second;
}

extern "C" void CorvelMacUnregisterClass(Class cls) {
  if (!cls || !cls->name) {
    return;
  }
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const auto it = Registry().find(cls->name);
  // Erases only when the entry is this very class, so a different class of the same name cannot
  // remove it.
  if (it != Registry().end() && it->second == cls) {
    Registry().erase(it);
  }
}
