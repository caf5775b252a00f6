#include "CorvelFastChain.h"

#include "CorvelChainConstants.h"
#include "FastMath.h"
#include "FastPreamp.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kInvSqrt2 = 1.0 / kSqrt2;
// The 16x cascade's four decimators each return twice their sample: one exact scale for all.
constexpr double kCascadeScale = 1.0 / 16.0;

// Two successive steps of one smoother, the first in lane 0.
Lanes2 TwoSteps(FastGlide& s) {
  const double first = s.Step();
  const double second = s.Step();
  return MakeLanes(first, second);
}

// Four successive steps of a cut filter's smoother: the left filter's two gangs take steps 1
// and 2, the right filter's steps 3 and 4. Gives the gangs as {pL, pR} and {qL, qR}.
void FourSteps(FastGlide& s, Lanes2& p, Lanes2& q) {
  const Lanes2 left = TwoSteps(s);
  const Lanes2 right = TwoSteps(s);
  p = MakeLanes(left[0], right[0]);
  q = MakeLanes(left[1], right[1]);
}

Lanes2 Steps(FastGlide& a, FastGlide& b) {
  const double first = a.Step();
  return MakeLanes(first, b.Step());
}

Lanes2 State(const ParamSmoother& l, const ParamSmoother& r) {
  return MakeLanes(l.state, r.state);
}

// Mid and side from left and right, or left and right from mid and side.
Lanes2 SumAndDifference(Lanes2 lr) {
  return MakeLanes(lr[0] + lr[1], lr[0] - lr[1]) * kInvSqrt2;
}

} // namespace

CorvelFastChain::CorvelFastChain(ChainBuild build)
    : mBuild(build == ChainBuild::kReference ? ChainBuild::kBaseline : build) {}

void CorvelFastChain::SetSmootherWeights(double sampleRate) {
  const double e = std::exp(kMinusTwoPi * (1.0 / sampleRate));
  const double a = 1.0 - e;
  for (ParamSmoother* s :
       {&mSmoothLowGainL, &mSmoothLowGainR, &mSmoothHighGainL, &mSmoothHighGainR, &mSmoothHighFreq,
        &mSmoothLowFreq, &mSmoothOutL, &mSmoothOutR, &mSmoothLowpass, &mSmoothHighpass}) {
    s->a = a;
    s->b = e;
  }
}

void CorvelFastChain::UpdateOversamplingFactor(int oversampling) {
  if (oversampling != 0 && oversampling != 1) {
    return;
  }
  const bool oversampled = oversampling == 1;
  if (oversampled == mPreampOversampled) {
    return;
  }
  // Switching restarts the preamp cascade from silence.
  mPreampOversampled = oversampled;
  mPreampUp1.Clear();
  mPreampUp2.Clear();
  mPreampUp3.Clear();
  mPreampUp4.Clear();
  mPreampDown4.Clear();
  mPreampDown3.Clear();
  mPreampDown2.Clear();
  mPreampDown1.Clear();
}

// The sixteen sub-samples: raised through four levels, each turned into its preamp term
// u + shape(pad u) (the dry term and the saturated one at once), and kept for the way down.
template <class Isa> inline void CorvelFastChain::PreampRaiseStage(Lanes2 in, const Call& call) {
  if (call.oversampling != 1) {
    return;
  }
  const Lanes4 level1 = mPreampUp1.Up<Isa>(in);
  std::array<Lanes4, 2> level2;
  for (int k = 0; k < 2; ++k) {
    const Lanes2 u = k == 0 ? FirstOfPair<Lanes2>(level1) : SecondOfPair<Lanes2>(level1);
    level2[k] = mPreampUp2.Up<Isa>(u);
  }
  std::array<Lanes4, 4> level3;
  for (int k = 0; k < 4; ++k) {
    const Lanes4 pair = level2[k / 2];
    const Lanes2 u = k % 2 == 0 ? FirstOfPair<Lanes2>(pair) : SecondOfPair<Lanes2>(pair);
    level3[k] = mPreampUp3.Up<Isa>(u);
  }
  for (int k = 0; k < 8; ++k) {
    const Lanes4 pair = level3[k / 2];
    const Lanes2 u = k % 2 == 0 ? FirstOfPair<Lanes2>(pair) : SecondOfPair<Lanes2>(pair);
    mPreampSubSamples[k] = FastPreampTerm<Isa>(mPreampUp4.Up<Isa>(u));
  }
}

// Preamp: a saturated copy of the padded input added to the input, oversampled or not. A mode
// value other than 0 or 1 keeps the previous frame's value, here and in the mid/side steps.
template <class Isa> inline Lanes2 CorvelFastChain::PreampStage(Lanes2 in, const Call& call) {
  if (call.oversampling == 1) {
    std::array<Lanes2, 8> level3;
    for (int k = 0; k < 8; ++k) {
      level3[k] = mPreampDown4.DownTwice<Isa>(mPreampSubSamples[k]);
    }
    std::array<Lanes2, 4> level2;
    for (int k = 0; k < 4; ++k) {
      level2[k] = mPreampDown3.DownTwice<Isa>(JoinPair(level3[2 * k], level3[2 * k + 1]));
    }
    std::array<Lanes2, 2> level1;
    for (int k = 0; k < 2; ++k) {
      level1[k] = mPreampDown2.DownTwice<Isa>(JoinPair(level2[2 * k], level2[2 * k + 1]));
    }
    mPre = mPreampDown1.DownTwice<Isa>(JoinPair(level1[0], level1[1])) * kCascadeScale;
  } else if (call.oversampling == 0) {
    mPre = FastPreampTerm<Isa>(in);
  }
  return mPre;
}

template <class Isa, bool SETTLED>
inline Lanes2 CorvelFastChain::LowCutStage(Lanes2 pre, Glides& g, const Call& call) {
  if constexpr (!SETTLED) {
    Lanes2 p, q;
    FourSteps(g.highpass, p, q);
    mLowCuts.Calc<Isa>(call.w, p, q);
  }
  return mLowCuts.Process<Isa>(pre);
}

template <class Isa> inline Lanes4 CorvelFastChain::HighCutUpStage(Lanes2 lowCut) {
  return mHighCutUp.Up<Isa>(lowCut);
}

// The low pass runs at twice the rate on the base-rate scale w.
template <class Isa, bool SETTLED>
inline Lanes4 CorvelFastChain::HighCutFilterStage(Lanes4 raised, Glides& g, const Call& call) {
  if constexpr (!SETTLED) {
    Lanes2 p, q;
    FourSteps(g.lowpass, p, q);
    mHighCuts.Calc<Isa>(call.w, p, q);
  }
  if constexpr (Isa::kWideVectors) {
    return mHighCuts.ProcessPair<Isa>(raised);
  } else {
    return mHighCuts.Process<Isa>(raised);
  }
}

template <class Isa> inline Lanes2 CorvelFastChain::HighCutDownStage(Lanes4 filtered) {
  return mHighCutDown.DownTwice<Isa>(filtered) * 0.5;
}

// The high shelves' input: left and right, or mid and side.
inline Lanes2 CorvelFastChain::EncodeStage(Lanes2 highCut, const Call& call) {
  if (call.leftRight == 1) {
    mLanesAB = highCut;
  } else if (call.leftRight == 0) {
    mLanesAB = SumAndDifference(highCut);
  }
  return mLanesAB;
}

// Decoding, make-up gain and bypass, which hands back the input, read again from the host's
// buffer.
inline Lanes2 CorvelFastChain::OutputStage(Lanes2 low, Lanes2 in, const Call& call) {
  if (call.leftRight == 1) {
    mDecoded = low;
  } else if (call.leftRight == 0) {
    mDecoded = SumAndDifference(low);
  }
  return call.bypass == 1 ? in : mDecoded * kMakeUpGain;
}

// Shelf A takes the first step of its frequency smoother, shelf B the second.
template <class Isa> inline Lanes2 CorvelFastChain::PrepareLowShelves(Glides& g, const Call& call) {
  mShelves.CalcLow(Splat<Lanes2>(call.fs) / TwoSteps(g.lowFreq));
  mShelves.StepLowPots<Isa>(Steps(g.lowGainL, g.lowGainR));
  return Steps(g.outL, g.outR);
}

template <class Isa> inline void CorvelFastChain::PrepareHighShelves(Glides& g, const Call& call) {
  mShelves.CalcHigh(Splat<Lanes2>(call.fs) / TwoSteps(g.highFreq));
  mShelves.StepHighPots<Isa>(Steps(g.highGainL, g.highGainR));
}

// Both at once, for the same results.
template <class Isa>
inline Lanes2 CorvelFastChain::PrepareBothShelves(Glides& g, const Call& call) {
  const Lanes2 rate = Splat<Lanes2>(call.fs);
  mShelves.CalcLow(rate / TwoSteps(g.lowFreq));
  mShelves.CalcHigh(rate / TwoSteps(g.highFreq));
  const Lanes2 bass = Steps(g.lowGainL, g.lowGainR);
  mShelves.StepAllPots<Isa>(bass, Steps(g.highGainL, g.highGainR));
  return Steps(g.outL, g.outR);
}

// A frame's stages form one long chain of dependent operations, but stage k of frame i and stage
// k + 1 of frame i - 1 are independent. So frame i enters the preamp while frame i - 7 leaves
// the low shelf: every stage (and every smoother, which belongs to one stage) sees the same
// samples in the same order as frame by frame, and the processor overlaps the stages. The
// shelves' coefficients (which depend on the controls only) are worked out one iteration before
// the shelves filter their frames, and after they filtered the frames before; the low shelves'
// frame and the high shelves' later one are filtered side by side.
//
// The first and last seven iterations of a run fill and drain the pipeline: there (EDGE) a
// stage runs only when its frame is one of the run's.
template <class Isa, bool SETTLED>
void CorvelFastChain::ProcessFrames(const Call& call, Glides& g, const double* inL,
                                    const double* inR, double* outL, double* outR, int begin,
                                    int end) {
  // A bypass value other than 0 or 1 leaves the outputs unwritten.
  const bool write = call.bypass == 0 || call.bypass == 1;
  auto input = [&](int i) { return MakeLanes(inL[i], inR[i]); };
  Lanes2 pre{}, lowCut{}, highCut{}, high{};
  Lanes4 raised{}, filtered{};
  // The output gain of the frame the low shelf takes next.
  Lanes2 gain = State(mSmoothOutL, mSmoothOutR);
  // Frame i - k is at stage k.
  constexpr int kLast = 7;
  auto iteration = [&]<bool EDGE>(int i) {
    auto active = [&](int k) { return !EDGE || (i - k >= begin && i - k < end); };
    // Each stage takes what the stage before it made one iteration earlier. A frame's inputs
    // are read again (for bypass) just before its outputs are written, so in-place buffers
    // work.
    Lanes2 low{};
    if (!EDGE) {
      const Lanes4 shelved = mShelves.FilterBoth<Isa>(JoinPair(high, EncodeStage(highCut, call)),
                                                      JoinPair(gain, Splat<Lanes2>(1.0)));
      low = FirstOfPair<Lanes2>(shelved);
      high = SecondOfPair<Lanes2>(shelved);
    } else {
      if (active(kLast)) {
        low = mShelves.FilterLow<Isa>(high, gain);
      }
      if (active(6)) {
        high = mShelves.FilterHigh<Isa>(EncodeStage(highCut, call), Splat<Lanes2>(1.0));
      }
    }
    if (active(kLast)) {
      const Lanes2 y = OutputStage(low, input(i - kLast), call);
      if (write) {
        outL[i - kLast] = y[0];
        outR[i - kLast] = y[1];
      }
    }
    if constexpr (!SETTLED) {
      if (active(6) && active(5)) {
        gain = PrepareBothShelves<Isa>(g, call);
      } else if (active(6)) {
        gain = PrepareLowShelves<Isa>(g, call);
      } else if (active(5)) {
        PrepareHighShelves<Isa>(g, call);
      }
      if (active(6) || active(5)) {
        mShelves.UpdateCoefficients<Isa>();
      }
    }
    if (active(5)) {
      highCut = HighCutDownStage<Isa>(filtered);
    }
    if (active(4)) {
      filtered = HighCutFilterStage<Isa, SETTLED>(raised, g, call);
    }
    if (active(3)) {
      raised = HighCutUpStage<Isa>(lowCut);
    }
    if (active(2)) {
      lowCut = LowCutStage<Isa, SETTLED>(pre, g, call);
    }
    if (active(1)) {
      pre = PreampStage<Isa>(input(i - 1), call);
    }
    if (active(0)) {
      PreampRaiseStage<Isa>(input(i), call);
    }
  };
  const int steadyBegin = std::min(begin + kLast, end);
  int i = begin;
  for (; i < steadyBegin; ++i) {
    iteration.template operator()<true>(i);
  }
  for (; i < end; ++i) {
    iteration.template operator()<false>(i);
  }
  for (; i < end + kLast; ++i) {
    iteration.template operator()<true>(i);
  }
}

// Whether every smoother and the shelves' pot smoothing are at rest; if so, every coefficient
// is brought up to date for that rest, and the frames to come need only the filters.
template <class Isa> bool CorvelFastChain::IsSettled(const Call& call) {
  const CorvelTargets& t = call.t;
  const bool smoothersSettled =
      mSmoothLowGainL.IsSettled(t.lowGainL) && mSmoothLowGainR.IsSettled(t.lowGainR) &&
      mSmoothHighGainL.IsSettled(t.highGainL) && mSmoothHighGainR.IsSettled(t.highGainR) &&
      mSmoothHighFreq.IsSettled(t.highFreq) && mSmoothLowFreq.IsSettled(t.lowFreq) &&
      mSmoothOutL.IsSettled(t.outL) && mSmoothOutR.IsSettled(t.outR) &&
      mSmoothLowpass.IsSettled(t.lowpass) && mSmoothHighpass.IsSettled(t.highpass);
  if (!smoothersSettled) {
    return false;
  }
  // Every smoother step now returns its state: these are the coefficient inputs of every frame
  // to come in this call.
  const Lanes2 rate = Splat<Lanes2>(call.fs);
  mShelves.CalcLow(rate / State(mSmoothLowFreq, mSmoothLowFreq));
  mShelves.CalcHigh(rate / State(mSmoothHighFreq, mSmoothHighFreq));
  const Lanes2 highpass = State(mSmoothHighpass, mSmoothHighpass);
  const Lanes2 lowpass = State(mSmoothLowpass, mSmoothLowpass);
  mLowCuts.Calc<Isa>(call.w, highpass, highpass);
  mHighCuts.Calc<Isa>(call.w, lowpass, lowpass);
  return mShelves.Settle<Isa>(State(mSmoothLowGainL, mSmoothLowGainR),
                              State(mSmoothHighGainL, mSmoothHighGainR));
}

CorvelFastChain::Glides CorvelFastChain::StartGlides(const CorvelTargets& t) const {
  return {
      FastGlide::For(mSmoothLowGainL, t.lowGainL),   FastGlide::For(mSmoothLowGainR, t.lowGainR),
      FastGlide::For(mSmoothHighGainL, t.highGainL), FastGlide::For(mSmoothHighGainR, t.highGainR),
      FastGlide::For(mSmoothHighFreq, t.highFreq),   FastGlide::For(mSmoothLowFreq, t.lowFreq),
      FastGlide::For(mSmoothOutL, t.outL),           FastGlide::For(mSmoothOutR, t.outR),
      FastGlide::For(mSmoothLowpass, t.lowpass),     FastGlide::For(mSmoothHighpass, t.highpass)};
}

void CorvelFastChain::EndGlides(const Glides& g) {
  mSmoothLowGainL.state = g.lowGainL.state;
  mSmoothLowGainR.state = g.lowGainR.state;
  mSmoothHighGainL.state = g.highGainL.state;
  mSmoothHighGainR.state = g.highGainR.state;
  mSmoothHighFreq.state = g.highFreq.state;
  mSmoothLowFreq.state = g.lowFreq.state;
  mSmoothOutL.state = g.outL.state;
  mSmoothOutR.state = g.outR.state;
  mSmoothLowpass.state = g.lowpass.state;
  mSmoothHighpass.state = g.highpass.state;
}

// Frames run the full smoothing and coefficient work until everything has come to rest; from
// then on only the filters run. The check is cheap but not free, so it is made once per stretch
// of frames.
template <class Isa>
inline void CorvelFastChain::Run(const Call& call, double* const* inputs, double* const* outputs,
                                 int n) {
  constexpr int kSettleCheckInterval = 256;
  for (int i = 0; i < n;) {
    Glides glides = StartGlides(call.t);
    if (IsSettled<Isa>(call)) {
      ProcessFrames<Isa, true>(call, glides, inputs[0], inputs[1], outputs[0], outputs[1], i, n);
      return;
    }
    const int end = std::min(n, i + kSettleCheckInterval);
    ProcessFrames<Isa, false>(call, glides, inputs[0], inputs[1], outputs[0], outputs[1], i, end);
    EndGlides(glides);
    i = end;
  }
}

__attribute__((flatten)) void CorvelFastChain::RunBaseline(const Call& call, double* const* inputs,
                                                           double* const* outputs, int n) {
  Run<FastIsaBaseline>(call, inputs, outputs, n);
}

__attribute__((flatten)) bool CorvelFastChain::SettledBaseline(const Call& call) {
  return IsSettled<FastIsaBaseline>(call);
}

#if defined(__x86_64__)
__attribute__((target(CORVEL_FAST_AVX2_TARGET), flatten)) bool
CorvelFastChain::SettledAvx2(const Call& call) {
  return IsSettled<FastIsaAvx2>(call);
}

__attribute__((target(CORVEL_FAST_AVX512_TARGET), flatten)) bool
CorvelFastChain::SettledAvx512(const Call& call) {
  return IsSettled<FastIsaAvx512>(call);
}

__attribute__((target(CORVEL_FAST_AVX2_TARGET), flatten)) void
CorvelFastChain::RunAvx2(const Call& call, double* const* inputs, double* const* outputs, int n) {
  Run<FastIsaAvx2>(call, inputs, outputs, n);
}

__attribute__((target(CORVEL_FAST_AVX512_TARGET), flatten)) void
CorvelFastChain::RunAvx512(const Call& call, double* const* inputs, double* const* outputs, int n) {
  Run<FastIsaAvx512>(call, inputs, outputs, n);
}
#else
bool CorvelFastChain::SettledAvx2(const Call& call) {
  return SettledBaseline(call);
}
bool CorvelFastChain::SettledAvx512(const Call& call) {
  return SettledBaseline(call);
}
void CorvelFastChain::RunAvx2(const Call& call, double* const* inputs, double* const* outputs,
                              int n) {
  RunBaseline(call, inputs, outputs, n);
}
void CorvelFastChain::RunAvx512(const Call& call, double* const* inputs, double* const* outputs,
                                int n) {
  RunBaseline(call, inputs, outputs, n);
}
#endif

void CorvelFastChain::Process(const CorvelChainSettings& settings, double* const* inputs,
                              double* const* outputs, int nFrames) {
  SetSmootherWeights(settings.sampleRate);
  if (nFrames <= 0) {
    return;
  }
  const Call call{
      settings.targets,      settings.sampleRate, settings.sampleRate / kCutFrequencyDivisor,
      settings.oversampling, settings.leftRight,  settings.bypass};
  // The switch acts on the first frame; on the others it would find the cascade already set.
  UpdateOversamplingFactor(call.oversampling);
  switch (mBuild) {
  case ChainBuild::kAvx512:
    RunAvx512(call, inputs, outputs, nFrames);
    return;
  case ChainBuild::kAvx2:
    RunAvx2(call, inputs, outputs, nFrames);
    return;
  case ChainBuild::kBaseline:
  case ChainBuild::kReference:
    break;
  }
  RunBaseline(call, inputs, outputs, nFrames);
}

bool CorvelFastChain::ControlsAtRest(const CorvelChainSettings& settings) {
  const Call call{
      settings.targets,      settings.sampleRate, settings.sampleRate / kCutFrequencyDivisor,
      settings.oversampling, settings.leftRight,  settings.bypass};
  switch (mBuild) {
  case ChainBuild::kAvx512:
    return SettledAvx512(call);
  case ChainBuild::kAvx2:
    return SettledAvx2(call);
  case ChainBuild::kBaseline:
  case ChainBuild::kReference:
    break;
  }
  return SettledBaseline(call);
}
