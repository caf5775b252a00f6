#include "CorvelFastChain.h"

#include "ChainBuild.h"
#include "CorvelChainConstants.h"
#include "FastMath.h"
#include "FastPreamp.h"
#include "FastPreampCascade.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kInvSqrt2 = 1.0 / kSqrt2;

// Two successive steps of one smoother, the first in lane 0.
Lanes2 TwoSteps(FastGlide& s) {
  const double first = s.Step();
  const double second = s.Step();
  return MakeLanes(first, second);
}

// Four successive steps of a cut filter's smoother: the left filter's two gangs take steps 1
// and 2, the right filter's steps 3 and 4. Gives the gangs as {pL, pR} and {qL, qR}.
template <class Isa> void FourSteps(FastFusedGlide<double>& s, Lanes2& p, Lanes2& q) {
  const double p1 = s.Step<Isa>();
  const double q1 = s.Step<Isa>();
  const double p2 = s.Step<Isa>();
  const double q2 = s.Step<Isa>();
  p = MakeLanes(p1, p2);
  q = MakeLanes(q1, q2);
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
  mPreamp.history = FastPreampCascade::History{};
}

// Mid/side encoding of the high shelves' input, or its decoding after the low shelves: a
// switch value other than 0 or 1 keeps the previous frame's lanes.
inline Lanes2 SwitchLanes(Lanes2 in, Lanes2& kept, const int leftRight) {
  if (leftRight == 1) {
    kept = in;
  } else if (leftRight == 0) {
    kept = SumAndDifference(in);
  }
  return kept;
}

// Shelf A takes the first step of its frequency smoother, shelf B the second.
template <class Isa> inline Lanes2 CorvelFastChain::PrepareLowShelves(Glides& g, const Call& call) {
  mShelves.CalcLow(Splat<Lanes2>(call.fs) / TwoSteps(g.lowFreq));
  const Lanes4 low = g.lowSide.Step<Isa>();
  mShelves.StepLowPots<Isa>(FirstOfPair<Lanes2>(low));
  return SecondOfPair<Lanes2>(low);
}

template <class Isa> inline void CorvelFastChain::PrepareHighShelves(Glides& g, const Call& call) {
  mShelves.CalcHigh(Splat<Lanes2>(call.fs) / TwoSteps(g.highFreq));
  mShelves.StepHighPots<Isa>(g.highSide.Step<Isa>());
}

// Both at once, for the same results.
template <class Isa>
inline Lanes2 CorvelFastChain::PrepareBothShelves(Glides& g, const Call& call) {
  const Lanes2 rate = Splat<Lanes2>(call.fs);
  mShelves.CalcLow(rate / TwoSteps(g.lowFreq));
  mShelves.CalcHigh(rate / TwoSteps(g.highFreq));
  const Lanes4 low = g.lowSide.Step<Isa>();
  mShelves.StepAllPots<Isa>(FirstOfPair<Lanes2>(low), g.highSide.Step<Isa>());
  return SecondOfPair<Lanes2>(low);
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
  // Where the build has registers enough, every filter's history is held in the loop's own
  // variables through the run: the processor can keep them in registers, as it cannot the
  // effect object's fields while the loop stores outputs.
  if constexpr (Isa::kManyRegisters && SETTLED) {
    Histories h{mPreamp.history,   mLowCuts.history,     mHighCutUp.history,
                mHighCuts.history, mHighCutDown.history, mShelves.history};
    ProcessFramesWith<Isa, SETTLED>(h, call, g, inL, inR, outL, outR, begin, end);
    mPreamp.history = h.preamp;
    mLowCuts.history = h.lowCut;
    mHighCutUp.history = h.up;
    mHighCuts.history = h.highCut;
    mHighCutDown.history = h.down;
    mShelves.history = h.shelves;
  } else {
    HistoryRefs h{mPreamp.history,   mLowCuts.history,     mHighCutUp.history,
                  mHighCuts.history, mHighCutDown.history, mShelves.history};
    ProcessFramesWith<Isa, SETTLED>(h, call, g, inL, inR, outL, outR, begin, end);
  }
}

template <class Isa, bool SETTLED, class H>
void CorvelFastChain::ProcessFramesWith(H& h, const Call& call, Glides& g, const double* inL,
                                        const double* inR, double* outL, double* outR, int begin,
                                        int end) {
  auto& preampH = h.preamp;
  auto& lowCutH = h.lowCut;
  auto& upH = h.up;
  auto& highCutH = h.highCut;
  auto& downH = h.down;
  auto& shelvesH = h.shelves;
  // The working values a switch outside 0 and 1 keeps.
  Lanes2 keptPre = mPre, lanesAB = mLanesAB, decoded = mDecoded;

  // What each stage handed to the next.
  Lanes2 pre{}, lowCut{}, highCut{}, high{};
  Lanes4 raised{}, filtered{};
  // The output gain of the frame the low shelf takes next.
  Lanes2 gain = State(mSmoothOutL, mSmoothOutR);

  // At the base rate the preamp has no state: its terms are worked out ahead, a stretch of
  // frames at a time and as many frames at once as the build's vectors hold, into a ring that
  // the preamp stage reads.
  constexpr int kStretch = 64;
  constexpr unsigned kRing = 2 * kStretch;
  alignas(64) double termsL[kRing];
  alignas(64) double termsR[kRing];
  int termsEnd = begin; // frames [begin, termsEnd) have their terms
  auto baseRatePre = [&](int frame) {
    if (frame >= termsEnd) {
      const int n = std::min(kStretch, end - termsEnd);
      const unsigned slot = static_cast<unsigned>(termsEnd - begin) % kRing;
      FastPreampTerms<Isa>(inL + termsEnd, termsL + slot, n);
      FastPreampTerms<Isa>(inR + termsEnd, termsR + slot, n);
      termsEnd += n;
    }
    const unsigned slot = static_cast<unsigned>(frame - begin) % kRing;
    return MakeLanes(termsL[slot], termsR[slot]);
  };

  // Frame i - k is at stage k.
  constexpr int kLast = 7;
  auto iteration = [&]<bool EDGE>(int i) {
    auto active = [&](int k) { return !EDGE || (i - k >= begin && i - k < end); };
    // Each stage takes what the stage before it made one iteration earlier. Stages 7 and 6: the
    // low shelves and the high shelves, side by side where both run.
    Lanes2 low{};
    if (!EDGE) {
      const Lanes2 lanes = SwitchLanes(highCut, lanesAB, call.leftRight);
      const Lanes4 shelved = mShelves.FilterBoth<Isa>(shelvesH, JoinPair(high, lanes),
                                                      JoinPair(gain, Splat<Lanes2>(1.0)));
      low = FirstOfPair<Lanes2>(shelved);
      high = SecondOfPair<Lanes2>(shelved);
    } else {
      if (active(kLast)) {
        low = mShelves.FilterLow<Isa>(shelvesH, high, gain);
      }
      if (active(6)) {
        const Lanes2 lanes = SwitchLanes(highCut, lanesAB, call.leftRight);
        high = mShelves.FilterHigh<Isa>(shelvesH, lanes, Splat<Lanes2>(1.0));
      }
    }
    if (active(kLast)) {
      // Decoding and the make-up gain run whatever the bypass. Bypass hands back the input,
      // read again from the host's buffer just before the output is written, so in-place
      // buffers work; a bypass value other than 0 or 1 leaves the outputs unwritten.
      const Lanes2 y = SwitchLanes(low, decoded, call.leftRight) * kMakeUpGain;
      const int frame = i - kLast;
      if (call.bypass == 1) {
        outL[frame] = inL[frame];
        outR[frame] = inR[frame];
      } else if (call.bypass == 0) {
        outL[frame] = y[0];
        outR[frame] = y[1];
      }
    }
    // The shelves' controls for their next frames, after they filtered the frames before.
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
    // Stages 5 to 3: the high cut at twice the rate, down, filter and up. The low pass runs at
    // twice the rate on the base-rate scale w.
    if (active(5)) {
      highCut = mHighCutDown.DownTwice<Isa>(downH, filtered) * 0.5;
    }
    if (active(4)) {
      if constexpr (!SETTLED) {
        Lanes2 p, q;
        FourSteps<Isa>(g.lowpass, p, q);
        mHighCuts.Calc<Isa>(call.w, p, q);
      }
      if constexpr (Isa::kWideVectors) {
        filtered = mHighCuts.ProcessPair<Isa>(highCutH, raised);
      } else {
        filtered = mHighCuts.Process<Isa>(highCutH, raised);
      }
    }
    if (active(3)) {
      raised = mHighCutUp.Up<Isa>(upH, lowCut);
    }
    // Stage 2: the low cut.
    if (active(2)) {
      if constexpr (!SETTLED) {
        Lanes2 p, q;
        FourSteps<Isa>(g.highpass, p, q);
        mLowCuts.Calc<Isa>(call.w, p, q);
      }
      lowCut = mLowCuts.Process<Isa>(lowCutH, pre);
    }
    // Stages 1 and 0: the preamp, a saturated copy of the padded input added to the input,
    // oversampled in two stages (up and down) or not at all.
    if (active(1)) {
      if (call.oversampling == 0) {
        pre = baseRatePre(i - 1);
      } else {
        if (call.oversampling == 1) {
          keptPre = mPreamp.Lower<Isa>(preampH);
        }
        pre = keptPre;
      }
    }
    if (active(0) && call.oversampling == 1) {
      mPreamp.Raise<Isa>(preampH, MakeLanes(inL[i], inR[i]));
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

  // The last frame's working values, kept for a later call whose switches are neither 0 nor 1.
  mPre = call.oversampling == 0 && end > begin ? pre : keptPre;
  mLanesAB = lanesAB;
  mDecoded = decoded;
}

// Whether every smoother and the shelves' pot smoothing are at rest; if so, every coefficient
// is brought up to date for that rest, and the frames to come need only the filters.
template <class Isa> bool CorvelFastChain::IsSettled(const Call& call) {
  const CorvelTargets& t = call.t;
  // At rest, each smoother's step (as this chain takes it) returns its state.
  const Glides g = StartGlides(t);
  const bool smoothersSettled =
      Isa::IsZero(BitDifference(g.lowSide.Next<Isa>(), g.lowSide.state)) &&
      Isa::IsZero(BitDifference(g.highSide.Next<Isa>(), g.highSide.state) |
                  BitDifference(MakeLanes(g.lowpass.Next<Isa>(), g.highpass.Next<Isa>()),
                                MakeLanes(g.lowpass.state, g.highpass.state))) &&
      mSmoothHighFreq.IsSettled(t.highFreq) && mSmoothLowFreq.IsSettled(t.lowFreq);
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
  // Every smoother has the same weights.
  const double a = mSmoothLowGainL.a;
  const double b = mSmoothLowGainL.b;
  return {
      {Lanes4{a * t.lowGainL, a * t.lowGainR, a * t.outL, a * t.outR}, Splat<Lanes4>(b),
       Lanes4{mSmoothLowGainL.state, mSmoothLowGainR.state, mSmoothOutL.state, mSmoothOutR.state}},
      {MakeLanes(a * t.highGainL, a * t.highGainR), Splat<Lanes2>(b),
       State(mSmoothHighGainL, mSmoothHighGainR)},
      {a * t.lowpass, b, mSmoothLowpass.state},
      {a * t.highpass, b, mSmoothHighpass.state},
      FastGlide::For(mSmoothLowFreq, t.lowFreq),
      FastGlide::For(mSmoothHighFreq, t.highFreq)};
}

void CorvelFastChain::EndGlides(const Glides& g) {
  mSmoothLowGainL.state = g.lowSide.state[0];
  mSmoothLowGainR.state = g.lowSide.state[1];
  mSmoothOutL.state = g.lowSide.state[2];
  mSmoothOutR.state = g.lowSide.state[3];
  mSmoothHighGainL.state = g.highSide.state[0];
  mSmoothHighGainR.state = g.highSide.state[1];
  mSmoothLowpass.state = g.lowpass.state;
  mSmoothHighpass.state = g.highpass.state;
  mSmoothLowFreq.state = g.lowFreq.state;
  mSmoothHighFreq.state = g.highFreq.state;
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

#if CORVEL_CHAIN_WIDE_BUILDS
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

bool CorvelFastChain::HistoryIsFinite() const {
  // Zero for finite values, NaN for anything else.
  const Lanes2 check = mPre * 0.0 + mLanesAB * 0.0 + mDecoded * 0.0;
  return check[0] == 0.0 && check[1] == 0.0;
}

void CorvelFastChain::ClearHistory() {
  mPreamp.history = FastPreampCascade::History{};
  mLowCuts.history = FastLowCutPair::History{};
  mHighCutUp.history = FastInterpolator<12>::History{};
  mHighCuts.history = FastHighCutPair::History{};
  mHighCutDown.history = FastDecimator<12>::History{};
  mShelves.history = FastShelves::History{};
  mPre = mLanesAB = mDecoded = Lanes2{};
}
