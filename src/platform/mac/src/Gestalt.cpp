// The system-version query.
#include "CorvelMac/CoreServices.h"

// Answers only the system-version Gestalt selector with kCorvelMacSystemVersion; a null response
// pointer or any other selector returns an error code.
extern "C" OSErr Gestalt(OSType selector, SInt32* response) {
  if (response == nullptr)
    return static_cast<OSErr>(kCorvelMacErr_InvalidArgument);
  if (selector != gestaltSystemVersion)
    return static_cast<OSErr>(kCorvelMacErr_UnknownSelector);
  *response = kCorvelMacSystemVersion;
  return noErr;
}
