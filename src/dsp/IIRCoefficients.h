// IIRCoefficients: the digital coefficients of a filter stage, a[0..N-1] (denominator, a[0]
// normalising) and b[0..N-1] (numerator), for inspection of a stage's current response.
#pragma once

#include <array>
#include <cstddef>

template <std::size_t N, class T = double> struct IIRCoefficients {
  std::array<T, N> a{};
  std::array<T, N> b{};
};
