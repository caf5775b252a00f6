// Bundles: directories found by path or by identifier in a process-wide
// registry, their Info.plist, resources and executable.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "CFStringObject.h"
#include "CFURLObject.h"
#include "CorvelMac/HostSupport.h"
#include "PropertyListReader.h"

namespace corvelmac {
namespace {

// A bundle directory with its info dictionary, its identifier and an executable loaded on demand.
// At first the identifier is the dictionary's CFBundleIdentifier when that is a string. It points
// into the dictionary without a retain, so it lives as long as mInfo. The main bundle instead gets
// its identifier through setIdentifier.
class BundleObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kBundleType;

  // Takes over the info dictionary reference.
  BundleObject(std::string path, CFDictionaryRef info)
      : CFObject(kType, false), mPath(std::move(path)), mInfo(info) {
    const auto* identifier =
        static_cast<CFStringRef>(CFDictionaryGetValue(mInfo, CFSTR("CFBundleIdentifier")));
    if (CFGetTypeID(identifier) == CFStringGetTypeID())
      mIdentifier.store(identifier);
  }
  // Releases the one reference the constructor took over.
  ~BundleObject() override { CFRelease(mInfo); }

  const std::string& path() const { return mPath; }
  CFDictionaryRef info() const { return mInfo; }
  CFStringRef identifier() const { return mIdentifier.load(); }
  // The main bundle's identifier comes from its host; the caller keeps the
  // string alive for as long as the process may ask.
  void setIdentifier(CFStringRef identifier) { mIdentifier.store(identifier); }

  // Returns empty for a missing or empty CFBundleExecutable, a name containing a slash, or a path
  // that is not a regular file. Example: path /x/Foo.component with executable Foo gives
  // /x/Foo.component/Contents/MacOS/Foo.
  std::string executablePath() const {
    const auto* name =
        static_cast<CFStringRef>(CFDictionaryGetValue(mInfo, CFSTR("CFBundleExecutable")));
    if (stringText(name).empty() || stringText(name).find('/') != std::string::npos)
      return {};
    std::string path = mPath + "/Contents/MacOS/" + stringText(name);
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
  }

  // Loads the executable once; later calls return the same handle.
  void* load() {
    // The mutex makes concurrent first loads open the executable only once. A failed dlopen leaves
    // the handle null, so the next call tries again. RTLD_NOW resolves every symbol at load time,
    // and RTLD_LOCAL keeps the executable's symbols out of the global namespace.
    std::lock_guard<std::mutex> lock(mLoadMutex);
    if (mHandle == nullptr) {
      const std::string path = executablePath();
      // Kept loaded for the life of the process, as plug-in code may be
      // running on other threads until the very end.
      if (!path.empty())
        mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return mHandle;
  }
  bool isLoaded() {
    std::lock_guard<std::mutex> lock(mLoadMutex);
    return mHandle != nullptr;
  }

  std::string describe() const override { return "<bundle " + mPath + ">"; }

private:
  std::string mPath;
  CFDictionaryRef mInfo;
  std::atomic<CFStringRef> mIdentifier{nullptr};
  // mLoadMutex guards mHandle only. The identifier is atomic instead because identifier() reads it
  // without any lock.
  std::mutex mLoadMutex;
  void* mHandle = nullptr;
};

// Every bundle made in this process, each holding one reference of the registry.
class BundleRegistry {
public:
  static BundleRegistry& instance() {
    // Never destroyed: plug-ins may look bundles up during process exit.
    static auto* registry = new BundleRegistry();
    return *registry;
  }

  // The registered bundle at the path, or a new one read from it (null when
  // it cannot be read). A new reference.
  BundleObject* open(const std::string& path) {
    // Bundles are matched by the exact path string, so two spellings of one directory, such as
    // with and without a trailing slash, give two bundle objects. A new bundle's first reference
    // stays with the registry, and the extra retain is the caller's.
    std::lock_guard<std::mutex> lock(mMutex);
    for (BundleObject* bundle : mBundles) {
      if (bundle->path() == path) {
        bundle->retain();
        return bundle;
      }
    }
    BundleObject* bundle = read(path);
    if (bundle == nullptr)
      return nullptr;
    try {
      mBundles.push_back(bundle);
    } catch (const std::exception&) {
      bundle->release();
      return nullptr;
    }
    bundle->retain();
    return bundle;
  }

  BundleObject* findByIdentifier(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The main bundle wins only when it has a non-empty identifier. Otherwise the registered
    // bundles are searched in the order they were opened. The result is not retained.
    BundleObject* main = mainLocked();
    if (main != nullptr && !stringText(main->identifier()).empty() &&
        stringText(main->identifier()) == identifier) {
      return main;
    }
    for (BundleObject* bundle : mBundles) {
      if (bundle != main && stringText(bundle->identifier()) == identifier)
        return bundle;
    }
    return nullptr;
  }

  BundleObject* main() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mainLocked();
  }

  void setMainIdentifier(CFStringRef identifier) {
    std::lock_guard<std::mutex> lock(mMutex);
    BundleObject* main = mainLocked();
    if (main == nullptr)
      return;
    // The caller's string is copied, so it need not outlive the call. A null identifier clears the
    // main bundle's identifier. If the copy cannot be recorded, it is released and the identifier
    // stays as it was.
    CFStringRef copy = identifier != nullptr ? CFStringCreateCopy(nullptr, identifier) : nullptr;
    try {
      // Former identifiers stay alive: callers may still hold them.
      if (copy != nullptr)
        mMainIdentifiers.push_back(copy);
    } catch (const std::exception&) {
      CFRelease(copy);
      return;
    }
    main->setIdentifier(copy);
  }

private:
  static BundleObject* read(const std::string& path) {
    // Only a directory qualifies. An Info.plist that is present must parse to a dictionary, or the
    // bundle is refused. Without one the bundle gets an empty dictionary and so has no identifier
    // or executable.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
      return nullptr;
    CFDictionaryRef info = nullptr;
    const std::string plistPath = path + "/Contents/Info.plist";
    if (std::filesystem::exists(plistPath, error)) {
      std::ifstream file(plistPath, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
      CFPropertyListRef plist = readXmlPropertyList(text);
      if (CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return nullptr;
      }
      info = static_cast<CFDictionaryRef>(plist);
    } else {
      info = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks);
      if (info == nullptr)
        return nullptr;
    }
    // The info reference passes to the bundle; it is released here only when the bundle cannot be
    // made.
    auto* bundle = new (std::nothrow) BundleObject(path, info);
    if (bundle == nullptr)
      CFRelease(info);
    return bundle;
  }

  // The directory of the running program's executable, made on first use.
  BundleObject* mainLocked() {
    // The main bundle's path is the directory holding the running executable, read from
    // /proc/self/exe, and its info dictionary is empty. A failure is not remembered, so a later
    // call tries again.
    if (mMain != nullptr)
      return mMain;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
      return nullptr;
    CFDictionaryRef info =
        CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    if (info == nullptr)
      return nullptr;
    mMain = new (std::nothrow) BundleObject(executable.parent_path().string(), info);
    if (mMain == nullptr)
      CFRelease(info);
    return mMain;
  }

  std::mutex mMutex;
  std::vector<BundleObject*> mBundles;
  // The main bundle is held outside mBundles, so open never returns it, even for the same path.
  BundleObject* mMain = nullptr;
  // Every identifier ever set on the main bundle, kept so that pointers handed out earlier stay
  // valid.
  std::vector<CFStringRef> mMainIdentifiers;
};

BundleObject* bundleOf(CFBundleRef ref) {
  return mutableObjectAs<BundleObject>(ref);
}

// Gives null for a path that does not exist, so resource lookups answer only for files that are
// present.
CFURLRef urlOfExisting(const std::string& path, bool isDirectory) {
  std::error_code error;
  if (!std::filesystem::exists(path, error))
    return nullptr;
  return makeFileURL(path, isDirectory);
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

CFTypeID CFBundleGetTypeID(void) {
  return kBundleType;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  const auto* url = objectAs<URLObject>(bundleURL);
  if (url == nullptr)
    return nullptr;
  // The reference from open is the caller's to release. Exceptions thrown while reading the bundle
  // come back as null.
  try {
    return handleOf<CFBundleRef>(BundleRegistry::instance().open(url->path()));
  } catch (const std::exception&) {
    return nullptr;
  }
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  // Non-strings and empty identifiers give null before the registry is consulted. The bundle
  // returned is not retained for the caller.
  if (objectAs<StringObject>(bundleID) == nullptr || stringText(bundleID).empty())
    return nullptr;
  return handleOf<CFBundleRef>(BundleRegistry::instance().findByIdentifier(stringText(bundleID)));
}

CFBundleRef CFBundleGetMainBundle(void) {
  try {
    // The main bundle is made on the first call and returned without a retain.
    return handleOf<CFBundleRef>(BundleRegistry::instance().main());
  } catch (const std::exception&) {
    return nullptr;
  }
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  const BundleObject* object = bundleOf(bundle);
  return object != nullptr ? object->identifier() : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  const BundleObject* object = bundleOf(bundle);
  return object != nullptr ? object->info() : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  const BundleObject* object = bundleOf(bundle);
  return object != nullptr ? CFDictionaryGetValue(object->info(), key) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  const BundleObject* object = bundleOf(bundle);
  // Each Copy call makes a new URL from the stored path. These directory URLs are not checked for
  // existence.
  return object != nullptr ? makeFileURL(object->path(), true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  const BundleObject* object = bundleOf(bundle);
  return object != nullptr ? makeFileURL(object->path() + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  const BundleObject* object = bundleOf(bundle);
  if (object == nullptr)
    return nullptr;
  const std::string path = object->executablePath();
  return path.empty() ? nullptr : makeFileURL(path, false);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
  const BundleObject* object = bundleOf(bundle);
  const std::string& name = stringText(resourceName);
  if (object == nullptr || name.empty())
    return nullptr;
  try {
    // Example: name Presets, type plist and subdirectory Factory give
    // <bundle>/Contents/Resources/Factory/Presets.plist. An empty type or subdirectory drops its
    // part.
    std::string path = object->path() + "/Contents/Resources/";
    if (!stringText(subDirName).empty())
      path += stringText(subDirName) + "/";
    path += name;
    if (!stringText(resourceType).empty())
      path += "." + stringText(resourceType);
    // Names may not climb out of the bundle.
    if (path.find("/../") != std::string::npos || path.ends_with("/.."))
      return nullptr;
    // A name such as ../Info.plist makes a path containing /../ and is refused above. Any other
    // path must exist to give a URL.
    return urlOfExisting(path, false);
  } catch (const std::exception&) {
    return nullptr;
  }
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  BundleObject* object = bundleOf(bundle);
  // The executable is loaded at most once per bundle. The result is true whenever a handle exists,
  // including one from an earlier call.
  return object != nullptr && object->load() != nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  BundleObject* object = bundleOf(bundle);
  return object != nullptr && object->isLoaded();
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  BundleObject* object = bundleOf(bundle);
  if (object == nullptr || stringText(functionName).empty())
    return nullptr;
  // Asking for a symbol loads the executable first when it is not loaded yet.
  void* handle = object->load();
  return handle != nullptr ? dlsym(handle, stringText(functionName).c_str()) : nullptr;
}

void CorvelMacSetMainBundleIdentifier(CFStringRef identifier) {
  // A non-null argument that is not a string is ignored. Null goes through and clears the
  // identifier.
  if (identifier != nullptr && objectAs<StringObject>(identifier) == nullptr)
    return;
  BundleRegistry::instance().setMainIdentifier(identifier);
}

} // extern "C"
