// Parameter references and values as the command line takes them.
//
// A parameter is named by its index (0-12) or by its host name, compared
// without regard to case, spaces, '-' and '_' ("Low Gain Left", "low-gain-left");
// "Oversampling" names index 11, whose host name is empty. Values are plain
// values; a value outside the parameter's range is clamped and reported as a
// warning, as IParam::Set would clamp it silently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ParamAssignment {
  int index = 0;
  double value = 0.0; // already inside the parameter's range
};

// A change applied before the frame `frame` of a render.
struct TimedAssignment {
  std::uint64_t frame = 0;
  ParamAssignment change;
};

// The index a reference names, or nothing.
std::optional<int> FindParam(std::string_view ref);

// Parses "PARAM=VALUE". On success fills out and appends any warning (a
// clamped or fractional value); on failure returns false with a one-line
// message naming what was wrong.
bool ParseAssignment(std::string_view text, ParamAssignment& out,
                     std::vector<std::string>& warnings, std::string& error);

// Parses "FRAME:PARAM=VALUE" the same way.
bool ParseTimedAssignment(std::string_view text, TimedAssignment& out,
                          std::vector<std::string>& warnings, std::string& error);

// "Low Gain Left=16, Highpass=2", or "defaults" when every assignment leaves
// its parameter at the default. Later assignments to one parameter win.
std::string DescribeSetting(const std::vector<ParamAssignment>& sets);

// 'text', for messages that name an argument.
std::string Quoted(std::string_view text);

// Formats a plain value the way the command line prints it: integers without
// a fraction, others with up to six significant digits.
std::string FormatValue(double value);
