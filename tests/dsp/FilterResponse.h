// Frequency response of a stage from its digital coefficients: H(e^jw) = B(z) / A(z).
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>

#include "IIRCoefficients.h"

template <std::size_t N>
std::complex<double> Response(const IIRCoefficients<N>& c, double frequency, double sampleRate) {
  const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
  std::complex<double> num = 0.0;
  std::complex<double> den = 0.0;
  for (std::size_t k = 0; k < N; ++k) {
    const std::complex<double> zk = std::polar(1.0, -omega * static_cast<double>(k));
    num += c.b[k] * zk;
    den += c.a[k] * zk;
  }
  return num / den;
}

template <std::size_t N>
double GainDb(const IIRCoefficients<N>& c, double frequency, double sampleRate) {
  return 20.0 * std::log10(std::abs(Response(c, frequency, sampleRate)));
}

// Amplitude of a sine of the given frequency at the output of process, measured by correlation
// over a whole number of cycles after the transient has died away.
template <typename ProcessFn>
double MeasuredGain(ProcessFn process, double frequency, double sampleRate, int settleSamples,
                    int measureSamples) {
  const double omega = 2.0 * std::numbers::pi * frequency / sampleRate;
  std::complex<double> acc = 0.0;
  for (int n = 0; n < settleSamples + measureSamples; ++n) {
    const double y = process(std::sin(omega * n));
    if (n >= settleSamples) {
      acc += y * std::polar(1.0, -omega * n);
    }
  }
  return 2.0 * std::abs(acc) / measureSamples;
}
