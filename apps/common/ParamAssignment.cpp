/*
 * Turns command-line text into parameter assignments, and assignments back into text for messages.
 * ParseTimedAssignment splits off a frame number and hands the rest to ParseAssignment.
 * ParseAssignment resolves the parameter through FindParam, reads the value with ParseNumber and
 * checks it against that parameter's entry in CORVEL_PARAMS. A malformed reference or value fails
 * with one error message, while an out-of-range or fractional value only adds a warning.
 * DescribeSetting and FormatValue print settings the way the command line shows them.
 */
#include "ParamAssignment.h"

#include "CorvelParams.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Only unsigned decimal digits that fill the whole text pass, because from_chars takes no sign
// here. So "-1", "+3" and "12x" fail, and so does anything above 2^64-1, which reports
// result_out_of_range.
bool ParseWhole(std::string_view text, std::uint64_t& out) {
  if (text.empty()) {
    return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// from_chars rejects a leading '+', so one is dropped first. A lone "+" is not stripped because of
// the size check, and it then fails in from_chars. Texts such as "inf" or "nan" parse but fail the
// isfinite test.
bool ParseNumber(std::string_view text, double& out) {
  if (text.size() > 1 && text[0] == '+') {
    text.remove_prefix(1);
    // "+-5" is no number, though what follows the '+' would be.
    if (text[0] == '-') {
      return false;
    }
  }
  if (text.empty()) {
    return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

} // namespace

std::optional<int> FindParam(std::string_view ref) {
  return FindCorvelParam(ref);
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

std::string FormatValue(double value) {
  char text[32];
  // Whole values below 1e15 print with no fraction, so 16.0 gives "16". Others go through %.6g, so
  // 0.1234567 gives "0.123457" and 1e20 gives "1e+20".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.6g", value);
  }
  return text;
}

bool ParseAssignment(std::string_view text, ParamAssignment& out,
                     std::vector<std::string>& warnings, std::string& error) {
  // The split is at the first '=', so "Gain=1=2" leaves the value text "1=2", which is then
  // rejected as not a number.
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    error = Quoted(text) + ": expected PARAM=VALUE";
    return false;
  }
  const std::string_view ref = text.substr(0, eq);
  const std::string_view valueText = text.substr(eq + 1);
  const std::optional<int> index = FindParam(ref);
  if (!index) {
    error = Quoted(ref) + ": no such parameter (an index 0-12 or a name from 'corvel params')";
    return false;
  }
  double value = 0.0;
  if (!ParseNumber(valueText, value)) {
    error = Quoted(text) + ": the value " + Quoted(valueText) + " is not a number";
    return false;
  }
  const CorvelParamInfo& info = CORVEL_PARAMS[static_cast<size_t>(*index)];
  const std::string name = CorvelParamDisplayName(*index);
  // With a range of 0..20, "X=25" is replaced by 20 and a warning is added. A clamped value is a
  // range bound, so it skips the fraction check.
  if (value < info.minValue || value > info.maxValue) {
    const double clamped = value < info.minValue ? info.minValue : info.maxValue;
    warnings.push_back(name + "=" + FormatValue(value) + " is outside " +
                       std::to_string(info.minValue) + ".." + std::to_string(info.maxValue) +
                       "; using " + FormatValue(clamped));
    value = clamped;
  } else if (value != std::trunc(value)) {
    // Every parameter is an integer step: the effect truncates, as it would
    // for a host that sent the same plain value.
    warnings.push_back(name + "=" + FormatValue(value) + " is not a whole step; the effect uses " +
                       FormatValue(std::trunc(value)));
  }
  // A fractional in-range value is stored as given: 2.7 stays 2.7, and only the warning names the
  // step 2.
  out = {*index, value};
  return true;
}

bool ParseTimedAssignment(std::string_view text, TimedAssignment& out,
                          std::vector<std::string>& warnings, std::string& error) {
  // The frame is everything before the first ':'; the rest, including any later ':', goes to
  // ParseAssignment.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = Quoted(text) + ": expected FRAME:PARAM=VALUE";
    return false;
  }
  std::uint64_t frame = 0;
  if (!ParseWhole(text.substr(0, colon), frame)) {
    error =
        Quoted(text) + ": the frame " + Quoted(text.substr(0, colon)) + " is not a whole number";
    return false;
  }
  ParamAssignment change;
  if (!ParseAssignment(text.substr(colon + 1), change, warnings, error)) {
    return false;
  }
  out = {frame, change};
  return true;
}

std::string DescribeSetting(const std::vector<ParamAssignment>& sets) {
  // The map keeps the last value for each index and orders the output by index. For example, {2=5,
  // 0=3, 2=7} becomes {0:3, 2:7}.
  std::map<int, double> last;
  for (const ParamAssignment& a : sets) {
    last[a.index] = a.value;
  }
  std::string text;
  for (const auto& [index, value] : last) {
    // The truncated value is compared, so 10.4 against a default of 10 counts as the default and
    // is left out.
    if (std::trunc(value) == CORVEL_PARAMS[static_cast<size_t>(index)].defaultValue) {
      continue;
    }
    if (!text.empty()) {
      text += ", ";
    }
    text += std::string(CorvelParamDisplayName(index)) + "=" + FormatValue(value);
  }
  return text.empty() ? "defaults" : text;
}
