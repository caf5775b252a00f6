#include "ParamRef.h"

#include "CorvelParams.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

std::string Folded(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '-' && c != '_') {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

bool FindParam(std::string_view ref, int& index) {
  unsigned long n = 0;
  const auto [end, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), n);
  if (!ref.empty() && ec == std::errc() && end == ref.data() + ref.size()) {
    index = static_cast<int>(n);
    return n < static_cast<unsigned long>(kNumCorvelParams);
  }
  const std::string folded = Folded(ref);
  for (int i = 0; i < kNumCorvelParams && !folded.empty(); ++i) {
    if (Folded(CorvelParamDisplayName(i)) == folded) {
      index = i;
      return true;
    }
  }
  return false;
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
  if (valueText.size() > 1 && valueText[0] == '+') {
    valueText.remove_prefix(1);
  }
  const auto [end, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), out.value);
  if (valueText.empty() || ec != std::errc() || end != valueText.data() + valueText.size() ||
      !std::isfinite(out.value)) {
    error = Quoted(text);
    error += ": the value is not a number";
    return false;
  }
  return true;
}
