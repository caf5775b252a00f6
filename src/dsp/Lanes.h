// Lanes: two doubles processed side by side in one vector register.
//
// The left and right channels (or the A and B lanes) of a stereo chain run
// the same arithmetic. Element-wise vector addition, subtraction,
// multiplication and division round exactly as the scalar operations do, so a
// stage written once over a sample type T computes in each lane of a Lanes2
// exactly what it computes on a double.
#pragma once

#include <cstring>

using Lanes2 = double __attribute__((vector_size(16)));
// Four lanes: one register where the processor has 256-bit vectors, two
// otherwise (the compiler splits the operations; the results are the same).
using Lanes4 = double __attribute__((vector_size(32)));

// A value with every lane set to v (a double stays itself). Each lane is
// assigned, so -0.0 and NaN payloads arrive unchanged.
template <class T> inline T Splat(double v) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return v;
  } else {
    T lanes{};
    for (int i = 0; i < static_cast<int>(sizeof(T) / sizeof(double)); ++i) {
      lanes[i] = v;
    }
    return lanes;
  }
}

inline Lanes2 MakeLanes(double lane0, double lane1) {
  return Lanes2{lane0, lane1};
}

namespace lanes_detail {
template <int BYTES> struct BitsOf;
template <> struct BitsOf<16> { using type = long long __attribute__((vector_size(16))); };
template <> struct BitsOf<32> { using type = long long __attribute__((vector_size(32))); };
template <> struct BitsOf<64> { using type = long long __attribute__((vector_size(64))); };
} // namespace lanes_detail

// Bit-for-bit equality: unlike ==, tells 0.0 from -0.0 and a NaN from itself. Compared as whole
// vectors of bits, which takes a handful of instructions on the render path.
template <class T> inline bool SameBits(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(long long) == 0);
  if constexpr (sizeof(T) == sizeof(long long)) {
    long long x, y;
    std::memcpy(&x, &a, sizeof(T));
    std::memcpy(&y, &b, sizeof(T));
    return x == y;
  } else {
    using Bits = typename lanes_detail::BitsOf<sizeof(T)>::type;
    Bits x, y;
    std::memcpy(&x, &a, sizeof(T));
    std::memcpy(&y, &b, sizeof(T));
    const Bits differ = x ^ y;
    long long any = 0;
    for (int i = 0; i < static_cast<int>(sizeof(T) / sizeof(long long)); ++i) {
      any |= differ[i];
    }
    return any == 0;
  }
}

template <class T> constexpr int LaneCount() {
  return static_cast<int>(sizeof(T) / sizeof(double));
}

// Lane i of a value (a double has one lane).
template <class T> inline double& Lane(T& v, int i) {
  if constexpr (sizeof(T) == sizeof(double)) {
    (void)i;
    return v;
  } else {
    return reinterpret_cast<double*>(&v)[i];
  }
}

// Two values of T side by side in one vector twice as wide, the first in the
// low lanes.
template <class T> struct PairType;
template <> struct PairType<double> { using type = Lanes2; };
template <> struct PairType<Lanes2> { using type = Lanes4; };
template <class T> using PairOf = typename PairType<T>::type;

template <class T> inline PairOf<T> JoinPair(T first, T second) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return Lanes2{first, second};
  } else {
    return __builtin_shufflevector(first, second, 0, 1, 2, 3);
  }
}

template <class T> inline T FirstOfPair(PairOf<T> p) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return p[0];
  } else {
    return __builtin_shufflevector(p, p, 0, 1);
  }
}

template <class T> inline T SecondOfPair(PairOf<T> p) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return p[1];
  } else {
    return __builtin_shufflevector(p, p, 2, 3);
  }
}
