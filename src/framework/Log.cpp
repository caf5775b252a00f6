/*
 * Time stamps, small text helpers and a processor-time timer. CurrentTime and AppendTimestamp
 * return per-thread static text that the next call on the same thread overwrites.
 */
#include "Log.h"

#include "Core_String.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

const char* AUSelectStr(int) {
  return "";
}
const char* AUPropertyStr(int) {
  return "";
}
const char* AUScopeStr(int) {
  return "";
}
const char* VSTOpcodeStr(int) {
  return "";
}

namespace {

// Minutes east of UTC, from the broken-down local and UTC times of one
// instant. Days of the year more than one apart means a year boundary.
int UTCOffsetMinutes(const std::tm& local, const std::tm& utc) {
  // E.g. local 00:30 on year day 0 against UTC 23:30 on day 364 gives -1380 minutes and d of -364,
  // so 1440 is added: +60, printed as +0100.
  int minutes = (local.tm_min - utc.tm_min) + 60 * (local.tm_hour - utc.tm_hour);
  int d = local.tm_yday - utc.tm_yday;
  if (d > 1) {
    minutes -= 1440;
  } else if (d < -1) {
    minutes += 1440;
  } else {
    minutes += 1440 * d;
  }
  return minutes;
}

} // namespace

const char* CurrentTime() {
  thread_local char sTimeStr[64];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  std::tm utc{};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);

  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d %H:%M ", &local);
  int offset = UTCOffsetMinutes(local, utc);
  char sign = offset >= 0 ? '+' : '-';
  if (offset < 0) {
    offset = -offset;
  }
  std::snprintf(sTimeStr, sizeof(sTimeStr), "%s%c%02d%02d", stamp, sign, offset / 60, offset % 60);
  return sTimeStr;
}

void CompileTimestamp(const char* date, const char* time, Core_String* pStr) {
  if (!pStr) {
    return;
  }
  std::string s = "[";
  s += date ? date : "";
  // Keeps "[" and six date characters; for a two-digit day the erase below drops the space after
  // the month instead.
  s.resize(std::min<size_t>(s.size(), 7));
  if (s.size() > 4) {
    s.erase(4, 1); // the padding space of a one-digit day
  }
  s += " ";
  s += time ? time : "";
  // Twelve characters keep hh:mm and drop the seconds.
  s.resize(std::min<size_t>(s.size(), 12));
  s += "]";
  pStr->Set(s.c_str());
}

const char* AppendTimestamp(const char* date, const char* time, const char* text) {
  thread_local std::string sStamped;
  Core_String stamp;
  CompileTimestamp(date, time, &stamp);
  sStamped = text ? text : "";
  sStamped += " ";
  sStamped += stamp.Get();
  return sStamped.c_str();
}

void ToLower(char* out, std::size_t outSize, const char* text) {
  if (!out || outSize == 0) {
    return;
  }
  std::size_t i = 0;
  // Stops one short of outSize to leave room for the terminator: outSize 4 and "ABCDE" give "abc".
  for (; text && text[i] && i + 1 < outSize; ++i) {
    out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  out[i] = '\0';
}

bool IsWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool Timer::Every(double sec) {
  std::clock_t now = std::clock();
  // With CLOCKS_PER_SEC of 1000000, sec 0.5 needs more than 500000 ticks since the last restart.
  if (static_cast<double>(now - mLastTime) > sec * static_cast<double>(CLOCKS_PER_SEC)) {
    mLastTime = now;
    return true;
  }
  return false;
}
