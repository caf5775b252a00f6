// Corvel: the two-channel circuit-model equaliser.
//
// Per channel a preamp saturation stage (optionally 16x oversampled), a
// third-order high-pass, a second-order low-pass run at twice the rate, a
// Baxandall high shelf, an output gain, a Baxandall low shelf and a fixed
// make-up gain; optional mid/side around the filters; bypass. Every
// coefficient is recomputed every sample from smoothed controls.
//
// The base class is the binding the build chose (PluginBinding.h): the same
// effect sources serve every plug-in API.
//
// Threads: OnParamChange and Reset run on host or editor threads and take the
// plug-in mutex; ProcessDoubleReplacing runs on the audio thread with the
// mutex already held by the binding, so targets never change within a block.
#pragma once

#include "BAX.h"
#include "BAX_HC.h"
#include "BAX_LC.h"
#include "CorvelParams.h"
#include "OverSampler.h"
#include "ParamSmoother.h"
#include "PluginBinding.h"

class Corvel : public IPluginBinding {
public:
  explicit Corvel(IPluginInstanceInfo instanceInfo);
  ~Corvel() override = default;

  // Filter, smoother and oversampler states all survive a reset; a new
  // sample rate takes effect because processing reads it every sample.
  void Reset() override;
  // Maps the parameter's step to its circuit value. Steps outside a table
  // keep the previous value; the three switches are read by processing.
  void OnParamChange(int paramIdx) override;
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;

  // The mapped values processing glides toward (for tests and tools).
  struct Targets {
    double lowGainL, lowGainR, highGainL, highGainR;
    double lowFreq, highFreq, highpass, lowpass;
    double outL, outR;
  };
  Targets GetTargets() const;

private:
  void InitParams();
  // The editor is created and attached here, between the parameters and the
  // default preset, once the effect has one.
  void CreateEditor();

  void SetSmootherWeights();
  void UpdateOversamplingFactor(int oversampling);
  void CalcCoefficients(double fs);
  void ProcessSample(double inL, double inR, double& outL, double& outR, bool& writeL,
                     bool& writeR);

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

  // Per-sample working values. A mode switch outside 0 and 1 keeps the
  // previous sample's value.
  double mPreL = 0.0, mPreR = 0.0;
  double mLaneA = 0.0, mLaneB = 0.0;
  double mOutA = 0.0, mOutB = 0.0;

  BAX mHighShelfA, mHighShelfB, mLowShelfA, mLowShelfB;
  BAX_LC mLowCutL, mLowCutR;
  BAX_HC mHighCutL, mHighCutR;

  // Declared in construction order; members are destroyed in reverse.
  OverSampler<double> mHighCutOverL{kOverSampling2x, true, 1};
  OverSampler<double> mHighCutOverR{kOverSampling2x, true, 1};
  OverSampler<double> mPreampOverL{kNoOverSampling, true, 1};
  OverSampler<double> mPreampOverR{kNoOverSampling, true, 1};
  OverSampler<double> mDryOverL{kNoOverSampling, true, 1};
  OverSampler<double> mDryOverR{kNoOverSampling, true, 1};
};
