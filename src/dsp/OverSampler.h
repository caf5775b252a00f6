// OverSampler: runs a per-sample function at 1, 2, 4, 8 or 16 times the sample rate.
//
// One input sample is raised through a cascade of half-band interpolators (12, 4, 3 and 2
// coefficients, one level per doubling), the function is called once per sub-sample in time
// order, and the results come back down through the matching decimators to one output sample.
// At ratio 1 the function is simply applied to the input.
//
// A value type: each channel owns its eight stages and the work buffer for one sample's
// sub-samples, all allocated by the constructor, so Process, Reset and SetFactor allocate
// nothing. Process always uses channel 0. Not thread-safe on its own; the owner serialises calls.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Downsampler2xFPU.h"
#include "Upsampler2xFPU.h"

// Oversampling factor; the ratio is 2 to the power of the factor. The fixed underlying type
// makes any int a valid (if refused) value, so a bad factor can be checked rather than be UB.
enum EFactor : int {
  kNoOverSampling = 0,
  kOverSampling2x = 1,
  kOverSampling4x = 2,
  kOverSampling8x = 3,
  kOverSampling16x = 4,
};

// Half-band coefficients per cascade level, shared by the interpolator and decimator of a level.
inline constexpr std::array<double, 12> HALF_BAND_COEFS_12 = {
    0.036681502163648017, 0.13654762463195794, 0.27463175937945444, 0.4231386174365671,
    0.5610986978791953,   0.6775400499741618,  0.769741833863227,   0.8398896248496389,
    0.892260818003879,    0.9315419599631839,  0.9620945483780842,  0.9878163707328959};
inline constexpr std::array<double, 4> HALF_BAND_COEFS_4 = {
    0.04189399199765617, 0.168903482439952, 0.39056077292116603, 0.7438957482684793};
inline constexpr std::array<double, 3> HALF_BAND_COEFS_3 = {0.05574868081130205,
                                                            0.24305119574153072, 0.646699131192682};
inline constexpr std::array<double, 2> HALF_BAND_COEFS_2 = {0.10717745346023573,
                                                            0.5309143535450456};

namespace oversampler_detail {
template <typename U> struct IsStdFunction : std::false_type {};
template <typename R, typename... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

// A callable from sample to sample that is not a std::function (those take the checked overload).
template <typename F, typename T>
concept SampleFunction =
    std::is_invocable_r_v<T, F&, T> && !IsStdFunction<std::remove_cvref_t<F>>::value;

// A sample function that also replaces two successive sub-samples at once, f(a, b), with what
// f(a) and then f(b) would give. Oversampled runs use that form: a pure function can then work
// on both sub-samples in one go.
template <typename F, typename T>
concept PairwiseSampleFunction = SampleFunction<F, T> && std::is_invocable_v<F&, T&, T&>;
} // namespace oversampler_detail

template <typename T> class OverSampler {
public:
  static constexpr int LEVELS = 4;
  static constexpr int DEFAULT_BLOCK_SIZE = 1024;

  // channels below 1 count as 1 (Process needs channel 0). A factor outside EFactor leaves the
  // oversampler at ratio 1.
  OverSampler(EFactor factor, bool blockMode, int channels)
      : mBlockMode(blockMode), mChannels(static_cast<std::size_t>(std::max(channels, 1))) {
    if (IsValidFactor(factor) && factor != mFactor) {
      mFactor = factor;
      mRatio = RatioOf(factor);
    }
    Reset(DEFAULT_BLOCK_SIZE);
  }

  static bool IsValidFactor(int factor) {
    return factor >= kNoOverSampling && factor <= kOverSampling16x;
  }

  // Stores the factor and restarts every stage from silence (Reset with the default block size).
  // Returns false and changes nothing for a factor outside EFactor. Allocates nothing, so it may
  // be called on the render path.
  bool SetFactor(EFactor factor) {
    if (!IsValidFactor(factor)) {
      return false;
    }
    mFactor = factor;
    mRatio = RatioOf(factor);
    Reset(DEFAULT_BLOCK_SIZE);
    return true;
  }

  // Zeroes the state of every stage of every channel. Process handles one sample at a time, so
  // each channel's work buffer holds one sample's sub-samples whatever the block size and block
  // mode; the block size is kept for reference only. Allocates nothing.
  void Reset(int blockSize) {
    mBlockSize = mBlockMode ? std::max(blockSize, 1) : 1;
    for (Channel& channel : mChannels) {
      channel.Clear();
    }
  }

  // One sample through the cascade with f applied to every sub-sample. f is any callable taking
  // and returning a sample; it is called in place (no copy, no allocation), ratio times per call,
  // or ratio / 2 times in its two-sub-sample form where it has one (PairwiseSampleFunction).
  template <oversampler_detail::SampleFunction<T> F> T Process(T x, F&& f) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<F>>) {
      if (f == nullptr) {
        throw std::bad_function_call();
      }
    }
    return AtDepth([&](auto depth) {
      if constexpr (depth == 0) {
        return static_cast<T>(std::invoke(f, x));
      } else {
        return Cascade<depth>(x, f);
      }
    });
  }

  // Process in two halves, for a caller that overlaps consecutive samples: Raise(x, f) runs
  // the interpolators and f, Lower() the decimators on what the last Raise left, and
  // Lower() after Raise(x, f) gives what Process(x, f) gives. Another Raise may come only
  // after that Lower. At ratio 1, Raise keeps f(x) for Lower.
  template <oversampler_detail::SampleFunction<T> F> void Raise(T x, F&& f) {
    AtDepth([&](auto depth) {
      if constexpr (depth == 0) {
        mChannels[0].Down(0)[0] = static_cast<T>(std::invoke(f, x));
      } else {
        RaiseLevels<depth>(x, f);
      }
    });
  }
  T Lower() {
    return AtDepth([&](auto depth) {
      if constexpr (depth == 0) {
        return mChannels[0].Down(0)[0];
      } else {
        return LowerLevels<depth>();
      }
    });
  }

  // Type-erased form. An empty function is a programming error: it raises
  // std::bad_function_call before any filter state is touched.
  T Process(T x, const std::function<T(T)>& f) {
    if (!f) {
      throw std::bad_function_call();
    }
    return Process(x, [&f](T v) { return f(v); });
  }

  // Process at ratio 2 in two halves, for a caller that runs other work in between:
  // Lower2x(f(a), f(b)) with {a, b} = Raise2x(x) gives what Process(x, f) gives. Each half steps
  // only its own half-band stage. Only for an oversampler whose ratio is 2.
  std::array<T, 2> Raise2x(T x) {
    std::array<T, 2> sub;
    mChannels[0].up1.process_sample(sub[0], sub[1], x);
    return sub;
  }
  T Lower2x(const std::array<T, 2>& sub) {
    return mChannels[0].down1.process_sample(sub[0], sub[1]);
  }

  EFactor Factor() const { return mFactor; }
  int Ratio() const { return mRatio; }
  int Channels() const { return static_cast<int>(mChannels.size()); }
  int BlockSize() const { return mBlockSize; }

private:
  // One channel's stages and the work buffer for one input sample's sub-samples: up 2, 4, 8 and
  // 16, then down the same, 60 in all. Keeping the buffer in the same small object as the filter
  // state (under 4 KiB together) means no buffer address can share its low twelve bits with a
  // state address, which would make the processor stall on false store-to-load conflicts.
  //
  // Aligned to a cache line: code built for wide vectors loads a four-lane sample with
  // instructions that need it aligned to its full size, even where the baseline build gives the
  // type only 16-byte alignment. Every member is made of whole samples, so each sample in the
  // object is then aligned too.
  struct alignas(64) Channel {
    static constexpr std::array<std::size_t, LEVELS> UP_OFFSET = {0, 2, 6, 14};
    static constexpr std::array<std::size_t, LEVELS> DOWN_OFFSET = {30, 32, 36, 44};

    Upsampler2xFPU<12, T> up1{HALF_BAND_COEFS_12};
    Upsampler2xFPU<4, T> up2{HALF_BAND_COEFS_4};
    Upsampler2xFPU<3, T> up3{HALF_BAND_COEFS_3};
    Upsampler2xFPU<2, T> up4{HALF_BAND_COEFS_2};
    Downsampler2xFPU<12, T> down1{HALF_BAND_COEFS_12};
    Downsampler2xFPU<4, T> down2{HALF_BAND_COEFS_4};
    Downsampler2xFPU<3, T> down3{HALF_BAND_COEFS_3};
    Downsampler2xFPU<2, T> down4{HALF_BAND_COEFS_2};
    std::array<T, 60> work{};

    T* Up(int level) { return work.data() + UP_OFFSET[static_cast<std::size_t>(level)]; }
    T* Down(int level) { return work.data() + DOWN_OFFSET[static_cast<std::size_t>(level)]; }

    void Clear() {
      up1.clear_buffers();
      up2.clear_buffers();
      up3.clear_buffers();
      up4.clear_buffers();
      down1.clear_buffers();
      down2.clear_buffers();
      down3.clear_buffers();
      down4.clear_buffers();
    }
  };

  static int RatioOf(EFactor factor) { return 1 << static_cast<int>(factor); }

  // g called with the number of doubling levels of the current ratio (0 to 4) as a
  // compile-time constant.
  template <typename G> decltype(auto) AtDepth(G&& g) {
    switch (mRatio) {
    case 2:
      return g(std::integral_constant<int, 1>{});
    case 4:
      return g(std::integral_constant<int, 2>{});
    case 8:
      return g(std::integral_constant<int, 3>{});
    case 16:
      return g(std::integral_constant<int, 4>{});
    default:
      return g(std::integral_constant<int, 0>{});
    }
  }

  // Up through DEPTH levels, f on each of the 2^DEPTH sub-samples in time order, back down.
  // At every level sub-sample k becomes sub-samples 2k and 2k + 1, and back down each pair
  // (2k, 2k + 1) becomes sub-sample k.
  template <int DEPTH, typename F> T Cascade(T x, F& f) {
    RaiseLevels<DEPTH>(x, f);
    return LowerLevels<DEPTH>();
  }

  // Up through DEPTH levels and f on each of the 2^DEPTH sub-samples in time order; the results
  // wait in the channel's work buffer for LowerLevels.
  template <int DEPTH, typename F> void RaiseLevels(T x, F& f) {
    static_assert(DEPTH >= 1 && DEPTH <= LEVELS);
    // Kept within a page per two doubles of lane width, so no two of its buffers sit a whole
    // page apart (which would make their loads and stores alias).
    static_assert(sizeof(Channel) <= 4096 * (sizeof(T) + 15) / 16,
                  "a channel's state and buffer must fit in 4 KiB per two lanes");
    Channel& ch = mChannels[0];
    T* const up0 = ch.Up(0);
    T* const up1 = ch.Up(1);
    T* const up2 = ch.Up(2);
    T* const up3 = ch.Up(3);

    ch.up1.process_sample(up0[0], up0[1], x);
    if constexpr (DEPTH >= 2) {
      for (std::size_t k = 0; k < 2; ++k) {
        ch.up2.process_sample(up1[2 * k], up1[2 * k + 1], up0[k]);
      }
    }
    if constexpr (DEPTH >= 3) {
      for (std::size_t k = 0; k < 4; ++k) {
        ch.up3.process_sample(up2[2 * k], up2[2 * k + 1], up1[k]);
      }
    }
    if constexpr (DEPTH >= 4) {
      for (std::size_t k = 0; k < 8; ++k) {
        ch.up4.process_sample(up3[2 * k], up3[2 * k + 1], up2[k]);
      }
    }

    T* const top = ch.Up(DEPTH - 1);
    T* const shaped = ch.Down(DEPTH - 1);
    if constexpr (oversampler_detail::PairwiseSampleFunction<F, T>) {
      for (std::size_t k = 0; k < (std::size_t{1} << DEPTH); k += 2) {
        shaped[k] = top[k];
        shaped[k + 1] = top[k + 1];
        f(shaped[k], shaped[k + 1]);
      }
    } else {
      for (std::size_t k = 0; k < (std::size_t{1} << DEPTH); ++k) {
        shaped[k] = static_cast<T>(std::invoke(f, top[k]));
      }
    }
  }

  // The sub-samples RaiseLevels left, down through DEPTH levels to one sample.
  template <int DEPTH> T LowerLevels() {
    Channel& ch = mChannels[0];
    T* const down0 = ch.Down(0);
    T* const down1 = ch.Down(1);
    T* const down2 = ch.Down(2);
    T* const down3 = ch.Down(3);
    if constexpr (DEPTH >= 4) {
      for (std::size_t k = 0; k < 8; ++k) {
        down2[k] = ch.down4.process_sample(down3[2 * k], down3[2 * k + 1]);
      }
    }
    if constexpr (DEPTH >= 3) {
      for (std::size_t k = 0; k < 4; ++k) {
        down1[k] = ch.down3.process_sample(down2[2 * k], down2[2 * k + 1]);
      }
    }
    if constexpr (DEPTH >= 2) {
      for (std::size_t k = 0; k < 2; ++k) {
        down0[k] = ch.down2.process_sample(down1[2 * k], down1[2 * k + 1]);
      }
    }
    return ch.down1.process_sample(down0[0], down0[1]);
  }

  EFactor mFactor = kNoOverSampling;
  int mRatio = 1;
  bool mBlockMode = false;
  int mBlockSize = 1;
  std::vector<Channel> mChannels;
};
