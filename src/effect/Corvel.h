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

#include <memory>

#include "ChainBuild.h"
#include "CorvelChain.h"
#include "CorvelParams.h"
#include "CorvelSampleRates.h"
#include "PluginBinding.h"

class Corvel : public IPluginBinding {
public:
  // The chain's build is fixed for the instance's life: the widest fast build this processor
  // runs unless another is asked for (tests and benchmarks compare builds; a fast build the
  // processor lacks gives the widest it has).
  explicit Corvel(IPluginInstanceInfo instanceInfo,
                  ChainBuild chainBuild = WidestSupportedChainBuild());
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

  ChainBuild GetChainBuild() const { return mChainBuild; }

  // The mapped values processing glides toward (for tests and tools).
  using Targets = CorvelTargets;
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
  void InitParams();
  // What the chain reads on a processing call: the targets, the sample rate
  // and the three switches (parameters change only under the plug-in mutex,
  // which the render holds throughout, so one reading serves the call).
  CorvelChainSettings ChainSettings();
  // Runs the chain with every non-finite input sample taken as 0.
  void ProcessFiniteCopies(const CorvelChainSettings& settings, double** inputs, double** outputs,
                           int nFrames);

  // Targets written by OnParamChange; all are filled by OnParamReset before
  // the first render.
  CorvelTargets mTargets{};

  const ChainBuild mChainBuild;
  const std::unique_ptr<CorvelChain> mChain;
};
