// CorvelReferenceChain: the effect's chain in its plain form.
//
// One sample at a time, one stage object per channel, every operation in the
// order the circuit formulas are written: smoothers stepped, every
// coefficient recomputed, then preamp, low cut, high cut at twice the rate,
// mid/side, high shelf, output gain, low shelf, mid/side, make-up gain and
// bypass. It is the yardstick the fast chain is held to, and easy to check
// against the formulas; it is not built for speed.
#pragma once

#include "BAX.h"
#include "BAX_HC.h"
#include "BAX_LC.h"
#include "CorvelChain.h"
#include "OverSampler.h"
#include "ParamSmoother.h"

class CorvelReferenceChain final : public CorvelChain {
public:
  void Process(const CorvelChainSettings& settings, double* const* inputs, double* const* outputs,
               int nFrames) override;
  bool ControlsAtRest(const CorvelChainSettings& settings) override;
  bool HistoryIsFinite() const override;
  void ClearHistory() override;

private:
  void SetSmootherWeights(double sampleRate);
  void UpdateOversamplingFactor(int oversampling);
  void CalcCoefficients(const CorvelTargets& t, double fs);
  // One frame; returns whether the outputs are to be written.
  bool ProcessSample(const CorvelChainSettings& s, double inL, double inR, double& outL,
                     double& outR);

  // Smoothers, stepped once per sample (gains and outputs), twice (shelf
  // frequencies) or four times (cut filters).
  ParamSmoother mSmoothLowGainL, mSmoothLowGainR, mSmoothHighGainL, mSmoothHighGainR;
  ParamSmoother mSmoothHighFreq, mSmoothLowFreq;
  ParamSmoother mSmoothOutL, mSmoothOutR;
  ParamSmoother mSmoothLowpass, mSmoothHighpass;

  // Working values kept from one sample to the next: a switch outside 0 and
  // 1 leaves the previous sample's value in place.
  double mPreL = 0.0, mPreR = 0.0;
  double mLaneA = 0.0, mLaneB = 0.0;
  double mOutA = 0.0, mOutB = 0.0;

  BAX mHighShelfA, mHighShelfB, mLowShelfA, mLowShelfB;
  BAX_LC mLowCutL, mLowCutR;
  BAX_HC mHighCutL, mHighCutR;

  OverSampler<double> mHighCutOverL{kOverSampling2x, true, 1};
  OverSampler<double> mHighCutOverR{kOverSampling2x, true, 1};
  OverSampler<double> mPreampOverL{kNoOverSampling, true, 1};
  OverSampler<double> mPreampOverR{kNoOverSampling, true, 1};
  OverSampler<double> mDryOverL{kNoOverSampling, true, 1};
  OverSampler<double> mDryOverR{kNoOverSampling, true, 1};
};
