// Arbitrary text as an XML property list: a bundle's Info.plist or state a
// host kept as a property list.
#include "CorvelMac/HostSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CFPropertyListRef plist = CorvelMacPropertyListCreateFromXML(data, static_cast<CFIndex>(size));
  if (plist) {
    CFRelease(plist);
  }
  return 0;
}
