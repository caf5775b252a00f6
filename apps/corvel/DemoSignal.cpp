#include "DemoSignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double RATE = DemoSignal::RATE;
constexpr double TONES_END = 1.5;
constexpr double BURSTS_END = 3.0;
constexpr double BURST_LENGTH = 0.15;
constexpr double BURST_PERIOD = 0.3;
constexpr double FADE = 0.01;
constexpr double SWEEP_LOW = 20.0;
constexpr double SWEEP_HIGH = 20000.0;

// A raised-cosine fade over FADE seconds at both ends of [start, end).
double Envelope(double t, double start, double end) {
  const double edge = std::min(t - start, end - t);
  if (edge <= 0.0) {
    return 0.0;
  }
  if (edge >= FADE) {
    return 1.0;
  }
  return 0.5 - 0.5 * std::cos(std::numbers::pi * edge / FADE);
}

// Deterministic white noise in [-1, 1) from the frame index alone, so any
// frame can be generated on its own.
double Noise(std::uint64_t i, std::uint64_t stream) {
  std::uint64_t x = (i * 2 + stream + 1) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<double>(x >> 11) / 4503599627370496.0 - 1.0;
}

} // namespace

std::uint64_t DemoSignal::Frames() const {
  return static_cast<std::uint64_t>(SECONDS * RATE);
}

int DemoSignal::Format() const {
  return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

void DemoSignal::FrameAt(std::uint64_t i, double& left, double& right) {
  const double t = static_cast<double>(i) / RATE;
  constexpr double twoPi = 2.0 * std::numbers::pi;
  left = right = 0.0;
  if (t < TONES_END) {
    const double env = Envelope(t, 0.0, TONES_END);
    const double low = 0.25 * std::sin(twoPi * 80.0 * t);
    const double high = std::sin(twoPi * 6000.0 * t);
    left = env * (low + 0.08 * high);
    right = env * (low + 0.16 * high);
  } else if (t < BURSTS_END) {
    const double local = t - TONES_END;
    const int burst = static_cast<int>(local / BURST_PERIOD);
    const double start = burst * BURST_PERIOD;
    const double env = Envelope(local, start, start + BURST_LENGTH);
    if (env > 0.0) {
      // Even bursts share most of the signal between the channels, odd ones little.
      const double common = Noise(i, 0);
      const double width = burst % 2 == 0 ? 0.2 : 0.8;
      left = 0.3 * env * ((1.0 - width) * common + width * Noise(i, 1));
      right = 0.3 * env * ((1.0 - width) * common + width * Noise(i, 2));
    }
  } else if (t < SECONDS) {
    const double local = t - BURSTS_END;
    const double length = SECONDS - BURSTS_END;
    const double k = std::log(SWEEP_HIGH / SWEEP_LOW);
    // Phase of a sweep whose frequency rises exponentially from low to high.
    const double phase = twoPi * SWEEP_LOW * length / k * (std::exp(k * local / length) - 1.0);
    left = right = 0.25 * Envelope(local, 0.0, length) * std::sin(phase);
  }
}

bool DemoSignal::Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
                      std::string& /*error*/) {
  got = std::min(maxFrames, Frames() - mPos);
  for (std::uint64_t k = 0; k < got; ++k) {
    FrameAt(mPos + k, interleaved[2 * k], interleaved[2 * k + 1]);
  }
  mPos += got;
  return true;
}
