// CorvelChain: the effect's signal chain, as the effect class drives it.
//
// Per channel: preamp saturation (optionally 16x oversampled), high-pass,
// low-pass at twice the rate, optional mid/side encoding, high shelf, output
// gain, low shelf, decoding, make-up gain and bypass, with every control
// glided by its smoother. The chain owns all of that state; the effect owns
// the parameters and hands the chain their mapped values on every call.
//
// Implementations: the plain reference chain and the fast chain's builds
// (ChainBuild.h). All are driven the same way and differ only in speed and in
// the last bits of their results.
//
// Threads: called on the audio thread (Process) or between processing calls
// (ControlsAtRest), always with the plug-in mutex held by the caller. Neither
// allocates, locks, throws or prints.
#pragma once

#include "ChainBuild.h"

#include <memory>

// The mapped control values the smoothers glide toward.
struct CorvelTargets {
  double lowGainL, lowGainR, highGainL, highGainR;
  double lowFreq, highFreq, highpass, lowpass;
  double outL, outR;
};

// Everything a processing call reads besides the audio. The three switches
// hold the parameters' integer values; values other than 0 and 1 keep the
// previous frame's working values (and bypass leaves outputs unwritten).
struct CorvelChainSettings {
  double sampleRate;
  CorvelTargets targets;
  int oversampling; // 1: preamp at 16 times the rate, 0: at the base rate
  int leftRight;    // 1: left/right, 0: mid/side
  int bypass;       // 1: the input is copied to the output
};

class CorvelChain {
public:
  virtual ~CorvelChain() = default;

  // Sets the smoothers' weights for the sample rate (also when nFrames is 0
  // or negative), then runs nFrames frames. inputs and outputs hold two
  // channels each and may be the same buffers.
  virtual void Process(const CorvelChainSettings& settings, double* const* inputs,
                       double* const* outputs, int nFrames) = 0;

  // True when every smoother and both shelves' pot smoothing have come to
  // rest at the targets: until a setting changes, processing moves no control
  // value any more.
  virtual bool ControlsAtRest(const CorvelChainSettings& settings) = 0;

  // A NaN or an infinity in any filter would stay there for good. Every
  // stage's history feeds its own output in the same frame and the stages run
  // in series, so one shows in the last frame's working values (kept from one
  // call to the next whatever the bypass): HistoryIsFinite looks only there.
  // ClearHistory starts every filter afresh from silence; smoothers and
  // coefficients (always finite) are kept, so the settings glide on unchanged.
  virtual bool HistoryIsFinite() const = 0;
  virtual void ClearHistory() = 0;
};

// A chain of that build; a fast build the processor lacks gives the widest
// one it has.
std::unique_ptr<CorvelChain> MakeCorvelChain(ChainBuild build);
