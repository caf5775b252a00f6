/*
 * Measures the effect's steady-state gain at each frequency of a logarithmic grid and prints the
 * results as a text table. Each point runs its own EffectRunner, which is fed a sine; after the
 * settle frames, the output is correlated with a sine and a cosine at the same phase.
 * MeasureResponse gives out frequency indices through one atomic counter. Each worker writes only
 * the slot it claimed in a vector sized up front, so no lock is needed. ResponseFrequencies ends
 * on ResponseHighest, so the grid never reaches half the rate.
 */
#include "Response.h"

#include "EffectRunner.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <system_error>
#include <thread>

namespace {

constexpr int MEASURE_BLOCK = 512;
// How far below half the rate the last point sits.
constexpr double HIGHEST_FRACTION = 0.98;

struct Correlation {
  double sine = 0.0, cosine = 0.0;
  double Amplitude(double frames) const {
    // Correlating A·sin(ph+φ) with sin and cos over whole periods gives sums whose combined length
    // is about A·frames/2, whatever φ is. So for an output of 0.001, the result is
    // 2·(0.0005·frames)/frames = 0.001.
    return 2.0 * std::sqrt(sine * sine + cosine * cosine) / frames;
  }
};

double ToDb(double amplitude) {
  // The amplitude is taken relative to the input, so 0 dB means unity gain and silence gives
  // negative infinity.
  return 20.0 * std::log10(amplitude / RESPONSE_AMPLITUDE);
}

} // namespace

double ResponseHighest(double sampleRate) {
  // At 48000 Hz this is 23520 Hz.
  return HIGHEST_FRACTION * sampleRate / 2.0;
}

std::vector<double> ResponseFrequencies(double sampleRate, int pointsPerDecade) {
  const double highest = ResponseHighest(sampleRate);
  std::vector<double> freqs;
  for (int k = 0;; ++k) {
    // Decade and step apart, so 10^n comes out exact.
    const double f = RESPONSE_LOWEST * std::pow(10.0, k / pointsPerDecade) *
                     std::pow(10.0, static_cast<double>(k % pointsPerDecade) / pointsPerDecade);
    // The 0.999 margin drops a grid point lying just under the highest frequency, which would
    // nearly duplicate it. At 44100 Hz with 10 points per decade, k=33 gives about 19953 Hz and
    // k=34 gives about 25119 Hz, which is past 21587, so 21609 Hz is appended. pointsPerDecade
    // must be at least 1, because k / pointsPerDecade is integer division.
    if (f >= highest * 0.999) {
      break;
    }
    freqs.push_back(f);
  }
  freqs.push_back(highest);
  return freqs;
}

ResponsePoint MeasureResponseAt(const std::vector<ParamAssignment>& sets, double sampleRate,
                                double frequency) {
  EffectRunner runner(2, sampleRate, MEASURE_BLOCK, sets);
  if (!runner.Ready()) {
    // A NaN in both channels marks a point that could not be measured; the SVG curve skips
    // non-finite values.
    return {frequency, std::nan(""), std::nan("")};
  }
  const auto settle = static_cast<std::uint64_t>(SETTLE_SECONDS * sampleRate);
  // A whole number of periods, so the tone's own harmonics and any offset
  // correlate to nothing.
  const double period = sampleRate / frequency;
  const double periods = std::ceil(MEASURE_SECONDS * frequency);
  // At 48000 Hz and 1 kHz this is 500 periods of 48 frames, which is 24000 frames. At 44100 Hz the
  // 44.1-frame period times 500 gives exactly 22050 frames.
  const auto measured = static_cast<std::uint64_t>(std::llround(periods * period));
  const std::uint64_t total = settle + measured;

  // Phase step in radians per frame.
  const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
  // The buffers hold one block; n never exceeds MEASURE_BLOCK.
  double inL[MEASURE_BLOCK], inR[MEASURE_BLOCK], outL[MEASURE_BLOCK], outR[MEASURE_BLOCK];
  Correlation left, right;
  for (std::uint64_t pos = 0; pos < total; pos += MEASURE_BLOCK) {
    const int n = static_cast<int>(std::min<std::uint64_t>(MEASURE_BLOCK, total - pos));
    for (int i = 0; i < n; ++i) {
      // The phase comes from the absolute frame position, so the tone runs on unbroken across
      // blocks and matches the reference phase used below.
      inL[i] = inR[i] = RESPONSE_AMPLITUDE * std::sin(w * static_cast<double>(pos + i));
    }
    double* ins[] = {inL, inR};
    double* outs[] = {outL, outR};
    runner.Process(ins, outs, n);
    for (int i = 0; i < n; ++i) {
      // Settle frames are processed so the chain reaches steady state, but they are not
      // correlated.
      if (pos + static_cast<std::uint64_t>(i) < settle) {
        continue;
      }
      const double ph = w * static_cast<double>(pos + i);
      const double s = std::sin(ph), c = std::cos(ph);
      left.sine += outL[i] * s;
      left.cosine += outL[i] * c;
      right.sine += outR[i] * s;
      right.cosine += outR[i] * c;
    }
  }
  // Only the correlated frames are counted, not the settle frames.
  const double frames = static_cast<double>(measured);
  return {frequency, ToDb(left.Amplitude(frames)), ToDb(right.Amplitude(frames))};
}

std::vector<ResponsePoint> MeasureResponse(const std::vector<ParamAssignment>& sets,
                                           double sampleRate,
                                           const std::vector<double>& frequencies,
                                           unsigned threads) {
  std::vector<ResponsePoint> points(frequencies.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Each post-increment claims one unique index. A thread stops once the counter has passed the
    // last frequency.
    for (size_t i = next++; i < frequencies.size(); i = next++) {
      points[i] = MeasureResponseAt(sets, sampleRate, frequencies[i]);
    }
  };
  std::vector<std::thread> pool;
  // Counting starts at 1 because the calling thread also works. A threads value of 0 or 1 runs
  // everything on the caller, and there are never more threads than frequencies.
  for (unsigned t = 1; t < threads && t < frequencies.size(); ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break; // fewer threads, same results
    }
  }
  work();
  // All workers must finish before return, because the lambda refers to points and next on this
  // stack.
  for (std::thread& t : pool) {
    t.join();
  }
  return points;
}

std::string FormatResponseTable(const std::vector<ResponsePoint>& points, double sampleRate,
                                const std::string& setting) {
  std::string text;
  char line[128];
  std::snprintf(line, sizeof line, "# Corvel response at %.10g Hz, sine of amplitude %g\n",
                sampleRate, RESPONSE_AMPLITUDE);
  text += line;
  text += "# setting: " + setting + "\n";
  text += "#       Hz   Left dB  Right dB\n";
  for (const ResponsePoint& p : points) {
    std::snprintf(line, sizeof line, "%10.1f  %+8.2f  %+8.2f\n", p.frequency, p.leftDb, p.rightDb);
    text += line;
  }
  return text;
}
