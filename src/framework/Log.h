// Tracing and small diagnostics utilities.
//
// The framework calls Trace along its core and binding paths. This build ships
// with tracing off: Trace does nothing and the name functions return "", so
// nothing may depend on trace output. The call sites stay so a diagnostic
// build can switch tracing on.
#pragma once

#include <cstddef>
#include <ctime>

class Core_String;

// Does nothing. Arguments are evaluated by the caller, so they must not have
// side effects that matter.
inline void Trace(const char* /*funcName*/, int /*line*/, const char* /*format*/, ...) {}

#define TRACE_LOC __func__, __LINE__

const char* AUSelectStr(int select);
const char* AUPropertyStr(int propID);
const char* AUScopeStr(int scope);
const char* VSTOpcodeStr(int opCode);

// Local time as "%Y%m%d %H:%M " plus the UTC offset as a sign and four
// digits, e.g. "20261206 13:53 +0100". Returns a per-thread static text.
const char* CurrentTime();

// Build stamp from the compiler's date ("Mmm dd yyyy") and time ("hh:mm:ss"):
// "[Dec 6 13:53]" for the 6th, "[Dec16 13:53]" for the 16th.
void CompileTimestamp(const char* date, const char* time, Core_String* pStr);
// text + " " + CompileTimestamp(date, time), in a per-thread static text.
const char* AppendTimestamp(const char* date, const char* time, const char* text);

// Lower-cased copy of text into out (at most outSize - 1 characters, always
// terminated).
void ToLower(char* out, std::size_t outSize, const char* text);
// Tab, line feed, carriage return and space only.
bool IsWhitespace(char c);

// Interval timer on the processor clock.
class Timer {
public:
  Timer() : mLastTime(std::clock()) {}
  // True, and restarts, when more than sec seconds of processor time passed
  // since the last restart.
  bool Every(double sec);

private:
  std::clock_t mLastTime;
};
