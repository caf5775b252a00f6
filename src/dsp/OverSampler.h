// OverSampler: runs a per-sample function at 1, 2, 4, 8 or 16 times the sample rate.
//
// One input sample is raised through a cascade of half-band interpolators (12, 4, 3 and 2
// coefficients, one level per doubling), the function is called once per sub-sample in time
// order, and the results come back down through the matching decimators to one output sample.
// At ratio 1 the function is simply applied to the input.
//
// A value type: each channel owns its eight stages, and the work buffers are sized by Reset, so
// Process allocates nothing. Process always uses channel 0. Not thread-safe on its own; the owner
// serialises calls.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Downsampler2xFPU.h"
#include "Upsampler2xFPU.h"

// Oversampling factor; the ratio is 2 to the power of the factor.
enum EFactor {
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
} // namespace oversampler_detail

template <typename T> class OverSampler {
public:
  static constexpr int LEVELS = 4;
  static constexpr int DEFAULT_BLOCK_SIZE = 1024;
  static constexpr int MAX_BLOCK_SIZE = 65536;

  // channels below 1 count as 1 (Process needs channel 0). A factor outside EFactor leaves the
  // oversampler at ratio 1. Throws std::bad_alloc when the buffers cannot be allocated.
  OverSampler(EFactor factor, bool blockMode, int channels)
      : mBlockMode(blockMode), mChannelStages(static_cast<std::size_t>(std::max(channels, 1))) {
    if (IsValidFactor(factor) && factor != mFactor) {
      mFactor = factor;
      mRatio = RatioOf(factor);
    }
    if (!Reset(DEFAULT_BLOCK_SIZE)) {
      throw std::bad_alloc();
    }
  }

  static bool IsValidFactor(int factor) {
    return factor >= kNoOverSampling && factor <= kOverSampling16x;
  }

  // Stores the factor and restarts every stage from silence (Reset with the default block size).
  // Returns false and changes nothing for a factor outside EFactor. After construction this
  // allocates nothing, so it may be called on the render path.
  bool SetFactor(EFactor factor) {
    if (!IsValidFactor(factor)) {
      return false;
    }
    mFactor = factor;
    mRatio = RatioOf(factor);
    return Reset(DEFAULT_BLOCK_SIZE);
  }

  // Sizes the work buffers for blockSize samples per channel in block mode (one otherwise),
  // zeroes every stage's state and places each channel's region. blockSize is clamped to
  // [1, MAX_BLOCK_SIZE]: Process needs room for one sample and never uses more. Allocates only
  // when the buffers must grow beyond anything held before. Returns false, and changes nothing,
  // when the buffers cannot be allocated.
  bool Reset(int blockSize) {
    const std::size_t block =
        mBlockMode ? static_cast<std::size_t>(std::clamp(blockSize, 1, MAX_BLOCK_SIZE)) : 1;
    const std::size_t channels = mChannelStages.size();
    // Up and down, each level holds 2, 4, 8 and 16 sub-samples per sample: 60 in all.
    constexpr std::size_t PER_SAMPLE = std::size_t{2} * (2 + 4 + 8 + 16);
    if (block > mWork.max_size() / PER_SAMPLE / channels) {
      return false;
    }
    const std::size_t size = PER_SAMPLE * block * channels;
    if (size > mWork.capacity()) {
      try {
        std::vector<T> grown(size);
        mWork.swap(grown);
      } catch (const std::bad_alloc&) {
        return false;
      }
    } else {
      mWork.resize(size); // within capacity: no allocation
    }

    std::size_t offset = 0;
    for (int level = 0; level < LEVELS; ++level) {
      mUpStart[level] = offset;
      offset += SubSamples(level) * block * channels;
    }
    for (int level = 0; level < LEVELS; ++level) {
      mDownStart[level] = offset;
      offset += SubSamples(level) * block * channels;
    }
    mBlock = block;

    for (ChannelStages& stages : mChannelStages) {
      stages.Clear();
    }
    return true;
  }

  // One sample through the cascade with f applied to every sub-sample. f is any callable taking
  // and returning a sample; it is called in place (no copy, no allocation), ratio times per call.
  template <typename F>
  requires(std::is_invocable_r_v<T, F&, T> &&
           !oversampler_detail::IsStdFunction<std::remove_cvref_t<F>>::value) T
      Process(T x, F&& f) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<F>>) {
      if (f == nullptr) {
        throw std::bad_function_call();
      }
    }
    switch (mRatio) {
    case 2:
      return Cascade<1>(x, f);
    case 4:
      return Cascade<2>(x, f);
    case 8:
      return Cascade<3>(x, f);
    case 16:
      return Cascade<4>(x, f);
    default:
      return static_cast<T>(std::invoke(f, x));
    }
  }

  // Type-erased form. An empty function is a programming error: it raises
  // std::bad_function_call before any filter state is touched.
  T Process(T x, const std::function<T(T)>& f) {
    if (!f) {
      throw std::bad_function_call();
    }
    return Process(x, [&f](T v) { return f(v); });
  }

  EFactor Factor() const { return mFactor; }
  int Ratio() const { return mRatio; }
  int Channels() const { return static_cast<int>(mChannelStages.size()); }

private:
  struct ChannelStages {
    Upsampler2xFPU<12, T> up1{HALF_BAND_COEFS_12};
    Upsampler2xFPU<4, T> up2{HALF_BAND_COEFS_4};
    Upsampler2xFPU<3, T> up3{HALF_BAND_COEFS_3};
    Upsampler2xFPU<2, T> up4{HALF_BAND_COEFS_2};
    Downsampler2xFPU<12, T> down1{HALF_BAND_COEFS_12};
    Downsampler2xFPU<4, T> down2{HALF_BAND_COEFS_4};
    Downsampler2xFPU<3, T> down3{HALF_BAND_COEFS_3};
    Downsampler2xFPU<2, T> down4{HALF_BAND_COEFS_2};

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

  // Sub-samples per input sample at a cascade level (level 0 is the first doubling).
  static constexpr std::size_t SubSamples(int level) { return std::size_t{2} << level; }

  T* UpBuffer(int level, std::size_t channel) {
    return mWork.data() + mUpStart[level] + channel * SubSamples(level) * mBlock;
  }
  T* DownBuffer(int level, std::size_t channel) {
    return mWork.data() + mDownStart[level] + channel * SubSamples(level) * mBlock;
  }

  // Up through DEPTH levels, f on each of the 2^DEPTH sub-samples in time order, back down.
  // At every level sub-sample k becomes sub-samples 2k and 2k + 1, and back down each pair
  // (2k, 2k + 1) becomes sub-sample k.
  template <int DEPTH, typename F> T Cascade(T x, F& f) {
    static_assert(DEPTH >= 1 && DEPTH <= LEVELS);
    ChannelStages& st = mChannelStages[0];
    T* up0 = UpBuffer(0, 0);
    T* up1 = UpBuffer(1, 0);
    T* up2 = UpBuffer(2, 0);
    T* up3 = UpBuffer(3, 0);
    T* down0 = DownBuffer(0, 0);
    T* down1 = DownBuffer(1, 0);
    T* down2 = DownBuffer(2, 0);
    T* down3 = DownBuffer(3, 0);

    st.up1.process_sample(up0[0], up0[1], x);
    if constexpr (DEPTH >= 2) {
      for (std::size_t k = 0; k < 2; ++k) {
        st.up2.process_sample(up1[2 * k], up1[2 * k + 1], up0[k]);
      }
    }
    if constexpr (DEPTH >= 3) {
      for (std::size_t k = 0; k < 4; ++k) {
        st.up3.process_sample(up2[2 * k], up2[2 * k + 1], up1[k]);
      }
    }
    if constexpr (DEPTH >= 4) {
      for (std::size_t k = 0; k < 8; ++k) {
        st.up4.process_sample(up3[2 * k], up3[2 * k + 1], up2[k]);
      }
    }

    T* const top = UpBuffer(DEPTH - 1, 0);
    T* const shaped = DownBuffer(DEPTH - 1, 0);
    for (std::size_t k = 0; k < (std::size_t{1} << DEPTH); ++k) {
      shaped[k] = static_cast<T>(std::invoke(f, top[k]));
    }

    if constexpr (DEPTH >= 4) {
      for (std::size_t k = 0; k < 8; ++k) {
        down2[k] = st.down4.process_sample(down3[2 * k], down3[2 * k + 1]);
      }
    }
    if constexpr (DEPTH >= 3) {
      for (std::size_t k = 0; k < 4; ++k) {
        down1[k] = st.down3.process_sample(down2[2 * k], down2[2 * k + 1]);
      }
    }
    if constexpr (DEPTH >= 2) {
      for (std::size_t k = 0; k < 2; ++k) {
        down0[k] = st.down2.process_sample(down1[2 * k], down1[2 * k + 1]);
      }
    }
    return st.down1.process_sample(down0[0], down0[1]);
  }

  EFactor mFactor = kNoOverSampling;
  int mRatio = 1;
  bool mBlockMode = false;
  std::vector<ChannelStages> mChannelStages;
  // One allocation holds the eight level buffers (up 2, 4, 8, 16, then down 2, 4, 8, 16
  // sub-samples per sample), each with one region of SubSamples(level) * mBlock per channel.
  std::vector<T> mWork;
  std::array<std::size_t, LEVELS> mUpStart{};
  std::array<std::size_t, LEVELS> mDownStart{};
  std::size_t mBlock = 1;
};
