// `corvel response`: the whole chain's steady-state magnitude response.
//
// Each frequency is measured on a fresh stereo instance fed a sine of
// amplitude 0.001 on both inputs: SETTLE_SECONDS let the 1 Hz parameter
// smoothers reach their targets (after 2.5 s they are within 2e-7 of them)
// and the filters forget their start, then the output over a whole number
// of periods (about half a second) is correlated with a sine and a cosine of
// that frequency. The two channels are read separately, so settings that
// differ between Left and Right show as two curves. A fresh instance per
// frequency keeps one measurement from leaking into the next and lets the
// frequencies run on separate threads; the smoothers' state cannot be
// copied from one settled instance to another.
#pragma once

#include "ParamAssignment.h"

#include <string>
#include <vector>

struct ResponsePoint {
  double frequency;
  double leftDb;
  double rightDb;
};

constexpr double RESPONSE_LOWEST = 10.0;
constexpr double RESPONSE_AMPLITUDE = 0.001;
constexpr double SETTLE_SECONDS = 2.5;
constexpr double MEASURE_SECONDS = 0.5;

// The highest frequency measured at a rate: just below half of it.
double ResponseHighest(double sampleRate);

// 10 Hz times 10^(k / pointsPerDecade) for every k up to the highest
// frequency, then the highest itself; the decades (100 Hz, 1 kHz, 10 kHz)
// are always on the grid.
std::vector<double> ResponseFrequencies(double sampleRate, int pointsPerDecade);

// Gain of the chain at one frequency, both channels, in dB.
ResponsePoint MeasureResponseAt(const std::vector<ParamAssignment>& sets, double sampleRate,
                                double frequency);

// All frequencies, spread over `threads` threads (at least 1).
std::vector<ResponsePoint> MeasureResponse(const std::vector<ParamAssignment>& sets,
                                           double sampleRate,
                                           const std::vector<double>& frequencies,
                                           unsigned threads);

// The table `corvel response` prints: a comment header naming the rate and
// the setting, then one line per frequency.
std::string FormatResponseTable(const std::vector<ResponsePoint>& points, double sampleRate,
                                const std::string& setting);
