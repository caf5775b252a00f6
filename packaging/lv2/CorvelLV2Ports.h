// What the LV2 description adds to Corvel's parameter table: each control
// port's symbol and the step labels hosts may show. Names, ranges, defaults
// and units come from the effect itself.
//
// The symbols are what hosts store in sessions and presets: never change or
// reorder one. A new parameter gets a new symbol at the end.
#pragma once

#include <array>
#include <cstddef> // before CorvelParams.h, which uses size_t without it

#include "CorvelParams.h"

enum class ECorvelLV2Steps {
  kNone,         // the number is the step
  kOutputGain,   // each step labelled with its gain in dB
  kOversampling, // 0 "Off", 1 "16x"
  kMidSide,      // 0 "Mid/Side", 1 "Left/Right"
};

struct CorvelLV2Port {
  const char* symbol;
  ECorvelLV2Steps steps;
};

inline constexpr std::array<CorvelLV2Port, kNumCorvelParams> CORVEL_LV2_PORTS = {{
    {"low_gain_left", ECorvelLV2Steps::kNone},
    {"low_gain_right", ECorvelLV2Steps::kNone},
    {"high_gain_left", ECorvelLV2Steps::kNone},
    {"high_gain_right", ECorvelLV2Steps::kNone},
    {"left_out", ECorvelLV2Steps::kOutputGain},
    {"right_out", ECorvelLV2Steps::kOutputGain},
    {"lowpass", ECorvelLV2Steps::kNone},
    {"highpass", ECorvelLV2Steps::kNone},
    {"low_freq", ECorvelLV2Steps::kNone},
    {"high_freq", ECorvelLV2Steps::kNone},
    {"bypass", ECorvelLV2Steps::kNone},
    {"oversampling", ECorvelLV2Steps::kOversampling},
    // 0 is mid/side, 1 left/right: the labels keep a host's switch honest.
    {"mid_side", ECorvelLV2Steps::kMidSide},
}};
