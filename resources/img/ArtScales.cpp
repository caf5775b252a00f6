/*
 * Builds the printed scales for the knobs from filter coefficients, evaluated at a 48 kHz rate.
 * Gain labels come from ratios of the circuit prototype's end coefficients. Frequency labels are
 * found by bisecting each step's digital response for a half-lift or -3 dB point. ArtScaleFor is
 * the entry point: it loops over the steps, picks major ones, and formats each value with
 * ArtFormatDb or ArtFormatHz.
 */
#include "ArtScales.h"

#include "BAX.h"
#include "BAX_HC.h"
#include "BAX_LC.h"
#include "CorvelMapping.h"

#include <cmath>
#include <complex>
#include <cstdio>

namespace {

constexpr double kRate = 48000.0;
// The cut filters' frequency scale is the base rate over this (the low pass
// runs at twice the rate with the same scale); the shelves hold the other pot
// at the neutral value.
constexpr double kCutScaleDivisor = 25.0;
constexpr double kNeutralPot = 0.095;
// The reference step: shelf gains are reported against this pot value, so it always labels 0 dB.
constexpr int kCentreStep = 10;
constexpr double kPi = 3.14159265358979323846;

// Needs a positive gain; a zero gain gives negative infinity.
double Db(double gain) {
  return 20.0 * std::log10(gain);
}

// Magnitude of a digital filter's response at f for a rate fs.
template <std::size_t N> double Magnitude(const IIRCoefficients<N>& c, double f, double fs) {
  // z1 is z^-1 on the unit circle, so the loop sums b[k] and a[k] times z^-k. At f = 0, z1 is 1
  // and the result is the DC gain, sum(b) / sum(a).
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  std::complex<double> num = 0.0;
  std::complex<double> den = 0.0;
  std::complex<double> zk = 1.0;
  for (std::size_t k = 0; k < N; ++k) {
    num += c.b[k] * zk;
    den += c.a[k] * zk;
    zk *= z1;
  }
  return std::abs(num / den);
}

IIRCoefficients<5> Shelf(double scale, double bass, double treble) {
  // The bass pot is inverted before reaching the prototype; ArtShelfGainDb inverts it the same
  // way.
  const BAXPrototype p = BAX::Prototype(1.0 - bass, treble);
  const double t2 = scale * scale;
  return {BAX::Bilinear(p.D, scale, t2, t2 * scale, t2 * t2),
          BAX::Bilinear(p.N, scale, t2, t2 * scale, t2 * t2)};
}

bool IsLowShelf(EArtRole role) {
  return role == EArtRole::kLowGainL || role == EArtRole::kLowGainR || role == EArtRole::kLowFreq;
}

// Finds where rising(f) crosses the target between lo and hi on a log scale.
template <class F> double Crossing(F rising, double target, double lo, double hi) {
  for (int i = 0; i < 200; ++i) {
    const double mid = std::sqrt(lo * hi);
    if (rising(mid) < target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return std::sqrt(lo * hi);
}

// Relative response of a shelf at full lift against the centre step.
double ShelfLiftDb(bool low, double scale, double f) {
  const double lift = CORVEL_POT_VALUES.back();
  const double centre = CORVEL_POT_VALUES[kCentreStep];
  const auto boosted = low ? Shelf(scale, lift, kNeutralPot) : Shelf(scale, kNeutralPot, lift);
  const auto flat = low ? Shelf(scale, centre, kNeutralPot) : Shelf(scale, kNeutralPot, centre);
  // Dividing by the centre-step response cancels everything the two settings share, leaving only
  // the lift.
  return Db(Magnitude(boosted, f, kRate) / Magnitude(flat, f, kRate));
}

IIRCoefficients<4> LowCut(int step) {
  BAX_LC lc;
  // .at throws for a step past the table's end.
  const double pot = CORVEL_HIGHPASS_POTS.at(static_cast<std::size_t>(step));
  lc.Calc(kRate / kCutScaleDivisor, pot, pot);
  return lc.Coefficients();
}

IIRCoefficients<3> HighCut(int step) {
  BAX_HC hc;
  const double pot = CORVEL_LOWPASS_POTS.at(static_cast<std::size_t>(step));
  hc.Calc(kRate / kCutScaleDivisor, pot, pot);
  return hc.Coefficients();
}

// The cut filters' response relative to their pass band (1 kHz for the
// high pass, DC for the low pass).
double CutDb(EArtRole role, int step, double f) {
  if (role == EArtRole::kHighpass) {
    const auto c = LowCut(step);
    return Db(Magnitude(c, f, kRate) / Magnitude(c, 1000.0, kRate));
  }
  const auto c = HighCut(step);
  // The low pass is evaluated at twice the rate, referenced to its DC gain.
  return Db(Magnitude(c, f, 2.0 * kRate) / Magnitude(c, 0.0, 2.0 * kRate));
}

bool CutIsOff(EArtRole role, int step) {
  // Sweeps 20 Hz to 20 kHz in 2% steps, about 349 points. The cut counts as off only if no point
  // moves 0.1 dB or more.
  for (double f = 20.0; f <= 20000.0; f *= 1.02) {
    if (std::abs(CutDb(role, step, f)) >= 0.1) {
      return false;
    }
  }
  return true;
}

} // namespace

double ArtShelfGainDb(EArtRole role, int step) {
  const double pot = CORVEL_POT_VALUES.at(static_cast<std::size_t>(step));
  const double centre = CORVEL_POT_VALUES[kCentreStep];
  // The far-end gains of the circuit: at DC the bass pot alone sets it, at
  // infinite frequency the treble pot alone.
  if (IsLowShelf(role)) {
    const BAXPrototype p = BAX::Prototype(1.0 - pot, kNeutralPot);
    const BAXPrototype c = BAX::Prototype(1.0 - centre, kNeutralPot);
    // The ratio of the s^0 coefficients is the DC gain. Dividing by the centre step's ratio gives
    // 0 dB at the centre step.
    return Db((p.N[0] / p.D[0]) / (c.N[0] / c.D[0]));
  }
  const BAXPrototype p = BAX::Prototype(1.0 - kNeutralPot, pot);
  const BAXPrototype c = BAX::Prototype(1.0 - kNeutralPot, centre);
  // The s^4 coefficients' ratio is the gain at infinite frequency.
  return Db((p.N[4] / p.D[4]) / (c.N[4] / c.D[4]));
}

double ArtCharacteristicHz(EArtRole role, int step) {
  const auto index = static_cast<std::size_t>(step);
  const double nyquist = kRate / 2.0;
  switch (role) {
  case EArtRole::kLowFreq: {
    const double scale = BAX::FrequencyScaleOf(kRate / CORVEL_LOW_FREQ_DIVISORS.at(index));
    // Half the lift measured near DC. The lift is negated so the falling low-shelf curve rises for
    // Crossing, which then finds where half the lift is left.
    const double half = ShelfLiftDb(true, scale, 0.001) / 2.0;
    return Crossing([&](double f) { return -ShelfLiftDb(true, scale, f); }, -half, 0.1,
                    nyquist * 0.999);
  }
  case EArtRole::kHighFreq: {
    const double scale = BAX::FrequencyScaleOf(kRate / CORVEL_HIGH_FREQ_DIVISORS.at(index));
    // The high shelf's far end is measured just under Nyquist, its half taken and crossed from 1
    // Hz upward.
    const double half = ShelfLiftDb(false, scale, nyquist * 0.99999) / 2.0;
    return Crossing([&](double f) { return ShelfLiftDb(false, scale, f); }, half, 1.0,
                    nyquist * 0.99999);
  }
  case EArtRole::kHighpass:
    // The -3 dB point, searched between 0.01 Hz and the 1 kHz reference.
    return Crossing([&](double f) { return CutDb(role, step, f); }, -3.0, 0.01, 1000.0);
  case EArtRole::kLowpass:
    // Searched up to just under 48 kHz, the Nyquist frequency of the doubled rate the low pass
    // runs at.
    return Crossing([&](double f) { return -CutDb(role, step, f); }, 3.0, 100.0, kRate * 0.99999);
  default:
    return 0.0;
  }
}

std::string ArtFormatHz(double hz) {
  // Two significant figures.
  const double magnitude = std::pow(10.0, std::floor(std::log10(hz)) - 1.0);
  const double rounded = std::round(hz / magnitude) * magnitude;
  char text[32];
  if (rounded >= 10000.0) {
    std::snprintf(text, sizeof text, "%.0fk", rounded / 1000.0);
  } else if (rounded >= 1000.0) {
    std::snprintf(text, sizeof text, "%.1fk", rounded / 1000.0);
  } else {
    std::snprintf(text, sizeof text, "%.0f", rounded);
  }
  return text;
}

std::string ArtFormatDb(double db, bool halves) {
  // Output knobs round to halves, so -2.26 becomes -2.5; the shelves round to whole dB.
  const double rounded = halves ? std::round(db * 2.0) / 2.0 : std::round(db);
  // A negative value that rounds to -0.0 also compares equal to 0 here, so it prints "0" with no
  // sign.
  if (rounded == 0.0) {
    return "0";
  }
  char text[32];
  const double size = std::abs(rounded);
  if (size == std::floor(size)) {
    std::snprintf(text, sizeof text, "%.0f", size);
  } else {
    std::snprintf(text, sizeof text, "%.1f", size);
  }
  // U+2212 MINUS SIGN: as wide as the plus, where a hyphen would look thin.
  return std::string(rounded < 0.0 ? "\xE2\x88\x92" : "+") + text;
}

ArtScale ArtScaleFor(EArtRole role) {
  ArtScale scale;
  switch (role) {
  case EArtRole::kLowGainL:
  case EArtRole::kLowGainR:
  case EArtRole::kHighGainL:
  case EArtRole::kHighGainR:
  case EArtRole::kOutL:
  case EArtRole::kOutR: {
    const bool output = role == EArtRole::kOutL || role == EArtRole::kOutR;
    scale.unit = "dB";
    for (int step = 0; step < static_cast<int>(CORVEL_POT_VALUES.size()); ++step) {
      // Steps 0, 5, 10 and so on are major and labelled; the others get a short tick and an empty
      // label.
      const bool major = step % 5 == 0;
      scale.major.push_back(major);
      if (!major) {
        // The empty string keeps labels and major the same length and in step.
        scale.labels.emplace_back();
        continue;
      }
      // Output gains come from a linear table converted to dB; shelf gains come from the circuit
      // coefficients.
      const double db = output ? Db(CORVEL_OUTPUT_GAINS.at(static_cast<std::size_t>(step)))
                               : ArtShelfGainDb(role, step);
      scale.labels.push_back(ArtFormatDb(db, output));
    }
    break;
  }
  case EArtRole::kLowFreq:
  case EArtRole::kHighFreq:
  case EArtRole::kLowpass:
  case EArtRole::kHighpass: {
    scale.unit = "Hz";
    const bool cut = role == EArtRole::kLowpass || role == EArtRole::kHighpass;
    for (int step = 0; step < static_cast<int>(CORVEL_LOWPASS_POTS.size()); ++step) {
      scale.major.push_back(true);
      // Every frequency step is major. A cut filter at a step with no audible effect is labelled
      // OFF instead of with a frequency.
      scale.labels.push_back(cut && CutIsOff(role, step)
                                 ? std::string("OFF")
                                 : ArtFormatHz(ArtCharacteristicHz(role, step)));
    }
    break;
  }
  // The background and switches get an empty scale: no unit and no steps.
  default:
    break;
  }
  return scale;
}
