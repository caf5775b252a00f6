// What the LV2 description adds to Corvel's parameter table: each control
// port's symbol, the step labels hosts may show, whether the control acts on a
// mono signal, and how hosts list the factory presets. Names, ranges and
// defaults come from the effect itself.
//
// The symbols are what hosts store in sessions and presets: never change or
// reorder one. A new parameter gets a new symbol at the end.
#pragma once

#include <array>
#include <cstddef> // before CorvelParams.h, which uses size_t without it

#include "CorvelParams.h"

// Two-state controls are described as a choice of two named states: shown as
// a toggle, "Mid/Side" would read backwards (its 1 means left/right).
enum class ECorvelLV2Steps {
  kNone,         // the number is the step
  kOutputGain,   // each step labelled with its gain in dB
  kBypass,       // 0 "Off", 1 "On"
  kOversampling, // 0 "Off", 1 "16x"
  kMidSide,      // 0 "Mid/Side", 1 "Left/Right"
};

struct CorvelLV2Port {
  const char* symbol;
  ECorvelLV2Steps steps;
  // False for a control that cannot act on a mono signal: it acts on the
  // second channel only, which the mono plug-in never hears, or turns it into
  // mid and side. The mono plug-in keeps the port (hosts keep its value in
  // sessions) but asks hosts not to show it.
  bool actsOnMono;
};

inline constexpr std::array<CorvelLV2Port, kNumCorvelParams> CORVEL_LV2_PORTS = {{
    {"low_gain_left", ECorvelLV2Steps::kNone, true},
    {"low_gain_right", ECorvelLV2Steps::kNone, false},
    {"high_gain_left", ECorvelLV2Steps::kNone, true},
    {"high_gain_right", ECorvelLV2Steps::kNone, false},
    {"left_out", ECorvelLV2Steps::kOutputGain, true},
    {"right_out", ECorvelLV2Steps::kOutputGain, false},
    {"lowpass", ECorvelLV2Steps::kNone, true},
    {"highpass", ECorvelLV2Steps::kNone, true},
    {"low_freq", ECorvelLV2Steps::kNone, true},
    {"high_freq", ECorvelLV2Steps::kNone, true},
    {"bypass", ECorvelLV2Steps::kBypass, true},
    {"oversampling", ECorvelLV2Steps::kOversampling, true},
    {"mid_side", ECorvelLV2Steps::kMidSide, false},
}};

// The labels hosts list the factory presets by, in preset order: the effect
// names its one preset "-", which reads as nothing in a host's preset menu.
// A preset beyond the list is listed by its own name.
inline constexpr std::array<const char*, 1> CORVEL_LV2_PRESET_LABELS = {"Default"};
