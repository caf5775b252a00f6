// What the validation groups share: the identity the bundle must declare,
// rendering a unit over the test signal, and reading all parameter values.
#pragma once

#include "CorvelIdentity.h"
#include "HostUnit.h"
#include "RenderDriver.h"

#include <string>
#include <vector>

// What Corvel's bundle declares and its units report.
constexpr OSType kExpectedType = CorvelMacFourCC(CORVEL_AU_TYPE);
constexpr OSType kExpectedSubtype = CorvelMacFourCC(CORVEL_UNIQUE_ID);
constexpr OSType kExpectedManufacturer = CorvelMacFourCC(CORVEL_MFR_ID);
constexpr const char* kExpectedName = CORVEL_AU_NAME;
constexpr UInt32 kExpectedVersion = CORVEL_PACKED_VERSION;
constexpr int kExpectedParams = 13;

// A rendered stretch: channel c's frames at [c * frames, (c + 1) * frames).
struct Rendered {
  OSStatus status = noErr;
  UInt32 frames = 0;
  std::vector<float> samples;
};

// Configures the unit (formats, block size, rate), feeds it the test signal
// through a render callback, initialises it and renders `total` frames in
// blocks of `block`. The callback is removed again at the end.
Rendered RenderTestSignal(AudioUnit unit, double sampleRate, UInt32 channels, UInt32 block,
                          UInt32 total);

// Renders `total` frames through a driver whose unit is ready.
Rendered RenderBlocks(RenderDriver& driver, UInt32 channels, UInt32 block, UInt32 total);

// Renders `total` frames from a unit that is ready and takes its input from
// a connection (no callback of this host).
Rendered RenderConnected(AudioUnit unit, UInt32 channels, UInt32 block, UInt32 total);

bool AllFinite(const std::vector<float>& samples);
float PeakOf(const std::vector<float>& samples);
bool SameBits(const std::vector<float>& a, const std::vector<float>& b);

// Every parameter's value (NaN for one that could not be read).
std::vector<float> ParamValues(AudioUnit unit);

// "48000 Hz, block 137".
std::string RateAndBlock(double sampleRate, UInt32 block);
