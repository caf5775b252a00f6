// Corvel: the two-channel circuit-model equaliser.
//
// Per channel a preamp saturation stage (optionally 16x oversampled), a
// third-order high-pass, a second-order low-pass run at twice the rate, a
// Baxandall high shelf, an output gain, a Baxandall low shelf and a fixed
// make-up gain; optional mid/side around the filters; bypass. Every
// coefficient is recomputed every sample from smoothed controls.
//
// The base class is the binding the build chose (PluginBinding.h): the same
// effect sources serve every plug-in API. The effect makes no editor itself:
// whoever shows one (a bundle's view, `corvel snapshot`) sets the plug-in's
// editor maker or lays the editor out directly (CorvelEditor.h), so builds
// that only render audio carry no drawing code.
//
// Threads: OnParamChange and Reset run on host or editor threads and take the
// plug-in mutex; ProcessDoubleReplacing runs on the audio thread with the
// mutex already held by the binding, so targets never change within a block.
#pragma once

#include <array>
#include <utility>

#include "BAX.h"
#include "BAX_HC.h"
#include "BAX_LC.h"
#include "CorvelParams.h"
#include "CorvelSampleRates.h"
#include "Lanes.h"
#include "OverSampler.h"
#include "ParamSmoother.h"
#include "PluginBinding.h"

class Corvel : public IPluginBinding {
public:
  explicit Corvel(IPluginInstanceInfo instanceInfo);
  ~Corvel() override = default;

  // The rates of CorvelSampleRates.h.
  bool IsSampleRateSupported(double sampleRate) const override {
    return CorvelSupportsSampleRate(sampleRate);
  }

  // Filter, smoother and oversampler states all survive a reset; a new
  // sample rate takes effect because processing reads it every sample.
  void Reset() override;
  // Maps the parameter's step to its circuit value. Steps outside a table
  // keep the previous value; the three switches are read by processing.
  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // The builds of the chain, each for a wider instruction set than the one
  // before. All perform the same operations in the same order and give the
  // same bits; the widest the processor supports is used.
  enum class ChainBuild { kBaseline, kAvx2, kAvx512 };
  static ChainBuild WidestSupportedChainBuild();
  // Caps the build every instance uses, so tests can check that each build
  // the processor runs gives the same bits. Set it before rendering starts.
  static void LimitChainBuild(ChainBuild widest) { sWidestAllowed = widest; }

  // The mapped values processing glides toward (for tests and tools).
  struct Targets {
    double lowGainL, lowGainR, highGainL, highGainR;
    double lowFreq, highFreq, highpass, lowpass;
    double outL, outR;
  };
  Targets GetTargets() const;

  // True when every smoother and both shelves' pot smoothing have come to
  // rest at the current targets: until a parameter changes, processing moves
  // no control value any more, and after silence the chain's whole state is
  // the same however long the silence lasted. Tools that render files settle
  // on silence until this holds, so a file gets its settings from its first
  // frame. Call it between processing calls; it takes the plug-in mutex and
  // brings the resting coefficients up to date, as the next call would.
  bool ControlsAtRest();

private:
  static inline ChainBuild sWidestAllowed = ChainBuild::kAvx512;

  void InitParams();

  // The three switches, read once per processing call: parameters change
  // only under the plug-in mutex, which the render holds throughout.
  struct Modes {
    int oversampling;
    int leftRight;
    int bypass;
  };

  // Every smoother with the target it glides toward.
  std::array<std::pair<ParamSmoother*, double>, 10> SmoothersAndTargets();
  void SetSmootherWeights();
  void UpdateOversamplingFactor(int oversampling);
  // Whether every smoother and both shelves' pot smoothing are at rest, with
  // all coefficients brought up to date for that rest.
  bool IsSettled(double fs);

  // The chain in stages, each taking the previous one's result. A stage
  // steps its own smoothers and updates its own coefficients (no smoother
  // feeds two stages), so stages of different frames may interleave. With
  // SETTLED they skip the smoothing and coefficient work that IsSettled found
  // would change nothing.
  void PreampRaiseStage(Lanes2 in, const Modes& modes);
  Lanes2 PreampStage(Lanes2 in, const Modes& modes);
  template <bool SETTLED> Lanes2 LowCutStage(Lanes2 pre, double fs);
  // The high cut's two sub-samples of one frame, earlier first.
  using SubSamples = std::array<Lanes2, 2>;
  template <bool SETTLED> SubSamples HighCutFilterStage(SubSamples raised, double fs);
  // Preamp up, preamp down, low cut, high cut up / filter / down, high
  // shelf, low shelf.
  static constexpr int kPipelineStages = 8;
  // Each shelf's coefficients for a frame are worked out ahead of its filter;
  // the low shelf's preparation also gives the frame's output gain.
  Lanes2 GlideHighShelfInputs(double fs);
  Lanes2 GlideLowShelfInputs(double fs, Lanes2& bass);
  template <bool SETTLED> void PrepareHighShelf(double fs);
  template <bool SETTLED> Lanes2 HighShelfStage(Lanes2 highCut, const Modes& modes);
  template <bool SETTLED> Lanes2 PrepareLowShelf(double fs);
  Lanes2 PrepareShelves(double fs);
  template <bool SETTLED>
  Lanes2 LowShelfStage(Lanes2 high, Lanes2 in, Lanes2 gain, const Modes& modes);

  // WIDE: the processor has 256-bit vectors, so work on four lanes costs one
  // instruction (the shelves' coefficients are then computed side by side).
  template <bool WIDE>
  void RunChain(double** inputs, double** outputs, int nFrames, const Modes& modes, double fs);
  void RunChainAvx2(double** inputs, double** outputs, int nFrames, const Modes& modes, double fs);
  void RunChainAvx512(double** inputs, double** outputs, int nFrames, const Modes& modes,
                      double fs);
  void RunChainBaseline(double** inputs, double** outputs, int nFrames, const Modes& modes,
                        double fs);
  void RunWidestChain(double** inputs, double** outputs, int nFrames, const Modes& modes,
                      double fs);
  void RunOnFiniteCopies(double** inputs, double** outputs, int nFrames, const Modes& modes,
                         double fs);

  template <bool SETTLED, bool WIDE>
  void ProcessFramesPipelined(const double* inL, const double* inR, double* outL, double* outR,
                              int begin, int end, const Modes& modes, double fs);

  // A NaN or an infinity in any filter would stay there for good. These find
  // one after a block and start the filters afresh from silence; smoothers and
  // targets (always finite) are kept, so the settings glide on unchanged.
  bool ChainStateIsFinite() const;
  void ClearChainState();

  // Smoothers, stepped once per sample (gains and outputs), twice (shelf
  // frequencies) or four times (cut filters).
  ParamSmoother mSmoothLowGainL, mSmoothLowGainR, mSmoothHighGainL, mSmoothHighGainR;
  ParamSmoother mSmoothHighFreq, mSmoothLowFreq;
  ParamSmoother mSmoothOutL, mSmoothOutR;
  ParamSmoother mSmoothLowpass, mSmoothHighpass;

  // Targets written by OnParamChange; all are filled by OnParamReset before
  // the first render.
  double mLowGainL = 0.0, mLowGainR = 0.0, mHighGainL = 0.0, mHighGainR = 0.0;
  double mLowFreq = 0.0, mHighFreq = 0.0, mHighpass = 0.0, mLowpass = 0.0;
  double mOutL = 0.0, mOutR = 0.0;

  // The two channels run side by side: lane 0 is left (or A, the mid
  // signal), lane 1 right (or B, the side signal). Each lane computes
  // exactly what a stage of its own would.
  //
  // Per-sample working values. A mode switch outside 0 and 1 keeps the
  // previous sample's value.
  Lanes2 mPre{};
  Lanes2 mLanesAB{};
  Lanes2 mDecoded{};

  BasicBAX<Lanes2> mHighShelves, mLowShelves;
  BasicBAX_LC<Lanes2> mLowCuts;
  BasicBAX_HC<Lanes2> mHighCuts;

  // Declared in construction order; members are destroyed in reverse.
  OverSampler<Lanes2> mHighCutOver{kOverSampling2x, true, 1};
  // The preamp's saturated term (lanes 0 and 1) and its dry term (lanes 2
  // and 3) pass through identical cascades, so they share one.
  OverSampler<Lanes4> mPreampOver{kNoOverSampling, true, 1};
};
