// StageProcFPU: the step shared by the half-band interpolator and decimator stages.
//
// A polyphase half-band filter is two chains of first-order allpass sections, one per lane.
// Lane 0 runs through the even coefficients, lane 1 through the odd ones; the two sections of a
// pair are independent (each reads only its own lane's value from before the pair), which maps
// onto two-wide arithmetic. With an odd count the last section belongs to lane 0 alone.
//
// Section j computes t = x[j] + c[j] (s - y[j]) from its input s, then remembers x[j] = s and
// y[j] = t. A section's input is the output of the section two before it in the same lane, so
// from the third section on, x[j] always equals y[j - 2]. Only the first two inputs are
// therefore kept (x0, x1); the others are read from y before it is overwritten. The arithmetic
// is the same, with half the state to store.
#pragma once

#include <array>

template <int K, typename T> struct StageProcFPU {
  static_assert(K >= 1, "a half-band stage needs at least one coefficient");

  static void Process(const std::array<T, K>& c, std::array<T, 2>& x, std::array<T, K>& y, T& s0,
                      T& s1) {
    const T in0 = x[0];
    const T in1 = x[1];
    x[0] = s0;
    x[1] = s1;
    Step(c, in0, in1, y, s0, s1);
  }

  // The sections alone: x0 and x1 (the first two sections' previous inputs) are in0 and in1,
  // and the caller remembers s0 and s1 as the next ones.
  static void Step(const std::array<T, K>& c, T in0, T in1, std::array<T, K>& y, T& s0, T& s1) {
    // in0 and in1 hold x[j] of the sections about to run, per lane.
#pragma GCC unroll 16
    for (int j = 0; j + 1 < K; j += 2) {
      const T old0 = y[j];
      const T old1 = y[j + 1];
      const T t0 = in0 + c[j] * (s0 - old0);
      const T t1 = in1 + c[j + 1] * (s1 - old1);
      y[j] = t0;
      y[j + 1] = t1;
      in0 = old0;
      in1 = old1;
      s0 = t0;
      s1 = t1;
    }
    if constexpr (K % 2 == 1) {
      const T t = in0 + c[K - 1] * (s0 - y[K - 1]);
      y[K - 1] = t;
      s0 = t;
    }
  }
};
