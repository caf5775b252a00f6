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
    const T previous = mX;
    mX = in;
    StageProcFPU<K, T>::Step(mCoef, previous, previous, mY, s0, s1);
    out0 = s0;
    out1 = s1;
  }

  void clear_buffers() {
    mX = T{};
    mY.fill(T{});
  }

private:
  std::array<T, K> mCoef{};
  // Both lanes take the same input, so the first two sections' remembered inputs (x0 and x1,
  // see StageProcFPU) are always equal: one value stands for both.
  T mX{};
  std::array<T, K> mY{};
};
