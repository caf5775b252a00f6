// A reader for XML property lists, enough for a bundle's Info.plist and for
// saved state a host keeps as a property list.
#pragma once

#include <string_view>

#include "CorvelMac/CoreFoundation.h"

namespace corvelmac {

// The object the text describes (a new reference), or null when the text is
// malformed, nests deeper than a sane limit, or holds an unsupported element.
CFPropertyListRef readXmlPropertyList(std::string_view text);

} // namespace corvelmac
