/*
 * Parses one PARAM=VALUE assignment. The text before the first '=' is resolved by FindCorvelParam;
 * the rest must be a complete, finite number.
 */
#include "ParamRef.h"

#include "CorvelParams.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// index is written only when the lookup succeeds; otherwise it keeps its earlier value.
bool FindParam(std::string_view ref, int& index) {
  const std::optional<int> found = FindCorvelParam(ref);
  if (found) {
    index = *found;
  }
  return found.has_value();
}

// 'text'. Built by appending: GCC 12 warns falsely about chained string
// concatenation here.
std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

} // namespace

bool ParseParamSet(std::string_view text, ParamSet& out, std::string& error) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    error = Quoted(text);
    error += ": expected PARAM=VALUE";
    return false;
  }
  const std::string_view ref = text.substr(0, eq);
  std::string_view valueText = text.substr(eq + 1);
  if (!FindParam(ref, out.index)) {
    error = Quoted(ref);
    error += ": no such parameter (an index 0-12 or a parameter name)";
    return false;
  }
  // std::from_chars accepts no leading '+', so one is dropped. A lone "+" is kept and then fails
  // to parse.
  if (valueText.size() > 1 && valueText[0] == '+') {
    valueText.remove_prefix(1);
  }
  const auto [end, ec] =
      std::from_chars(valueText.data(), valueText.data() + valueText.size(), out.value);
  // Rejects empty text, trailing characters as in "3x", and "inf" or "nan", which from_chars
  // accepts but are not finite. If X names a parameter, "X=+3.5" yields 3.5.
  if (valueText.empty() || ec != std::errc() || end != valueText.data() + valueText.size() ||
      !std::isfinite(out.value)) {
    error = Quoted(text);
    error += ": the value is not a number";
    return false;
  }
  return true;
}
