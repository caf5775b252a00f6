// Downsampler2xFPU: half-band decimator, two sub-samples in, one sample out at half the rate.
//
// A plain value type: K fixed coefficients and the x/y state of each allpass section.
#pragma once

#include <array>

#include "Lanes.h"
#include "StageProcFPU.h"

template <int K, typename T> class Downsampler2xFPU {
public:
  explicit Downsampler2xFPU(const std::array<double, K>& coefs) {
    for (int j = 0; j < K; ++j) {
      mCoef[j] = Splat<T>(coefs[j]);
    }
  }

  // u0 is the earlier sub-sample of the pair. The later one enters lane 0.
  T process_sample(T u0, T u1) {
    T s0 = u1;
    T s1 = u0;
    StageProcFPU<K, T>::Process(mCoef, mX, mY, s0, s1);
    return Splat<T>(0.5) * (s0 + s1);
  }

  void clear_buffers() {
    mX.fill(T{});
    mY.fill(T{});
  }

private:
  std::array<T, K> mCoef{};
  std::array<T, 2> mX{}; // the first two sections' inputs (see StageProcFPU)
  std::array<T, K> mY{};
};
