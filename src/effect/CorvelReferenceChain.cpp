/*
 * Runs the effect one frame at a time. Process sets the smoother weights once per block, then for
 * each frame applies the oversampling switch, steps every smoother into fresh coefficients through
 * CalcCoefficients, and runs ProcessSample through the preamp, cut filters, mid/side lanes and
 * shelves. The working values mPreL through mOutB persist between frames, so a mode value outside
 * 0 and 1 repeats the previous frame's value. ControlsAtRest, HistoryIsFinite and ClearHistory let
 * a caller detect settled controls, spot a non-finite history and restart from silence.
 */
#include "CorvelReferenceChain.h"

#include "CorvelChainConstants.h"
#include "PreampShape.h"

#include <cmath>

namespace {

// Passes the dry term through its oversampler unshaped, so it gets the same delay as the shaped
// term.
double Identity(double x) {
  return x;
}

} // namespace

void CorvelReferenceChain::SetSmootherWeights(double sampleRate) {
  // Computes e = exp(-2π/fs) and a = 1 - e; at 48000 Hz that gives e ≈ 0.999869 and a ≈ 0.000131.
  const double e = std::exp(kMinusTwoPi * (1.0 / sampleRate));
  const double a = 1.0 - e;
  for (ParamSmoother* s :
       {&mSmoothLowGainL, &mSmoothLowGainR, &mSmoothHighGainL, &mSmoothHighGainR, &mSmoothHighFreq,
        &mSmoothLowFreq, &mSmoothOutL, &mSmoothOutR, &mSmoothLowpass, &mSmoothHighpass}) {
    // All ten smoothers share one pair of weights, so every control glides at the same rate.
    s->a = a;
    s->b = e;
  }
}

void CorvelReferenceChain::UpdateOversamplingFactor(int oversampling) {
  EFactor factor;
  if (oversampling == 1) {
    factor = kOverSampling16x;
  } else if (oversampling == 0) {
    factor = kNoOverSampling;
  } else {
    // Any other mode value leaves all four factors as they were.
    return;
  }
  // Switching restarts the preamp cascades from silence.
  for (OverSampler<double>* o : {&mPreampOverL, &mPreampOverR, &mDryOverL, &mDryOverR}) {
    // Only an oversampler whose factor actually changes is reset, so calling this every frame
    // costs nothing after the first.
    if (o->Factor() != factor) {
      o->SetFactor(factor);
      o->Reset(kOversamplerResetSize);
    }
  }
}

void CorvelReferenceChain::CalcCoefficients(const CorvelTargets& t, double fs) {
  // The order of steps is fixed: shelf A takes the frequency smoother's first step of the frame
  // and shelf B its second.
  mHighShelfA.Calc(fs / mSmoothHighFreq.Step(t.highFreq));
  mHighShelfB.Calc(fs / mSmoothHighFreq.Step(t.highFreq));
  mLowShelfA.Calc(fs / mSmoothLowFreq.Step(t.lowFreq));
  mLowShelfB.Calc(fs / mSmoothLowFreq.Step(t.lowFreq));

  // Each cut filter's two gangs take two successive smoother steps. The low
  // pass runs at twice the rate but is given the base-rate scale on purpose.
  const double w = fs / kCutFrequencyDivisor;
  // Four steps per frame in the order pL, qL, pR, qR; the fast chain must consume them in this
  // same order to match.
  double p = mSmoothHighpass.Step(t.highpass);
  double q = mSmoothHighpass.Step(t.highpass);
  mLowCutL.Calc(w, p, q);
  p = mSmoothHighpass.Step(t.highpass);
  q = mSmoothHighpass.Step(t.highpass);
  mLowCutR.Calc(w, p, q);

  p = mSmoothLowpass.Step(t.lowpass);
  q = mSmoothLowpass.Step(t.lowpass);
  mHighCutL.Calc(w, p, q);
  p = mSmoothLowpass.Step(t.lowpass);
  q = mSmoothLowpass.Step(t.lowpass);
  mHighCutR.Calc(w, p, q);
}

bool CorvelReferenceChain::ProcessSample(const CorvelChainSettings& s, double inL, double inR,
                                         double& outL, double& outR) {
  const CorvelTargets& t = s.targets;
  // Preamp: a saturated copy of the padded input added to the input. When
  // oversampled, the dry term goes through the same cascades so the two stay
  // aligned.
  if (s.oversampling == 1) {
    // Both channels and both terms go through separate oversamplers that share one factor set in
    // UpdateOversamplingFactor.
    const double oL = mPreampOverL.Process(kInputPad * inL, PreampShape);
    const double oR = mPreampOverR.Process(kInputPad * inR, PreampShape);
    const double dL = mDryOverL.Process(inL, Identity);
    const double dR = mDryOverR.Process(inR, Identity);
    mPreL = oL + dL;
    mPreR = oR + dR;
  } else if (s.oversampling == 0) {
    mPreL = PreampShape(kInputPad * inL) + inL;
    mPreR = PreampShape(kInputPad * inR) + inR;
  }

  const double lcL = mLowCutL.Process(mPreL);
  const double lcR = mLowCutR.Process(mPreR);
  // The lambda runs on each sub-sample inside the 2x oversampler, so the high cut filter sees
  // twice the base rate.
  const double hcL = mHighCutOverL.Process(lcL, [this](double x) { return mHighCutL.Process(x); });
  const double hcR = mHighCutOverR.Process(lcR, [this](double x) { return mHighCutR.Process(x); });

  if (s.leftRight == 1) {
    mLaneA = hcL;
    mLaneB = hcR;
  } else if (s.leftRight == 0) {
    mLaneA = (hcL + hcR) / kSqrt2;
    mLaneB = (hcL - hcR) / kSqrt2;
  }

  // The high shelf takes the neutral pot first and the gliding treble pot second; the low shelf
  // below swaps them.
  const double hA = mHighShelfA.Process(mLaneA, kNeutralPot, mSmoothHighGainL.Step(t.highGainL));
  const double hB = mHighShelfB.Process(mLaneB, kNeutralPot, mSmoothHighGainR.Step(t.highGainR));

  // The output gain sits between the two shelves.
  const double gA = mSmoothOutL.Step(t.outL);
  const double lA = mLowShelfA.Process(hA * gA, mSmoothLowGainL.Step(t.lowGainL), kNeutralPot);
  const double gB = mSmoothOutR.Step(t.outR);
  const double lB = mLowShelfB.Process(hB * gB, mSmoothLowGainR.Step(t.lowGainR), kNeutralPot);

  if (s.leftRight == 1) {
    mOutA = lA;
    mOutB = lB;
  } else if (s.leftRight == 0) {
    mOutA = (lA + lB) / kSqrt2;
    mOutB = (lA - lB) / kSqrt2;
  }

  // A bypass value outside 0 and 1 writes nothing, and the return value tells Process to skip the
  // store.
  if (s.bypass == 0) {
    outL = mOutA * kMakeUpGain;
    outR = mOutB * kMakeUpGain;
  } else if (s.bypass == 1) {
    outL = inL;
    outR = inR;
  }
  return s.bypass == 0 || s.bypass == 1;
}

void CorvelReferenceChain::Process(const CorvelChainSettings& settings, double* const* inputs,
                                   double* const* outputs, int nFrames) {
  SetSmootherWeights(settings.sampleRate);
  for (int i = 0; i < nFrames; ++i) {
    UpdateOversamplingFactor(settings.oversampling);
    CalcCoefficients(settings.targets, settings.sampleRate);
    // Both inputs are read before either output is written, so in-place
    // buffers work; bypass hands back the very input samples.
    double yL = 0.0, yR = 0.0;
    if (ProcessSample(settings, inputs[0][i], inputs[1][i], yL, yR)) {
      outputs[0][i] = yL;
      outputs[1][i] = yR;
    }
  }
}

// Compares each shelf's pots with the smoothers' current state rather than the targets, because
// the shelves were last fed that state.
bool CorvelReferenceChain::ControlsAtRest(const CorvelChainSettings& settings) {
  const CorvelTargets& t = settings.targets;
  const bool smoothersAtRest =
      mSmoothLowGainL.IsSettled(t.lowGainL) && mSmoothLowGainR.IsSettled(t.lowGainR) &&
      mSmoothHighGainL.IsSettled(t.highGainL) && mSmoothHighGainR.IsSettled(t.highGainR) &&
      mSmoothHighFreq.IsSettled(t.highFreq) && mSmoothLowFreq.IsSettled(t.lowFreq) &&
      mSmoothOutL.IsSettled(t.outL) && mSmoothOutR.IsSettled(t.outR) &&
      mSmoothLowpass.IsSettled(t.lowpass) && mSmoothHighpass.IsSettled(t.highpass);
  return smoothersAtRest && mHighShelfA.PotsAtRest(kNeutralPot, mSmoothHighGainL.state) &&
         mHighShelfB.PotsAtRest(kNeutralPot, mSmoothHighGainR.state) &&
         mLowShelfA.PotsAtRest(mSmoothLowGainL.state, kNeutralPot) &&
         mLowShelfB.PotsAtRest(mSmoothLowGainR.state, kNeutralPot);
}

bool CorvelReferenceChain::HistoryIsFinite() const {
  // Zero for finite values, NaN for anything else.
  const double check =
      mPreL * 0.0 + mPreR * 0.0 + mLaneA * 0.0 + mLaneB * 0.0 + mOutA * 0.0 + mOutB * 0.0;
  return check == 0.0;
}

// Returns every filter, oversampler and working value to silence, so the next frame starts as if
// from a fresh chain.
void CorvelReferenceChain::ClearHistory() {
  for (BAX* shelf : {&mHighShelfA, &mHighShelfB, &mLowShelfA, &mLowShelfB}) {
    shelf->ClearHistory();
  }
  mLowCutL.ClearHistory();
  mLowCutR.ClearHistory();
  mHighCutL.ClearHistory();
  mHighCutR.ClearHistory();
  for (OverSampler<double>* o :
       {&mHighCutOverL, &mHighCutOverR, &mPreampOverL, &mPreampOverR, &mDryOverL, &mDryOverR}) {
    o->Reset(kOversamplerResetSize);
  }
  mPreL = mPreR = mLaneA = mLaneB = mOutA = mOutB = 0.0;
}
