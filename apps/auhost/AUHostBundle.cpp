/*
 * Loads a bundle folder and registers the audio component it declares. CheckBundleFolder first
 * reports why a folder cannot be a bundle. LoadAUBundle then opens the folder with CFBundle and
 * reads the first AudioComponents entry of Info.plist into the description, name, version and
 * factory name. It resolves the factory and the two exported entry points by symbol name and
 * registers the component. Each failure sets a one-line message that begins with the bundle path
 * or the plist path.
 */
#include "AUHostBundle.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

constexpr const char* kEntryName = "Corvel_Entry";
constexpr const char* kViewEntryName = "Corvel_ViewEntry";

CFTypeRef ValueOf(CFDictionaryRef dict, const char* key) {
  // The key CFString is released when keyString goes. The returned value follows the Get rule: it
  // belongs to the dictionary, so callers must not release it.
  CFHolder keyString(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
  return CFDictionaryGetValue(dict, keyString.get());
}

bool FourCharCodeOf(CFTypeRef value, OSType& out) {
  const std::string text = StringOf(value);
  // A missing key or a non-string value gives an empty string from StringOf, so it fails here like
  // any text that is not exactly four bytes.
  if (text.size() != 4) {
    return false;
  }
  out = 0;
  for (char c : text) {
    // The first character lands in the high byte: "ABCD" builds 0x41, 0x4142, 0x414243 and finally
    // 0x41424344.
    out = (out << 8) | static_cast<unsigned char>(c);
  }
  return true;
}

void* FunctionNamed(CFBundleRef bundle, const std::string& name) {
  CFHolder nameString(CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
  return CFBundleGetFunctionPointerForName(bundle, static_cast<CFStringRef>(nameString.get()));
}

// What a host can tell the user about a folder that makes no bundle: it is
// missing, it is no folder, or its Info.plist is missing or malformed. True
// when the property list reads as a dictionary.
bool CheckBundleFolder(const std::string& path, std::string& error) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = path + ": not a bundle (a bundle is a folder holding Contents/Info.plist)";
    return false;
  }
  const std::string plistPath = path + "/Contents/Info.plist";
  std::ifstream file(plistPath, std::ios::binary);
  // Only a missing file counts as "not a bundle"; any other open failure is reported as a read
  // error on the plist itself.
  if (!file) {
    error = errno == ENOENT ? path + ": not a bundle: it has no Contents/Info.plist"
                            : plistPath + ": cannot read: " + std::strerror(errno);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The whole file is read and parsed at once; a null result is treated as XML that did not parse.
  CFHolder plist(CorvelMacPropertyListCreateFromXML(reinterpret_cast<const UInt8*>(text.data()),
                                                    static_cast<CFIndex>(text.size())));
  if (!plist.get()) {
    error = plistPath + ": malformed: not a well-formed XML property list";
    return false;
  }
  if (CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) {
    error = plistPath + ": malformed: its top level is not a dictionary";
    return false;
  }
  return true;
}

} // namespace

std::string StringOf(CFTypeRef string) {
  if (!string || CFGetTypeID(string) != CFStringGetTypeID()) {
    return {};
  }
  const char* text = CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
  return text ? text : "";
}

bool LoadAUBundle(const std::string& path, AUHostBundle& out, std::string& error) {
  out = AUHostBundle{};
  out.path = path;
  // out is reset first. On any failure it holds the path plus whatever fields were filled before
  // the failing step.
  if (!CheckBundleFolder(path, error)) {
    return false;
  }
  CFHolder url(CFURLCreateFromFileSystemRepresentation(nullptr,
                                                       reinterpret_cast<const UInt8*>(path.c_str()),
                                                       static_cast<CFIndex>(path.size()), true));
  // The CFBundle reference is not released here, so the bundle and its executable stay loaded for
  // the life of the process.
  CFBundleRef bundle =
      url.get() ? CFBundleCreate(nullptr, static_cast<CFURLRef>(url.get())) : nullptr;
  if (!bundle) {
    error = path + ": the bundle cannot be opened";
    return false;
  }
  out.identifier = StringOf(CFBundleGetIdentifier(bundle));
  const auto components = static_cast<CFArrayRef>(
      CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("AudioComponents")));
  if (!components || CFGetTypeID(components) != CFArrayGetTypeID() ||
      CFArrayGetCount(components) < 1) {
    error = path + ": Info.plist declares no AudioComponents";
    return false;
  }
  // Only the first declared component is used; further entries are ignored.
  const auto component = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(components, 0));
  if (CFGetTypeID(component) != CFDictionaryGetTypeID() ||
      !FourCharCodeOf(ValueOf(component, "type"), out.description.componentType) ||
      !FourCharCodeOf(ValueOf(component, "subtype"), out.description.componentSubType) ||
      !FourCharCodeOf(ValueOf(component, "manufacturer"), out.description.componentManufacturer)) {
    error = path + ": the component's type, subtype or manufacturer is not a four-character code";
    return false;
  }
  out.name = StringOf(ValueOf(component, "name"));
  out.factoryName = StringOf(ValueOf(component, "factoryFunction"));
  // The version must be a CFNumber that fits a signed 32-bit value. It is then stored bit for bit
  // as unsigned, so -1 would become 0xFFFFFFFF.
  const auto version = static_cast<CFNumberRef>(ValueOf(component, "version"));
  SInt32 versionValue = 0;
  if (CFGetTypeID(version) != CFNumberGetTypeID() ||
      !CFNumberGetValue(version, kCFNumberSInt32Type, &versionValue) || out.factoryName.empty()) {
    error = path + ": the component's version or factoryFunction is missing";
    return false;
  }
  out.version = static_cast<UInt32>(versionValue);

  // Resolving a symbol by name loads the bundle's executable when needed. A load failure and a
  // missing export therefore both show up here as null.
  out.factory =
      reinterpret_cast<AudioComponentFactoryFunction>(FunctionNamed(bundle, out.factoryName));
  if (!out.factory) {
    error = path + ": the executable cannot be loaded or does not export " + out.factoryName;
    return false;
  }
  // Both entry points are optional: a bundle that does not export them leaves entry or viewEntry
  // null without failing the load.
  out.entry = reinterpret_cast<ComponentRoutineProcPtr>(FunctionNamed(bundle, kEntryName));
  out.viewEntry = reinterpret_cast<ComponentRoutineProcPtr>(FunctionNamed(bundle, kViewEntryName));

  CFHolder name(CFStringCreateWithCString(nullptr, out.name.c_str(), kCFStringEncodingUTF8));
  out.component = AudioComponentRegister(&out.description, static_cast<CFStringRef>(name.get()),
                                         out.version, out.factory);
  if (!out.component) {
    error = path + ": the component could not be registered";
    return false;
  }
  return true;
}
