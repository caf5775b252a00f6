// Runs a standalone Corvel over whole signals through the base's double
// buffer road, in blocks, as a host would.
#pragma once

#include "Corvel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

struct Stereo {
  std::vector<double> l, r;
};

inline std::unique_ptr<Corvel> MakeCorvel(double sampleRate = 44100.0, int blockSize = 512,
                                          ChainBuild build = WidestSupportedChainBuild()) {
  auto plug = std::make_unique<Corvel>(IPluginInstanceInfo{}, build);
  plug->SetSampleRate(sampleRate);
  plug->SetBlockSize(blockSize);
  plug->SetInputChannelConnections(0, 2, true);
  plug->SetOutputChannelConnections(0, 2, true);
  plug->OnParamReset();
  return plug;
}

inline void SetParam(Corvel& plug, int idx, double value) {
  plug.SetParameterFromHost(idx, value);
}

// Processes the signal in blocks of blockSize (at most the plug-in's block size).
inline Stereo Render(Corvel& plug, const Stereo& in, int blockSize) {
  Stereo out{std::vector<double>(in.l.size()), std::vector<double>(in.r.size())};
  for (size_t pos = 0; pos < in.l.size(); pos += static_cast<size_t>(blockSize)) {
    int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blockSize), in.l.size() - pos));
    double* ins[] = {const_cast<double*>(in.l.data() + pos),
                     const_cast<double*>(in.r.data() + pos)};
    double* outs[] = {out.l.data() + pos, out.r.data() + pos};
    Core_MutexLock lock(plug.GetMutex());
    plug.AttachInputBuffers(0, 2, ins, n);
    plug.AttachOutputBuffers(0, 2, outs);
    plug.ProcessBuffers(0.0, n);
  }
  return out;
}

inline Stereo Sine(double freq, double amplitude, double sampleRate, size_t frames) {
  Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
  for (size_t i = 0; i < frames; ++i) {
    s.l[i] = s.r[i] =
        amplitude * std::sin(2.0 * std::numbers::pi * freq * static_cast<double>(i) / sampleRate);
  }
  return s;
}

// Deterministic noise in [-amplitude, amplitude].
inline Stereo Noise(double amplitude, size_t frames, unsigned seed = 1) {
  Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
  unsigned x = seed;
  auto next = [&x, amplitude] {
    x = x * 1664525u + 1013904223u;
    return amplitude * (static_cast<double>(x >> 8) / 8388608.0 - 1.0);
  };
  for (size_t i = 0; i < frames; ++i) {
    s.l[i] = next();
    s.r[i] = next();
  }
  return s;
}

// Amplitude of the component at freq over the last `frames` samples, by
// correlation with a sine and a cosine.
inline double AmplitudeAt(const std::vector<double>& y, double freq, double sampleRate,
                          size_t frames) {
  double s = 0.0, c = 0.0;
  size_t start = y.size() - frames;
  for (size_t i = start; i < y.size(); ++i) {
    double ph = 2.0 * std::numbers::pi * freq * static_cast<double>(i) / sampleRate;
    s += y[i] * std::sin(ph);
    c += y[i] * std::cos(ph);
  }
  return 2.0 * std::sqrt(s * s + c * c) / static_cast<double>(frames);
}
