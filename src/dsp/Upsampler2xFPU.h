// Upsampler2xFPU: half-band interpolator, one sample in, two sub-samples out at twice the rate.
//
// A plain value type: K fixed coefficients and the x/y state of each allpass section. No gain
// factor is applied (each lane passes DC at unity).
#pragma once

#include <array>

#include "Lanes.h"
#include "StageProcFPU.h"

template <int K, typename T> class Upsampler2xFPU {
public:
  explicit Upsampler2xFPU(const std::array<double, K>& coefs) {
    for (int j = 0; j < K; ++j) {
      mCoef[j] = Splat<T>(coefs[j]);
    }
  }

  // out0 is the earlier sub-sample, out1 the later.
  void process_sample(T& out0, T& out1, T in) {
    T s0 = in;
    T s1 = in;
    StageProcFPU<K, T>::Process(mCoef, mX, mY, s0, s1);
    out0 = s0;
    out1 = s1;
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
