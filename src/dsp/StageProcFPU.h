// StageProcFPU: the step shared by the half-band interpolator and decimator stages.
//
// A polyphase half-band filter is two chains of first-order allpass sections, one per lane.
// Lane 0 runs through the even coefficients, lane 1 through the odd ones; the two sections of a
// pair are independent (each reads only its own lane's value from before the pair), which maps
// onto two-wide arithmetic. With an odd count the last section belongs to lane 0 alone.
#pragma once

#include <array>

template <int K, typename T> struct StageProcFPU {
  static_assert(K >= 1, "a half-band stage needs at least one coefficient");

  static void Process(const std::array<T, K>& c, std::array<T, K>& x, std::array<T, K>& y, T& s0,
                      T& s1) {
    for (int j = 0; j + 1 < K; j += 2) {
      const T t0 = x[j] + c[j] * (s0 - y[j]);
      const T t1 = x[j + 1] + c[j + 1] * (s1 - y[j + 1]);
      x[j] = s0;
      x[j + 1] = s1;
      y[j] = t0;
      y[j + 1] = t1;
      s0 = t0;
      s1 = t1;
    }
    if constexpr (K % 2 == 1) {
      const T t = x[K - 1] + c[K - 1] * (s0 - y[K - 1]);
      x[K - 1] = s0;
      y[K - 1] = t;
      s0 = t;
    }
  }
};
