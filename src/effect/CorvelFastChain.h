// CorvelFastChain: the effect's chain built for speed, in one build per instruction set
// (ChainBuild.h), chosen when the chain is made.
//
// It computes what CorvelReferenceChain computes, frame for frame and with the same smoother
// states, but not in the same operation order: coefficients are normalised once when they change
// (multiplications where the plain filters divide), polynomials are regrouped, and the AVX2 and
// AVX-512 builds fuse multiplies with adds. Each fast stage's header (src/dsp/fast/) says what it
// computes in terms of its plain stage. The oversampled preamp raises the input once and takes
// the saturated and dry terms down together: both cascades are linear and identical, so
// down(shape(pad up(x))) + down(up(x)) is down(shape(pad u) + u) with u = up(x).
//
// Results stay within a tight bound of the reference (tested), and each build gives the same bits
// for the same input every time and whatever the block size: every coefficient is a pure
// function of its inputs, and every stage sees its frames in order.
//
// Both channels run side by side (lane 0 left or mid, lane 1 right or side), and the chain is
// software-pipelined across frames (see ProcessFrames).
#pragma once

#include <array>

#include "CorvelChain.h"
#include "FastCutFilters.h"
#include "FastGlide.h"
#include "FastHalfBand.h"
#include "FastPreampCascade.h"
#include "FastShelves.h"
#include "Lanes.h"
#include "ParamSmoother.h"

class CorvelFastChain final : public CorvelChain {
public:
  // build: one of the fast builds, which the processor must support.
  explicit CorvelFastChain(ChainBuild build);

  void Process(const CorvelChainSettings& settings, double* const* inputs, double* const* outputs,
               int nFrames) override;
  bool ControlsAtRest(const CorvelChainSettings& settings) override;
  bool HistoryIsFinite() const override;
  void ClearHistory() override;

private:
  // The switches and constants of one processing call.
  struct Call {
    CorvelTargets t;
    double fs;
    double w; // the cut filters' frequency scale
    int oversampling;
    int leftRight;
    int bypass;
  };

  // Each build's code is compiled for its instruction set and entered only through these: the
  // fast stages pass wide vectors between inline functions, which only works within one build.
  bool SettledBaseline(const Call& call);
  bool SettledAvx2(const Call& call);
  bool SettledAvx512(const Call& call);
  void RunBaseline(const Call& call, double* const* inputs, double* const* outputs, int n);
  void RunAvx2(const Call& call, double* const* inputs, double* const* outputs, int n);
  void RunAvx512(const Call& call, double* const* inputs, double* const* outputs, int n);
  // The smoothers' steps through one run of frames (FastGlide.h): the low shelves' bass pots
  // and output gains side by side, the high shelves' treble pots side by side, the cut filters'
  // pots fused, the shelf frequencies exactly as the plain chain steps them.
  struct Glides {
    FastFusedGlide<Lanes4> lowSide;  // {low gain L, low gain R, out L, out R}
    FastFusedGlide<Lanes2> highSide; // {high gain L, high gain R}
    FastFusedGlide<double> lowpass, highpass;
    FastGlide lowFreq, highFreq;
  };
  Glides StartGlides(const CorvelTargets& t) const;
  void EndGlides(const Glides& g);

  template <class Isa>
  void Run(const Call& call, double* const* inputs, double* const* outputs, int n);
  template <class Isa, bool SETTLED>
  void ProcessFrames(const Call& call, Glides& g, const double* inL, const double* inR,
                     double* outL, double* outR, int begin, int end);
  // The filters' histories through a run: copies (Histories) or the filters' own (HistoryRefs).
  struct Histories {
    FastPreampCascade::History preamp;
    FastLowCutPair::History lowCut;
    FastInterpolator<12>::History up;
    FastHighCutPair::History highCut;
    FastDecimator<12>::History down;
    FastShelves::History shelves;
  };
  struct HistoryRefs {
    FastPreampCascade::History& preamp;
    FastLowCutPair::History& lowCut;
    FastInterpolator<12>::History& up;
    FastHighCutPair::History& highCut;
    FastDecimator<12>::History& down;
    FastShelves::History& shelves;
  };
  template <class Isa, bool SETTLED, class H>
  void ProcessFramesWith(H& h, const Call& call, Glides& g, const double* inL, const double* inR,
                         double* outL, double* outR, int begin, int end);
  template <class Isa> bool IsSettled(const Call& call);

  void SetSmootherWeights(double sampleRate);
  void UpdateOversamplingFactor(int oversampling);

  // The shelves' controls for the low shelves' next frame and the high shelves', stepped before
  // the shelves filter them; the low ones give that frame's output gain.
  template <class Isa> Lanes2 PrepareLowShelves(Glides& g, const Call& call);
  template <class Isa> void PrepareHighShelves(Glides& g, const Call& call);
  template <class Isa> Lanes2 PrepareBothShelves(Glides& g, const Call& call);

  ChainBuild mBuild;

  // Smoothers, stepped once per sample (gains and outputs), twice (shelf frequencies) or four
  // times (cut filters), exactly as in the plain chain.
  ParamSmoother mSmoothLowGainL, mSmoothLowGainR, mSmoothHighGainL, mSmoothHighGainR;
  ParamSmoother mSmoothHighFreq, mSmoothLowFreq;
  ParamSmoother mSmoothOutL, mSmoothOutR;
  ParamSmoother mSmoothLowpass, mSmoothHighpass;

  // Working values kept from one frame to the next (a switch outside 0 and 1 keeps them).
  Lanes2 mPre{};
  Lanes2 mLanesAB{};
  Lanes2 mDecoded{};

  FastShelves mShelves;
  FastLowCutPair mLowCuts;
  FastHighCutPair mHighCuts;
  FastInterpolator<12> mHighCutUp;
  FastDecimator<12> mHighCutDown;

  // The preamp's 16x cascade, shared by the saturated and the dry term.
  bool mPreampOversampled = false;
  FastPreampCascade mPreamp;
};
