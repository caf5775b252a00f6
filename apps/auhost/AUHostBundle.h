// An AudioUnit bundle loaded the way a host loads one: the bundle is opened
// by its directory, its Info.plist names the component (type, subtype,
// manufacturer, name, version) and the factory function, the executable is
// loaded and the component registered under that description. The two
// Component Manager entry points, which the property list does not name, are
// looked up by the names the bundle exports.
#pragma once

#include "CorvelMac/AUPlatform.h"
#include "CorvelMac/HostSupport.h"

#include <string>

struct AUHostBundle {
  std::string path;
  std::string identifier;
  std::string name;
  std::string factoryName;
  AudioComponentDescription description{};
  UInt32 version = 0;
  AudioComponent component = nullptr;
  AudioComponentFactoryFunction factory = nullptr;
  ComponentRoutineProcPtr entry = nullptr;     // Corvel_Entry
  ComponentRoutineProcPtr viewEntry = nullptr; // Corvel_ViewEntry
};

// Loads and registers the bundle at path. False with a one-line message when
// the bundle, its property list or its executable cannot be used. Bundles
// stay loaded for the life of the process.
bool LoadAUBundle(const std::string& path, AUHostBundle& out, std::string& error);

// Releases a CF object on scope exit.
class CFHolder {
public:
  explicit CFHolder(CFTypeRef object = nullptr) : mObject(object) {}
  ~CFHolder() {
    if (mObject) {
      CFRelease(mObject);
    }
  }
  CFHolder(const CFHolder&) = delete;
  CFHolder& operator=(const CFHolder&) = delete;
  CFTypeRef get() const { return mObject; }
  void reset(CFTypeRef object) {
    if (mObject) {
      CFRelease(mObject);
    }
    mObject = object;
  }

private:
  CFTypeRef mObject;
};

// The text of a CFString ("" for null or a non-string).
std::string StringOf(CFTypeRef string);
