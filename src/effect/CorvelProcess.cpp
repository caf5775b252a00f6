// The per-sample chain of Corvel.
#include "Corvel.h"

#include "PreampShape.h"

#include <cmath>

namespace {

constexpr double kInputPad = 0.5623413251903491;   // -5 dB into the preamp shaper
constexpr double kNeutralPot = 0.095;               // the shelf pot a stage does not move
constexpr double kSqrt2 = 1.4142135623730951;       // mid/side scaling
constexpr double kMakeUpGain = 89.12509381337455;   // +39 dB after the two lossy shelves
constexpr double kCutFrequencyDivisor = 25.0;
constexpr int kOversamplerResetSize = 1024;
// The smoother pole: a 1 Hz one-pole low-pass at any sample rate.
constexpr double kMinusTwoPi = -6.283185307179586;

double Identity(double x) { return x; }

} // namespace

void Corvel::SetSmootherWeights() {
  const double e = std::exp(kMinusTwoPi * (1.0 / GetSampleRate()));
  const double a = 1.0 - e;
  for (ParamSmoother* s : {&mSmoothLowGainL, &mSmoothLowGainR, &mSmoothHighGainL,
                           &mSmoothHighGainR, &mSmoothHighFreq, &mSmoothLowFreq, &mSmoothOutL,
                           &mSmoothOutR, &mSmoothLowpass, &mSmoothHighpass}) {
    s->a = a;
    s->b = e;
  }
}

void Corvel::UpdateOversamplingFactor(int oversampling) {
  EFactor factor;
  if (oversampling == 1) {
    factor = kOverSampling16x;
  } else if (oversampling == 0) {
    factor = kNoOverSampling;
  } else {
    return;
  }
  // Switching restarts the preamp cascades from silence.
  for (OverSampler<double>* o : {&mPreampOverL, &mPreampOverR, &mDryOverL, &mDryOverR}) {
    if (o->Factor() != factor) {
      o->SetFactor(factor);
      o->Reset(kOversamplerResetSize);
    }
  }
}

void Corvel::CalcCoefficients(double fs) {
  mHighShelfA.Calc(fs / mSmoothHighFreq.Step(mHighFreq));
  mHighShelfB.Calc(fs / mSmoothHighFreq.Step(mHighFreq));
  mLowShelfA.Calc(fs / mSmoothLowFreq.Step(mLowFreq));
  mLowShelfB.Calc(fs / mSmoothLowFreq.Step(mLowFreq));

  // Each cut filter's two gangs take two successive smoother steps. The low
  // pass runs at twice the rate but is given the base-rate scale on purpose.
  const double w = fs / kCutFrequencyDivisor;
  double p = mSmoothHighpass.Step(mHighpass);
  double q = mSmoothHighpass.Step(mHighpass);
  mLowCutL.Calc(w, p, q);
  p = mSmoothHighpass.Step(mHighpass);
  q = mSmoothHighpass.Step(mHighpass);
  mLowCutR.Calc(w, p, q);

  p = mSmoothLowpass.Step(mLowpass);
  q = mSmoothLowpass.Step(mLowpass);
  mHighCutL.Calc(w, p, q);
  p = mSmoothLowpass.Step(mLowpass);
  q = mSmoothLowpass.Step(mLowpass);
  mHighCutR.Calc(w, p, q);
}

void Corvel::ProcessSample(double inL, double inR, double& outL, double& outR, bool& writeL,
                           bool& writeR) {
  // Preamp: a saturated copy of the padded input added to the input. When
  // oversampled, the dry term goes through the same cascades so the two stay
  // aligned.
  const int oversampling = GetParam(kOversampling)->Int();
  if (oversampling == 1) {
    const double oL = mPreampOverL.Process(kInputPad * inL, PreampShape);
    const double oR = mPreampOverR.Process(kInputPad * inR, PreampShape);
    const double dL = mDryOverL.Process(inL, Identity);
    const double dR = mDryOverR.Process(inR, Identity);
    mPreL = oL + dL;
    mPreR = oR + dR;
  } else if (oversampling == 0) {
    mPreL = PreampShape(kInputPad * inL) + inL;
    mPreR = PreampShape(kInputPad * inR) + inR;
  }

  const double lcL = mLowCutL.Process(mPreL);
  const double lcR = mLowCutR.Process(mPreR);
  const double hcL = mHighCutOverL.Process(lcL, [this](double x) { return mHighCutL.Process(x); });
  const double hcR = mHighCutOverR.Process(lcR, [this](double x) { return mHighCutR.Process(x); });

  const int leftRight = GetParam(kMidSide)->Int();
  if (leftRight == 1) {
    mLaneA = hcL;
    mLaneB = hcR;
  } else if (leftRight == 0) {
    mLaneA = (hcL + hcR) / kSqrt2;
    mLaneB = (hcL - hcR) / kSqrt2;
  }

  const double hA = mHighShelfA.Process(mLaneA, kNeutralPot, mSmoothHighGainL.Step(mHighGainL));
  const double hB = mHighShelfB.Process(mLaneB, kNeutralPot, mSmoothHighGainR.Step(mHighGainR));

  // The output gain sits between the two shelves.
  const double gA = mSmoothOutL.Step(mOutL);
  const double lA = mLowShelfA.Process(hA * gA, mSmoothLowGainL.Step(mLowGainL), kNeutralPot);
  const double gB = mSmoothOutR.Step(mOutR);
  const double lB = mLowShelfB.Process(hB * gB, mSmoothLowGainR.Step(mLowGainR), kNeutralPot);

  if (leftRight == 1) {
    mOutA = lA;
    mOutB = lB;
  } else if (leftRight == 0) {
    mOutA = (lA + lB) / kSqrt2;
    mOutB = (lA - lB) / kSqrt2;
  }

  const int bypass = GetParam(kBypass)->Int();
  writeL = writeR = bypass == 0 || bypass == 1;
  if (bypass == 0) {
    outL = mOutA * kMakeUpGain;
    outR = mOutB * kMakeUpGain;
  } else if (bypass == 1) {
    outL = inL;
    outR = inR;
  }
}

void Corvel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  SetSmootherWeights();
  if (nFrames <= 0) {
    return;
  }
  const double fs = GetSampleRate();
  double* inL = inputs[0];
  double* inR = inputs[1];
  double* outL = outputs[0];
  double* outR = outputs[1];
  for (int i = 0; i < nFrames; ++i) {
    UpdateOversamplingFactor(GetParam(kOversampling)->Int());
    CalcCoefficients(fs);
    double yL = 0.0, yR = 0.0;
    bool writeL = false, writeR = false;
    // Both inputs are read before either output is written, so in-place
    // buffers work; bypass hands back the very input samples.
    ProcessSample(inL[i], inR[i], yL, yR, writeL, writeR);
    if (writeL) {
      outL[i] = yL;
    }
    if (writeR) {
      outR[i] = yR;
    }
  }
}
