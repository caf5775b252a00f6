// The effect's thirteen parameters: the one table that names, ranges,
// defaults and labels come from (the effect, the command line and the LV2
// description all read it).
#pragma once

#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum ECorvelParam {
  kLowGainL = 0,
  kLowGainR,
  kHighGainL,
  kHighGainR,
  kOutL,
  kOutR,
  kLowpass,
  kHighpass,
  kLowFreq,
  kHighFreq,
  kBypass,
  kOversampling,
  kMidSide,
  kNumCorvelParams
};

struct CorvelParamInfo {
  const char* name; // the host name; "" for the oversampling switch
  int defaultValue;
  int minValue;
  int maxValue;
  const char* label;
  bool initialised; // false: the parameter keeps the model's defaults (0, 0..1, no name)
};

inline constexpr std::array<CorvelParamInfo, kNumCorvelParams> CORVEL_PARAMS = {{
    {"Low Gain Left", 10, 0, 20, "%", true},
    {"Low Gain Right", 10, 0, 20, "%", true},
    {"High Gain Left", 10, 0, 20, "%", true},
    {"High Gain Right", 10, 0, 20, "%", true},
    {"Left Out", 10, 0, 20, "%", true},
    {"Right Out", 10, 0, 20, "%", true},
    {"Lowpass", 0, 0, 7, "%", true},
    {"Highpass", 0, 0, 7, "%", true},
    {"Low Freq", 0, 0, 7, "%", true},
    {"High Freq", 0, 0, 7, "%", true},
    {"Bypass", 0, 0, 1, "", true},
    // The oversampling switch is reachable only from the editor; hosts see it
    // with an empty name.
    {"", 0, 0, 1, "", false},
    {"Mid/Side", 1, 0, 1, "", true},
}};

// The name tools show for a parameter where an empty name would not do.
inline const char* CorvelParamDisplayName(int idx) {
  return idx == kOversampling ? "Oversampling"
                              : CORVEL_PARAMS.at(static_cast<std::size_t>(idx)).name;
}

// The order in which the constructor initialises the parameters.
inline constexpr std::array<int, 12> CORVEL_INIT_ORDER = {
    kLowGainL, kLowGainR, kHighGainL, kHighGainR, kHighFreq, kLowFreq,
    kHighpass, kLowpass,  kBypass,    kMidSide,   kOutL,     kOutR};

// A parameter named the way a user types it: by index ("7") or by name, with
// case, spaces, '-' and '_' ignored ("low gain left", "Mid-Side";
// "Oversampling" names index 11). Nothing for anything else.
inline std::optional<int> FindCorvelParam(std::string_view ref) {
  auto folded = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c != ' ' && c != '-' && c != '_') {
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
    return out;
  };
  unsigned long index = 0;
  const auto [end, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), index);
  if (!ref.empty() && ec == std::errc() && end == ref.data() + ref.size()) {
    if (index < static_cast<unsigned long>(kNumCorvelParams)) {
      return static_cast<int>(index);
    }
    return std::nullopt;
  }
  const std::string wanted = folded(ref);
  for (int i = 0; i < kNumCorvelParams && !wanted.empty(); ++i) {
    if (folded(CorvelParamDisplayName(i)) == wanted) {
      return i;
    }
  }
  return std::nullopt;
}
