// FastMath: the arithmetic the fast chain is written in, one policy per instruction set.
//
// The fast chain is a template over one of these policies and is compiled into functions that
// carry the matching target attribute (the chain's builds, ChainBuild.h). A policy says whether
// its processor has 256-bit vectors and fused multiply-add, and supplies MulAdd: a * b + c,
// rounded once where fused multiply-add exists and twice (as written) where it does not. Every
// lane of a vector rounds exactly as the scalar operation would, so a value gets the same bits
// whichever width of vector computes it; what differs between builds is fusion only.
//
// The target-specific members are inlined into the chain's build functions, never called from
// code built for another target.
#pragma once

#include "Lanes.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The bits of a two- or four-lane value, and where two values differ.
template <class V> using LaneBits = typename lanes_detail::BitsOf<sizeof(V)>::type;
template <class V> inline LaneBits<V> BitDifference(V a, V b) {
  return reinterpret_cast<LaneBits<V>>(a) ^ reinterpret_cast<LaneBits<V>>(b);
}

// The x86-64 baseline: two-lane vectors, no fusion.
struct FastIsaBaseline {
  // The widest vector of doubles the build computes in one instruction.
  using Widest = Lanes2;
  static constexpr bool kWideVectors = false;
  // 32 vector registers rather than 16.
  static constexpr bool kManyRegisters = false;
  static constexpr bool kFusedMultiplyAdd = false;
  template <class V> static V MulAdd(V a, V b, V c) { return a * b + c; }
  // Lane k of the result is table[index[k]] (I holds one int per lane).
  template <class V, class I> static V Gather(const double* table, I index) {
    V v;
    for (int k = 0; k < LaneCount<V>(); ++k) {
      v[k] = table[index[k]];
    }
    return v;
  }
  // Whether no bit is set.
  template <class B> static bool IsZero(B bits) {
    long long any = 0;
    for (int i = 0; i < static_cast<int>(sizeof(B) / sizeof(long long)); ++i) {
      any |= bits[i];
    }
    return any == 0;
  }
};

#if defined(__x86_64__)
#define CORVEL_FAST_AVX2_TARGET "avx2,fma"
#define CORVEL_FAST_AVX512_TARGET "avx2,fma,avx512f,avx512vl,avx512dq"

// 256-bit vectors and fused multiply-add.
struct FastIsaAvx2 {
  using Widest = Lanes4;
  static constexpr bool kWideVectors = true;
  static constexpr bool kManyRegisters = false;
  static constexpr bool kFusedMultiplyAdd = true;
  template <class V, class I> static V Gather(const double* table, I index);
  __attribute__((target(CORVEL_FAST_AVX2_TARGET))) static bool IsZero(LaneBits<Lanes2> bits) {
    const __m128i b = reinterpret_cast<__m128i>(bits);
    return _mm_testz_si128(b, b) != 0;
  }
  __attribute__((target(CORVEL_FAST_AVX2_TARGET))) static bool IsZero(LaneBits<Lanes4> bits) {
    const __m256i b = reinterpret_cast<__m256i>(bits);
    return _mm256_testz_si256(b, b) != 0;
  }
  __attribute__((target(CORVEL_FAST_AVX2_TARGET))) static double MulAdd(double a, double b,
                                                                        double c) {
    return __builtin_fma(a, b, c);
  }
  __attribute__((target(CORVEL_FAST_AVX2_TARGET))) static Lanes2 MulAdd(Lanes2 a, Lanes2 b,
                                                                        Lanes2 c) {
    return reinterpret_cast<Lanes2>(_mm_fmadd_pd(
        reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b), reinterpret_cast<__m128d>(c)));
  }
  __attribute__((target(CORVEL_FAST_AVX2_TARGET))) static Lanes4 MulAdd(Lanes4 a, Lanes4 b,
                                                                        Lanes4 c) {
    return reinterpret_cast<Lanes4>(_mm256_fmadd_pd(
        reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b), reinterpret_cast<__m256d>(c)));
  }
};

// The AVX2 policy with AVX-512's 32 vector registers: the same operations on the same widths,
// so the same results as the AVX2 build wherever the same code runs.
struct FastIsaAvx512 {
  // 512-bit arithmetic would slow the rest of the chain down more than it saves: the register
  // file is what this build adds.
  using Widest = Lanes4;
  static constexpr bool kWideVectors = true;
  static constexpr bool kManyRegisters = true;
  static constexpr bool kFusedMultiplyAdd = true;
  template <class V, class I> static V Gather(const double* table, I index);
  __attribute__((target(CORVEL_FAST_AVX512_TARGET))) static bool IsZero(LaneBits<Lanes2> bits) {
    const __m128i b = reinterpret_cast<__m128i>(bits);
    return _mm_testz_si128(b, b) != 0;
  }
  __attribute__((target(CORVEL_FAST_AVX512_TARGET))) static bool IsZero(LaneBits<Lanes4> bits) {
    const __m256i b = reinterpret_cast<__m256i>(bits);
    return _mm256_testz_si256(b, b) != 0;
  }
  __attribute__((target(CORVEL_FAST_AVX512_TARGET))) static double MulAdd(double a, double b,
                                                                          double c) {
    return __builtin_fma(a, b, c);
  }
  __attribute__((target(CORVEL_FAST_AVX512_TARGET))) static Lanes2 MulAdd(Lanes2 a, Lanes2 b,
                                                                          Lanes2 c) {
    return reinterpret_cast<Lanes2>(_mm_fmadd_pd(
        reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b), reinterpret_cast<__m128d>(c)));
  }
  __attribute__((target(CORVEL_FAST_AVX512_TARGET))) static Lanes4 MulAdd(Lanes4 a, Lanes4 b,
                                                                          Lanes4 c) {
    return reinterpret_cast<Lanes4>(_mm256_fmadd_pd(
        reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b), reinterpret_cast<__m256d>(c)));
  }
};

// The gathers, one instruction for all lanes (the masked forms, whose lanes all load, start
// from a defined value).
using GatherIndices2 = int __attribute__((vector_size(8)));
using GatherIndices4 = int __attribute__((vector_size(16)));

template <>
__attribute__((target(CORVEL_FAST_AVX2_TARGET))) inline Lanes2
FastIsaAvx2::Gather<Lanes2, GatherIndices2>(const double* table, GatherIndices2 index) {
  __m128i i;
  std::memcpy(&i, &index, sizeof(index));
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  return reinterpret_cast<Lanes2>(_mm_mask_i32gather_pd(_mm_setzero_pd(), table, i, all, 8));
}
template <>
__attribute__((target(CORVEL_FAST_AVX2_TARGET))) inline Lanes4
FastIsaAvx2::Gather<Lanes4, GatherIndices4>(const double* table, GatherIndices4 index) {
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return reinterpret_cast<Lanes4>(_mm256_mask_i32gather_pd(
      _mm256_setzero_pd(), table, reinterpret_cast<__m128i>(index), all, 8));
}
template <>
__attribute__((target(CORVEL_FAST_AVX512_TARGET))) inline Lanes2
FastIsaAvx512::Gather<Lanes2, GatherIndices2>(const double* table, GatherIndices2 index) {
  __m128i i;
  std::memcpy(&i, &index, sizeof(index));
  const __m128d all = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  return reinterpret_cast<Lanes2>(_mm_mask_i32gather_pd(_mm_setzero_pd(), table, i, all, 8));
}
template <>
__attribute__((target(CORVEL_FAST_AVX512_TARGET))) inline Lanes4
FastIsaAvx512::Gather<Lanes4, GatherIndices4>(const double* table, GatherIndices4 index) {
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return reinterpret_cast<Lanes4>(_mm256_mask_i32gather_pd(
      _mm256_setzero_pd(), table, reinterpret_cast<__m128i>(index), all, 8));
}
#endif
