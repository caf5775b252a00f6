// The sample rates Corvel runs at, both ends included: stated once, for the
// effect (which every binding asks) and for the tools that name the range.
//
// The range is where the circuit model keeps its response. From 8 kHz up every
// setting has its own response, the same in Hz at every rate (within 0.25 dB
// up to 4 kHz against 48 kHz); below, the cut filters drift and then run away
// (the top "Highpass" step is 0.5 dB off at 4 kHz and 32 dB at 2 kHz, and at
// 1 kHz and below the output grows to many times the input). Above 192 kHz the
// shelf frequency scale (rate / divisor) passes the model's limit of 192000
// for the steps whose divisor is 1 or more, so "Low Freq" 3 and 4 and "High
// Freq" 7 stop meaning their frequency: 0.9 dB off at 256 kHz, 1.9 dB at
// 384 kHz.
#pragma once

inline constexpr double CORVEL_MIN_SAMPLE_RATE = 8000.0;
inline constexpr double CORVEL_MAX_SAMPLE_RATE = 192000.0;

// False for NaN too.
inline bool CorvelSupportsSampleRate(double sampleRate) {
  return sampleRate >= CORVEL_MIN_SAMPLE_RATE && sampleRate <= CORVEL_MAX_SAMPLE_RATE;
}
