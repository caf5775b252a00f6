// FastHalfBand: one level of the half-band oversampling cascade, for the fast chain, on
// two-channel samples (Lanes2: left and right).
//
// In terms of Upsampler2xFPU / Downsampler2xFPU (StageProcFPU.h), which run each polyphase lane
// through its own chain of first-order allpass sections:
//   - both polyphase lanes of a sample travel in one four-lane value (lanes 0-1 and 2-3), so a
//     pair of sections is one vector operation; with an odd count the last section acts on one
//     half and the other half passes unchanged, as in the plain stage;
//   - a section computes x + c (s - y) as the plain stage does, with the multiply and the add
//     fused where the build has fused multiply-add;
//   - the decimator takes its pair in time order with the lanes' coefficients swapped, which is
//     the plain stage's "later sample into lane 0", and returns the sum of its two lanes, twice
//     the plain stage's result: the halving is left to the caller, who can fold it into a later
//     scale (a factor of two changes no bit of what follows).
// State per stage: each section's last output and the first two sections' last inputs, as in
// the plain stage.
#pragma once

#include <array>

#include "FastMath.h"
#include "OverSampler.h"

template <int K> inline constexpr const std::array<double, K>& HalfBandCoefficients() {
  if constexpr (K == 12) {
    return HALF_BAND_COEFS_12;
  } else if constexpr (K == 4) {
    return HALF_BAND_COEFS_4;
  } else if constexpr (K == 3) {
    return HALF_BAND_COEFS_3;
  } else {
    static_assert(K == 2, "the cascade's levels have 12, 4, 3 or 2 coefficients");
    return HALF_BAND_COEFS_2;
  }
}

// The polyphase lane a half of a four-lane value carries.
enum class HalfBandLanes {
  kEvenLow, // interpolator: the even-numbered sections' lane in lanes 0-1
  kOddLow,  // decimator: the odd-numbered sections' lane in lanes 0-1
};

template <int K, HalfBandLanes ORDER> class FastHalfBandStage {
  static constexpr int kPairs = (K + 1) / 2;

public:
  FastHalfBandStage() {
    const std::array<double, K>& c = HalfBandCoefficients<K>();
    for (int k = 0; k < kPairs; ++k) {
      const double even = c[2 * k];
      // The lone last section of an odd count leaves its other half unchanged (see Step).
      const double odd = 2 * k + 1 < K ? c[2 * k + 1] : 0.0;
      const double low = ORDER == HalfBandLanes::kEvenLow ? even : odd;
      const double high = ORDER == HalfBandLanes::kEvenLow ? odd : even;
      mCoef[k] = Lanes4{low, low, high, high};
    }
  }

  // Each section's last output and the first two sections' last inputs, apart from the stage,
  // so a caller may hold them in its own variables through a stretch of frames.
  struct History {
    Lanes4 in;                      // the first two sections' last inputs
    std::array<Lanes4, kPairs> out; // pair k: sections 2k and 2k + 1, one per half
  };
  History history{};

  // Both polyphase lanes through the sections: s holds each lane's input and returns its
  // output.
  template <class Isa> Lanes4 Step(History& h, Lanes4 s) const {
    Lanes4 in = h.in;
    h.in = s;
    for (int k = 0; k < kPairs; ++k) {
      const Lanes4 old = h.out[k];
      Lanes4 t = Isa::MulAdd(mCoef[k], s - old, in);
      h.out[k] = t;
      in = old;
      if (K % 2 == 1 && k == kPairs - 1) {
        // Only the even-numbered sections' lane has a section here.
        t = ORDER == HalfBandLanes::kEvenLow ? __builtin_shufflevector(t, s, 0, 1, 6, 7)
                                             : __builtin_shufflevector(s, t, 0, 1, 6, 7);
      }
      s = t;
    }
    return s;
  }

  // Interpolator: the sub-samples {earlier, later} of v at twice the rate.
  template <class Isa> Lanes4 Up(History& h, Lanes2 v) const {
    return Step<Isa>(h, JoinPair(v, v));
  }

  // Decimator: twice the sample at half the rate for the sub-samples {earlier, later}.
  template <class Isa> Lanes2 DownTwice(History& h, Lanes4 pair) const {
    const Lanes4 s = Step<Isa>(h, pair);
    return FirstOfPair<Lanes2>(s) + SecondOfPair<Lanes2>(s);
  }

private:
  std::array<Lanes4, kPairs> mCoef{};
};

template <int K> using FastInterpolator = FastHalfBandStage<K, HalfBandLanes::kEvenLow>;
template <int K> using FastDecimator = FastHalfBandStage<K, HalfBandLanes::kOddLow>;
