// The per-sample chain of Corvel, both channels side by side.
#include "Corvel.h"

#include "PreampShape.h"

#include <algorithm>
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

Lanes2 ShapeLanes(Lanes2 x) { return MakeLanes(PreampShape(x[0]), PreampShape(x[1])); }
Lanes2 Identity(Lanes2 x) { return x; }

// Two successive steps of one smoother, the first in lane 0.
Lanes2 TwoSteps(ParamSmoother& s, double target) {
  const double first = s.Step(target);
  const double second = s.Step(target);
  return MakeLanes(first, second);
}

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
  for (OverSampler<Lanes2>* o : {&mPreampOver, &mDryOver}) {
    if (o->Factor() != factor) {
      o->SetFactor(factor);
      o->Reset(kOversamplerResetSize);
    }
  }
}

void Corvel::CalcCoefficients(double fs) {
  const Lanes2 rate = Splat<Lanes2>(fs);
  // Shelf A takes the first step of its frequency smoother, shelf B the second.
  mHighShelves.Calc(rate / TwoSteps(mSmoothHighFreq, mHighFreq));
  mLowShelves.Calc(rate / TwoSteps(mSmoothLowFreq, mLowFreq));

  // Each cut filter's two gangs take two successive smoother steps: the left
  // filter steps 1 and 2, the right steps 3 and 4. The low pass runs at twice
  // the rate but is given the base-rate scale on purpose.
  const Lanes2 w = Splat<Lanes2>(fs / kCutFrequencyDivisor);
  Lanes2 p = TwoSteps(mSmoothHighpass, mHighpass); // pL, qL
  Lanes2 q = TwoSteps(mSmoothHighpass, mHighpass); // pR, qR
  mLowCuts.Calc(w, MakeLanes(p[0], q[0]), MakeLanes(p[1], q[1]));
  p = TwoSteps(mSmoothLowpass, mLowpass);
  q = TwoSteps(mSmoothLowpass, mLowpass);
  mHighCuts.Calc(w, MakeLanes(p[0], q[0]), MakeLanes(p[1], q[1]));
}

bool Corvel::IsSettled(double fs) {
  const bool smoothersSettled =
      mSmoothLowGainL.IsSettled(mLowGainL) && mSmoothLowGainR.IsSettled(mLowGainR) &&
      mSmoothHighGainL.IsSettled(mHighGainL) && mSmoothHighGainR.IsSettled(mHighGainR) &&
      mSmoothHighFreq.IsSettled(mHighFreq) && mSmoothLowFreq.IsSettled(mLowFreq) &&
      mSmoothOutL.IsSettled(mOutL) && mSmoothOutR.IsSettled(mOutR) &&
      mSmoothLowpass.IsSettled(mLowpass) && mSmoothHighpass.IsSettled(mHighpass);
  if (!smoothersSettled) {
    return false;
  }
  // Every smoother step now returns its state: these are the coefficient
  // inputs of every frame to come in this call.
  CalcCoefficients(fs);
  const Lanes2 treble = MakeLanes(mSmoothHighGainL.state, mSmoothHighGainR.state);
  const Lanes2 bass = MakeLanes(mSmoothLowGainL.state, mSmoothLowGainR.state);
  return mHighShelves.Settle(Splat<Lanes2>(kNeutralPot), treble) &&
         mLowShelves.Settle(bass, Splat<Lanes2>(kNeutralPot));
}

template <bool SETTLED> Lanes2 Corvel::ProcessFrame(Lanes2 in, const Modes& modes) {
  // Preamp: a saturated copy of the padded input added to the input. When
  // oversampled, the dry term goes through the same cascades so the two stay
  // aligned.
  if (modes.oversampling == 1) {
    mPre = mPreampOver.Process(kInputPad * in, ShapeLanes) + mDryOver.Process(in, Identity);
  } else if (modes.oversampling == 0) {
    mPre = ShapeLanes(kInputPad * in) + in;
  }

  const Lanes2 lowCut = mLowCuts.Process(mPre);
  const Lanes2 highCut =
      mHighCutOver.Process(lowCut, [this](Lanes2 x) { return mHighCuts.Process(x); });

  if (modes.leftRight == 1) {
    mLanesAB = highCut;
  } else if (modes.leftRight == 0) {
    mLanesAB = MakeLanes(highCut[0] + highCut[1], highCut[0] - highCut[1]) / kSqrt2;
  }

  // The output gain sits between the two shelves.
  Lanes2 low;
  if constexpr (SETTLED) {
    const Lanes2 high = mHighShelves.ProcessSettled(mLanesAB);
    low = mLowShelves.ProcessSettled(high * MakeLanes(mSmoothOutL.state, mSmoothOutR.state));
  } else {
    const Lanes2 treble =
        MakeLanes(mSmoothHighGainL.Step(mHighGainL), mSmoothHighGainR.Step(mHighGainR));
    const Lanes2 high = mHighShelves.Process(mLanesAB, Splat<Lanes2>(kNeutralPot), treble);
    const Lanes2 gain = MakeLanes(mSmoothOutL.Step(mOutL), mSmoothOutR.Step(mOutR));
    const Lanes2 bass =
        MakeLanes(mSmoothLowGainL.Step(mLowGainL), mSmoothLowGainR.Step(mLowGainR));
    low = mLowShelves.Process(high * gain, bass, Splat<Lanes2>(kNeutralPot));
  }

  if (modes.leftRight == 1) {
    mDecoded = low;
  } else if (modes.leftRight == 0) {
    mDecoded = MakeLanes(low[0] + low[1], low[0] - low[1]) / kSqrt2;
  }
  return modes.bypass == 1 ? in : mDecoded * kMakeUpGain;
}

template <bool SETTLED>
void Corvel::ProcessFrames(const double* inL, const double* inR, double* outL, double* outR,
                           int begin, int end, const Modes& modes, double fs) {
  // A bypass value other than 0 or 1 leaves the outputs unwritten.
  const bool write = modes.bypass == 0 || modes.bypass == 1;
  for (int i = begin; i < end; ++i) {
    if constexpr (!SETTLED) {
      CalcCoefficients(fs);
    }
    // Both inputs are read before either output is written, so in-place
    // buffers work; bypass hands back the very input samples.
    const Lanes2 y = ProcessFrame<SETTLED>(MakeLanes(inL[i], inR[i]), modes);
    if (write) {
      outL[i] = y[0];
      outR[i] = y[1];
    }
  }
}

void Corvel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  SetSmootherWeights();
  if (nFrames <= 0) {
    return;
  }
  const double fs = GetSampleRate();
  const Modes modes{GetParam(kOversampling)->Int(), GetParam(kMidSide)->Int(),
                    GetParam(kBypass)->Int()};
  // The switch acts on the first frame; on the others it would find the
  // factors already set.
  UpdateOversamplingFactor(modes.oversampling);

  // Frames run the full smoothing and coefficient work until everything has
  // come to rest; from then on only the filters run. The check is cheap but
  // not free, so it is made once per stretch of frames.
  constexpr int kSettleCheckInterval = 64;
  for (int i = 0; i < nFrames;) {
    if (IsSettled(fs)) {
      ProcessFrames<true>(inputs[0], inputs[1], outputs[0], outputs[1], i, nFrames, modes, fs);
      return;
    }
    const int end = std::min(nFrames, i + kSettleCheckInterval);
    ProcessFrames<false>(inputs[0], inputs[1], outputs[0], outputs[1], i, end, modes, fs);
    i = end;
  }
}
