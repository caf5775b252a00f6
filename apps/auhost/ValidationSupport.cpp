/*
 * Helpers the validation checks share: rendering a unit block by block into one planar buffer, fed
 * either by this host's test-signal callback or by a connection, plus sample statistics and a read
 * of every parameter. RenderTestSignal configures, attaches the callback and initializes before
 * rendering; RenderBlocks and RenderConnected expect the unit to be ready already.
 */
#include "ValidationSupport.h"

#include "SignalSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

Rendered RenderBlocks(RenderDriver& driver, UInt32 channels, UInt32 block, UInt32 total) {
  Rendered out;
  out.frames = total;
  // Planar layout: with 2 channels, total 100 and block 30, the blocks are 30, 30, 30 and 10, and
  // channel 1's block at done = 60 lands at index 1 * 100 + 60 = 160.
  out.samples.assign(static_cast<size_t>(channels) * total, 0.0f);
  for (UInt32 done = 0; done < total;) {
    const UInt32 n = std::min(block, total - done);
    out.status = driver.Render(n);
    // On a failed render the remaining samples stay zero and frames still reads total, so callers
    // must look at status.
    if (out.status != noErr) {
      return out;
    }
    for (UInt32 c = 0; c < channels; ++c) {
      std::copy_n(driver.Output(c), n,
                  out.samples.begin() + static_cast<std::ptrdiff_t>(c * total + done));
    }
    done += n;
  }
  return out;
}

Rendered RenderTestSignal(AudioUnit unit, double sampleRate, UInt32 channels, UInt32 block,
                          UInt32 total) {
  Rendered out;
  out.status = ConfigureUnit(unit, sampleRate, channels, channels, block);
  RenderDriver driver(unit, channels, channels, block);
  if (out.status == noErr) {
    out.status = driver.UseCallback(FillTestSignal);
  }
  if (out.status == noErr) {
    out.status = AudioUnitInitialize(unit);
  }
  if (out.status == noErr) {
    out = RenderBlocks(driver, channels, block, total);
  }
  // The driver goes: the unit must not call it any more.
  driver.UseCallback(nullptr);
  return out;
}

Rendered RenderConnected(AudioUnit unit, UInt32 channels, UInt32 block, UInt32 total) {
  RenderDriver driver(unit, channels, channels, block);
  return RenderBlocks(driver, channels, block, total);
}

bool AllFinite(const std::vector<float>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](float x) { return std::isfinite(x); });
}

// An empty vector gives 0; a NaN sample never wins std::max against the running peak, so it does
// not raise it.
float PeakOf(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float x : samples) {
    peak = std::max(peak, std::fabs(x));
  }
  return peak;
}

// Compares bits, so equal NaNs match while +0 and -0 differ; memcmp is skipped for empty vectors,
// whose data pointer may be null.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

std::vector<float> ParamValues(AudioUnit unit) {
  std::vector<float> values;
  for (int i = 0; i < kExpectedParams; ++i) {
    AudioUnitParameterValue v = 0.0f;
    const OSStatus result = AudioUnitGetParameter(unit, static_cast<AudioUnitParameterID>(i),
                                                  kAudioUnitScope_Global, 0, &v);
    values.push_back(result == noErr ? v : std::numeric_limits<float>::quiet_NaN());
  }
  return values;
}

// The rate is truncated to an int, so 44100.5 prints as "44100 Hz".
std::string RateAndBlock(double sampleRate, UInt32 block) {
  return std::to_string(static_cast<int>(sampleRate)) + " Hz, block " + std::to_string(block);
}
