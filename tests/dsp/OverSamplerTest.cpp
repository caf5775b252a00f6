/*
 * Tests OverSampler<double> at every factor. A ratio of 1 must pass the function straight through.
 * Raise then Lower, and Raise2x then Lower2x, must give exactly what Process gives. Further checks
 * cover fixed impulse responses, the first interpolator alone, settling to a constant, and the
 * time order in which the function sees sub-samples. Factor changes must start from zero state.
 * Empty functions and out-of-range factors or channel counts must be handled as shown.
 */
#include "OverSampler.h"

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "PreampShape.h"

namespace {

using OS = OverSampler<double>;

// Ratio is 1 << factor, so these give ratios 1, 2, 4, 8 and 16.
constexpr EFactor ALL_FACTORS[] = {kNoOverSampling, kOverSampling2x, kOverSampling4x,
                                   kOverSampling8x, kOverSampling16x};

double Identity(double x) {
  return x;
}

// A deterministic test signal in [-1, 1) with no structure the filters could hide.
std::vector<double> Noise(int n) {
  // The 32-bit state wraps, and its top 24 bits divided by 2^23, minus one, give values in [−1,
  // 1).
  std::vector<double> v(static_cast<std::size_t>(n));
  unsigned state = 12345u;
  for (double& x : v) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return v;
}

TEST(OverSampler, RatioOneReturnsTheFunctionOfTheInputExactly) {
  OS os(kNoOverSampling, true, 1);
  EXPECT_EQ(os.Ratio(), 1);
  for (const double x : Noise(200)) {
    EXPECT_EQ(os.Process(x, PreampShape), PreampShape(x));
    EXPECT_EQ(os.Process(x, [](double v) { return 3.0 * v + 1.0; }), 3.0 * x + 1.0);
  }
}

TEST(OverSampler, ProcessInHalvesEqualsProcess) {
  // A function with state of its own, so the order of its calls counts too.
  auto withMemory = [](double& memory) {
    // Each oversampler gets its own memory variable. If calls came in a different number or order,
    // the states would drift apart and the equality checks would fail.
    return [&memory](double v) { return memory = PreampShape(v + 0.5 * memory); };
  };
  for (const EFactor factor : ALL_FACTORS) {
    OS whole(factor, true, 1);
    OS halves(factor, true, 1);
    OS twoX(factor, true, 1);
    double wholeMemory = 0.0, halvesMemory = 0.0, twoXMemory = 0.0;
    for (const double x : Noise(500)) {
      const double expected = whole.Process(x, withMemory(wholeMemory));
      // Raise runs the function on the raised sub-samples, and Lower then yields the output, which
      // must equal Process bit for bit.
      halves.Raise(x, withMemory(halvesMemory));
      ASSERT_EQ(halves.Lower(), expected) << "ratio " << whole.Ratio();
      if (factor == kOverSampling2x) {
        // Raise2x hands back both sub-samples, so the caller shapes them itself before Lower2x.
        std::array<double, 2> sub = twoX.Raise2x(x);
        for (double& v : sub) {
          v = withMemory(twoXMemory)(v);
        }
        ASSERT_EQ(twoX.Lower2x(sub), expected);
      }
    }
  }
}

TEST(OverSampler, ImpulseResponsesFromZeroState) {
  const struct {
    EFactor factor;
    std::array<double, 8> expected;
  } cases[] = {
      {kOverSampling2x,
       {0.000113, 0.004869, 0.058427, 0.284564, 0.588967, 0.331326, -0.324239, -0.065613}},
      {kOverSampling16x,
       {0.000000, 0.000010, 0.000690, 0.013610, 0.108029, 0.389567, 0.591736, 0.119550}},
  };
  for (const auto& c : cases) {
    OS os(c.factor, true, 1);
    for (std::size_t n = 0; n < c.expected.size(); ++n) {
      // Starting from zero state, a unit impulse followed by zeros must reproduce the first eight
      // outputs to within 5e-7, matching the six decimals listed.
      EXPECT_NEAR(os.Process(n == 0 ? 1.0 : 0.0, Identity), c.expected[n], 5e-7)
          << "ratio " << os.Ratio() << " output " << n;
    }
  }
}

TEST(OverSampler, FirstInterpolatorTurnsAUnitInputIntoTwoSubSamples) {
  // The 12-coefficient first stage alone must give these two exact sub-samples for a unit input.
  Upsampler2xFPU<12, double> up(HALF_BAND_COEFS_12);
  double first = 0.0;
  double second = 0.0;
  up.process_sample(first, second, 1.0);
  EXPECT_EQ(first, 0.0037350102544424285);
  EXPECT_EQ(second, 0.030255382075596245);
}

TEST(OverSampler, ConstantInputSettlesToTheSameConstantAtEveryRatio) {
  for (const EFactor factor : ALL_FACTORS) {
    OS os(factor, false, 1);
    double y = 0.0;
    for (int n = 0; n < 5000; ++n) {
      // After 5000 samples of 0.7 through the identity function, the output must be within 1e-12
      // of 0.7, so raising then lowering has unit gain at DC.
      y = os.Process(0.7, Identity);
    }
    EXPECT_NEAR(y, 0.7, 1e-12) << "ratio " << os.Ratio();
  }
}

TEST(OverSampler, AtRatio16TheFunctionSeesTheSixteenSubSamplesInTimeOrder) {
  OS os(kOverSampling16x, false, 1);
  // The same interpolator cascade built by hand: sub-sample k of a level becomes 2k and 2k + 1.
  Upsampler2xFPU<12, double> up1(HALF_BAND_COEFS_12);
  Upsampler2xFPU<4, double> up2(HALF_BAND_COEFS_4);
  Upsampler2xFPU<3, double> up3(HALF_BAND_COEFS_3);
  Upsampler2xFPU<2, double> up4(HALF_BAND_COEFS_2);

  for (const double x : Noise(50)) {
    std::array<double, 2> l1{};
    std::array<double, 4> l2{};
    std::array<double, 8> l3{};
    std::array<double, 16> l4{};
    up1.process_sample(l1[0], l1[1], x);
    for (std::size_t k = 0; k < 2; ++k) {
      up2.process_sample(l2[2 * k], l2[2 * k + 1], l1[k]);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      up3.process_sample(l3[2 * k], l3[2 * k + 1], l2[k]);
    }
    for (std::size_t k = 0; k < 8; ++k) {
      up4.process_sample(l4[2 * k], l4[2 * k + 1], l3[k]);
    }

    std::vector<double> seen;
    seen.reserve(32);
    os.Process(x, [&seen](double v) {
      seen.push_back(v);
      return v;
    });
    // Exactly 16 calls per input sample, no more and no fewer.
    ASSERT_EQ(seen.size(), 16u);
    for (std::size_t k = 0; k < 16; ++k) {
      EXPECT_EQ(seen[k], l4[k]) << "sub-sample " << k;
    }
  }
}

TEST(OverSampler, FactorChangeStartsTheNewCascadeFromZeroState) {
  const std::vector<double> noise = Noise(300);
  for (const EFactor factor : ALL_FACTORS) {
    // The 16x state is filled with noise first, so the reset has something to clear, even when the
    // new factor is 16x again.
    OS used(kOverSampling16x, true, 1);
    for (const double x : noise) {
      used.Process(x, PreampShape);
    }
    ASSERT_TRUE(used.SetFactor(factor));
    EXPECT_EQ(used.Factor(), factor);
    EXPECT_EQ(used.Ratio(), 1 << factor);

    OS fresh(factor, true, 1);
    for (const double x : noise) {
      EXPECT_EQ(used.Process(x, Identity), fresh.Process(x, Identity)) << "ratio " << fresh.Ratio();
    }
  }
}

TEST(OverSampler, EmptyFunctionThrowsBeforeTouchingState) {
  const std::vector<double> noise = Noise(100);
  for (const EFactor factor : ALL_FACTORS) {
    OS os(factor, true, 1);
    OS twin(factor, true, 1);
    const std::function<double(double)> empty;
    double (*null)(double) = nullptr;
    for (std::size_t n = 0; n < noise.size(); ++n) {
      // From n = 3, every tenth sample throws and is skipped. The twin never sees those samples,
      // so later equality shows a throwing call leaves the state untouched.
      if (n % 10 == 3) {
        EXPECT_THROW(os.Process(noise[n], empty), std::bad_function_call);
        EXPECT_THROW(os.Process(noise[n], null), std::bad_function_call);
        continue;
      }
      const std::function<double(double)> shape = PreampShape;
      EXPECT_EQ(os.Process(noise[n], shape), twin.Process(noise[n], PreampShape));
    }
  }
}

TEST(OverSampler, OutOfRangeArgumentsAreRefusedOrMadeSafe) {
  OS os(kOverSampling4x, true, 1);
  // Factors 5 and −1 are refused, and the ratio stays 4.
  EXPECT_FALSE(os.SetFactor(static_cast<EFactor>(5)));
  EXPECT_FALSE(os.SetFactor(static_cast<EFactor>(-1)));
  EXPECT_EQ(os.Ratio(), 4);

  // Built with an invalid factor, the sampler falls back to ratio 1.
  OS badFactor(static_cast<EFactor>(7), true, 1);
  EXPECT_EQ(badFactor.Ratio(), 1);

  // No channel still leaves channel 0 for Process.
  OS noChannels(kOverSampling16x, true, 0);
  // A request for zero channels yields one, and its output then matches a one-channel reference.
  EXPECT_EQ(noChannels.Channels(), 1);
  OS reference(kOverSampling16x, true, 1);
  for (const double x : Noise(100)) {
    EXPECT_EQ(noChannels.Process(x, Identity), reference.Process(x, Identity));
  }
}

} // namespace
