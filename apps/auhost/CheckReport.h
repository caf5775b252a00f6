// The validator's report: one line per check ("PASS name" or "FAIL name:
// what was wrong"), then "N passed, N failed".
#pragma once

#include "CorvelMac/AUPlatform.h"

#include <cstdio>
#include <string>

class CheckReport {
public:
  explicit CheckReport(std::FILE* out) : mOut(out) {}

  // Records one check; returns ok.
  bool Check(const std::string& name, bool ok, const std::string& detail = "");
  // A check that a call answered `want`.
  bool Status(const std::string& name, OSStatus got, OSStatus want);

  int Passed() const { return mPassed; }
  int Failed() const { return mFailed; }
  void PrintSummary();

private:
  std::FILE* mOut;
  int mPassed = 0;
  int mFailed = 0;
};

// "-10879 (kAudioUnitErr_InvalidProperty)", or the number alone.
std::string StatusText(OSStatus status);
