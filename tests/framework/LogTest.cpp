/*
 * Unit tests for the logging helpers. They cover how the build stamp is formatted from
 * compiler-style date and time strings and the shape of the current-time string. They also cover
 * lower-casing into a fixed buffer, the whitespace test and the interval timer.
 */
#include "Log.h"
#include "Core_String.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

TEST(Log, CompileTimestamp) {
  // The month is followed directly by the two-character day field, so a padded single-digit day
  // keeps one space while a two-digit day abuts the month; the seconds are dropped.
  struct Case {
    const char* date;
    const char* expected;
  } cases[] = {{"Dec  6 2026", "[Dec 6 13:53]"}, {"Dec 16 2026", "[Dec16 13:53]"}};
  for (const Case& c : cases) {
    Core_String s;
    CompileTimestamp(c.date, "13:53:02", &s);
    EXPECT_STREQ(s.Get(), c.expected);
  }
  EXPECT_STREQ(AppendTimestamp("Dec  6 2026", "13:53:02", "Corvel"), "Corvel [Dec 6 13:53]");
}

TEST(Log, CurrentTimeHasTheStampAndOffset) {
  // "YYYYMMDD HH:MM +HHMM"
  std::string t = CurrentTime();
  // 'd' stands for any digit and 's' for a plus or minus sign; every other character must match
  // literally.
  const std::string shape = "dddddddd dd:dd sdddd";
  ASSERT_EQ(t.size(), shape.size()) << t;
  for (size_t i = 0; i < shape.size(); ++i) {
    char c = t[i];
    bool ok = shape[i] == 'd'   ? std::isdigit(static_cast<unsigned char>(c)) != 0
              : shape[i] == 's' ? (c == '+' || c == '-')
                                : c == shape[i];
    EXPECT_TRUE(ok) << t << " at " << i;
  }
}

TEST(Log, TextHelpers) {
  char out[8];
  ToLower(out, sizeof(out), "MiXeD CaSe");
  EXPECT_STREQ(out, "mixed c"); // cut to the field
  for (char c : std::string("\t\n\r ")) {
    EXPECT_TRUE(IsWhitespace(c));
  }
  // Vertical tab is not counted, unlike std::isspace.
  EXPECT_FALSE(IsWhitespace('\v'));
  EXPECT_FALSE(IsWhitespace('a'));
}

TEST(Log, TimerFiresOnlyAfterTheInterval) {
  Timer t;
  // Right after construction a positive interval has not yet passed; a negative interval counts as
  // already elapsed.
  EXPECT_FALSE(t.Every(1000.0));
  EXPECT_TRUE(t.Every(-1.0));
}
