// The fixed values of the effect's chain, shared by every implementation.
#pragma once

inline constexpr double kInputPad = 0.5623413251903491;  // -5 dB into the preamp shaper
inline constexpr double kNeutralPot = 0.095;             // the shelf pot a stage does not move
inline constexpr double kSqrt2 = 1.4142135623730951;     // mid/side scaling
inline constexpr double kMakeUpGain = 89.12509381337455; // +39 dB after the two lossy shelves
inline constexpr double kCutFrequencyDivisor = 25.0;     // cut filters' scale: rate / 25
inline constexpr int kOversamplerResetSize = 1024;
// The smoothers' pole is exp(-2 pi / rate): a 1 Hz one-pole low-pass.
inline constexpr double kMinusTwoPi = -6.283185307179586;
