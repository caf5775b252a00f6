/*
 * Counts check results and prints them to the stream given at construction. Check writes a PASS or
 * FAIL line and increments mPassed or mFailed. Status turns two OSStatus values into a Check whose
 * detail spells both through StatusText, and PrintSummary writes the totals.
 */
#include "CheckReport.h"

bool CheckReport::Check(const std::string& name, bool ok, const std::string& detail) {
  if (ok) {
    ++mPassed;
    std::fprintf(mOut, "PASS %s\n", name.c_str());
  } else {
    ++mFailed;
    // The ": " separator appears only with a detail, so an empty detail prints just "FAIL name".
    std::fprintf(mOut, "FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
  }
  return ok;
}

bool CheckReport::Status(const std::string& name, OSStatus got, OSStatus want) {
  return Check(name, got == want, "got " + StatusText(got) + ", expected " + StatusText(want));
}

void CheckReport::PrintSummary() {
  std::fprintf(mOut, "%d passed, %d failed\n", mPassed, mFailed);
}

std::string StatusText(OSStatus status) {
  const char* name = nullptr;
  switch (status) {
  case noErr:
    name = "noErr";
    break;
  case kAudioUnitErr_InvalidProperty:
    name = "InvalidProperty";
    break;
  case kAudioUnitErr_InvalidParameter:
    name = "InvalidParameter";
    break;
  case kAudioUnitErr_InvalidElement:
    name = "InvalidElement";
    break;
  case kAudioUnitErr_InvalidScope:
    name = "InvalidScope";
    break;
  case kAudioUnitErr_InvalidPropertyValue:
    name = "InvalidPropertyValue";
    break;
  case kAudioUnitErr_PropertyNotInUse:
    name = "PropertyNotInUse";
    break;
  case coreFoundationUnknownErr:
    name = "coreFoundationUnknownErr";
    break;
  case badComponentSelector:
    name = "badComponentSelector";
    break;
  default:
    break;
  }
  // A listed code gets its short name in parentheses, such as the number followed by "
  // (InvalidProperty)"; any other code gives the number alone.
  return std::to_string(status) + (name ? std::string(" (") + name + ")" : "");
}
