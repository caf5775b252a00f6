// The per-sample chain of Corvel, both channels side by side.
#include "Corvel.h"

#include "FiniteSamples.h"
#include "FlushDenormals.h"
#include "PreampShape.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

constexpr double kInputPad = 0.5623413251903491;  // -5 dB into the preamp shaper
constexpr double kNeutralPot = 0.095;             // the shelf pot a stage does not move
constexpr double kSqrt2 = 1.4142135623730951;     // mid/side scaling
constexpr double kMakeUpGain = 89.12509381337455; // +39 dB after the two lossy shelves
constexpr double kCutFrequencyDivisor = 25.0;
constexpr int kOversamplerResetSize = 1024;
// The smoother pole: a 1 Hz one-pole low-pass at any sample rate.
constexpr double kMinusTwoPi = -6.283185307179586;

// The oversampled preamp: the shaper on the saturated lanes (0 and 1), the dry
// lanes as they are. Two sub-samples' saturated lanes make one four-lane shape.
struct ShapeSaturatedLanes {
  Lanes4 operator()(Lanes4 x) const {
    const Lanes2 shaped = PreampShapeLanes(MakeLanes(x[0], x[1]));
    return Lanes4{shaped[0], shaped[1], x[2], x[3]};
  }
  void operator()(Lanes4& a, Lanes4& b) const {
    const Lanes4 shaped = PreampShapeLanes(__builtin_shufflevector(a, b, 0, 1, 4, 5));
    a = __builtin_shufflevector(shaped, a, 0, 1, 6, 7);
    b = __builtin_shufflevector(shaped, b, 2, 3, 6, 7);
  }
};

// Two successive steps of one smoother, the first in lane 0.
Lanes2 TwoSteps(ParamSmoother& s, double target) {
  const double first = s.Glide(target);
  const double second = s.Glide(target);
  return MakeLanes(first, second);
}

// Four successive steps of a cut filter's smoother: the left filter's two
// gangs take steps 1 and 2, the right filter's steps 3 and 4. Returns the
// gangs as {pL, pR} and {qL, qR}.
void FourSteps(ParamSmoother& s, double target, Lanes2& p, Lanes2& q) {
  const Lanes2 left = TwoSteps(s, target);
  const Lanes2 right = TwoSteps(s, target);
  p = MakeLanes(left[0], right[0]);
  q = MakeLanes(left[1], right[1]);
}

Lanes2 State(const ParamSmoother& l, const ParamSmoother& r) {
  return MakeLanes(l.state, r.state);
}

Lanes2 Encode(Lanes2 lr) {
  return MakeLanes(lr[0] + lr[1], lr[0] - lr[1]) / kSqrt2;
}

} // namespace

std::array<std::pair<ParamSmoother*, double>, 10> Corvel::SmoothersAndTargets() {
  return {{{&mSmoothLowGainL, mLowGainL},
           {&mSmoothLowGainR, mLowGainR},
           {&mSmoothHighGainL, mHighGainL},
           {&mSmoothHighGainR, mHighGainR},
           {&mSmoothHighFreq, mHighFreq},
           {&mSmoothLowFreq, mLowFreq},
           {&mSmoothOutL, mOutL},
           {&mSmoothOutR, mOutR},
           {&mSmoothLowpass, mLowpass},
           {&mSmoothHighpass, mHighpass}}};
}

void Corvel::SetSmootherWeights() {
  const double e = std::exp(kMinusTwoPi * (1.0 / GetSampleRate()));
  const double a = 1.0 - e;
  for (auto [smoother, target] : SmoothersAndTargets()) {
    smoother->a = a;
    smoother->b = e;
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
  if (mPreampOver.Factor() != factor) {
    mPreampOver.SetFactor(factor);
    mPreampOver.Reset(kOversamplerResetSize);
  }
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
  const Lanes2 rate = Splat<Lanes2>(fs);
  const Lanes2 w = Splat<Lanes2>(fs / kCutFrequencyDivisor);
  mHighShelves.Calc(rate / State(mSmoothHighFreq, mSmoothHighFreq));
  mLowShelves.Calc(rate / State(mSmoothLowFreq, mSmoothLowFreq));
  const Lanes2 highpass = State(mSmoothHighpass, mSmoothHighpass);
  const Lanes2 lowpass = State(mSmoothLowpass, mSmoothLowpass);
  mLowCuts.Calc(w, highpass, highpass);
  mHighCuts.Calc(w, lowpass, lowpass);
  return mHighShelves.Settle(Splat<Lanes2>(kNeutralPot),
                             State(mSmoothHighGainL, mSmoothHighGainR)) &&
         mLowShelves.Settle(State(mSmoothLowGainL, mSmoothLowGainR), Splat<Lanes2>(kNeutralPot));
}

// Preamp: a saturated copy of the padded input added to the input. When
// oversampled, the dry term goes through the same cascades so the two stay
// aligned. A mode value other than 0 or 1 keeps the previous frame's value,
// here and in the mid/side steps below.
// The oversampled preamp in two pipeline stages: the cascades up and the
// shaper, then the cascades down.
inline void Corvel::PreampRaiseStage(Lanes2 in, const Modes& modes) {
  if (modes.oversampling == 1) {
    const Lanes2 padded = kInputPad * in;
    mPreampOver.Raise(Lanes4{padded[0], padded[1], in[0], in[1]}, ShapeSaturatedLanes{});
  }
}

inline Lanes2 Corvel::PreampStage(Lanes2 in, const Modes& modes) {
  if (modes.oversampling == 1) {
    const Lanes4 terms = mPreampOver.Lower();
    mPre = MakeLanes(terms[0] + terms[2], terms[1] + terms[3]);
  } else if (modes.oversampling == 0) {
    mPre = PreampShapeLanes(kInputPad * in) + in;
  }
  return mPre;
}

// The cut filters' w is the base-rate scale, also for the low pass, which
// runs at twice the rate.
template <bool SETTLED> Lanes2 Corvel::LowCutStage(Lanes2 pre, double fs) {
  if constexpr (!SETTLED) {
    Lanes2 p, q;
    FourSteps(mSmoothHighpass, mHighpass, p, q);
    mLowCuts.Calc(Splat<Lanes2>(fs / kCutFrequencyDivisor), p, q);
  }
  return mLowCuts.Process(pre);
}

// The high cut runs at twice the rate, in three stages of the pipeline: up,
// the filter on both sub-samples, and down.
template <bool SETTLED>
Corvel::SubSamples Corvel::HighCutFilterStage(SubSamples raised, double fs) {
  if constexpr (!SETTLED) {
    Lanes2 p, q;
    FourSteps(mSmoothLowpass, mLowpass, p, q);
    mHighCuts.Calc(Splat<Lanes2>(fs / kCutFrequencyDivisor), p, q);
  }
  const Lanes2 first = mHighCuts.Process(raised[0]);
  return {first, mHighCuts.Process(raised[1])};
}

// A gliding frame's inputs of the high shelf's coefficients: the frequency
// scale is set, the treble pots are returned.
inline Lanes2 Corvel::GlideHighShelfInputs(double fs) {
  // Shelf A takes the first step of its frequency smoother, shelf B the second.
  mHighShelves.Calc(Splat<Lanes2>(fs) / TwoSteps(mSmoothHighFreq, mHighFreq));
  return MakeLanes(mSmoothHighGainL.Glide(mHighGainL), mSmoothHighGainR.Glide(mHighGainR));
}

// The same for the low shelf: the bass pots, and the frame's output gain,
// which sits between the two shelves.
inline Lanes2 Corvel::GlideLowShelfInputs(double fs, Lanes2& bass) {
  mLowShelves.Calc(Splat<Lanes2>(fs) / TwoSteps(mSmoothLowFreq, mLowFreq));
  bass = MakeLanes(mSmoothLowGainL.Glide(mLowGainL), mSmoothLowGainR.Glide(mLowGainR));
  return MakeLanes(mSmoothOutL.Glide(mOutL), mSmoothOutR.Glide(mOutR));
}

// The high shelf's coefficients for a frame.
template <bool SETTLED> void Corvel::PrepareHighShelf(double fs) {
  if constexpr (!SETTLED) {
    const Lanes2 treble = GlideHighShelfInputs(fs);
    mHighShelves.Prepare(Splat<Lanes2>(kNeutralPot), treble);
  }
}

template <bool SETTLED> Lanes2 Corvel::HighShelfStage(Lanes2 highCut, const Modes& modes) {
  if (modes.leftRight == 1) {
    mLanesAB = highCut;
  } else if (modes.leftRight == 0) {
    mLanesAB = Encode(highCut);
  }
  return SETTLED ? mHighShelves.ProcessSettled(mLanesAB) : mHighShelves.Filter(mLanesAB);
}

// The low shelf's coefficients for a frame; returns the frame's output gain.
template <bool SETTLED> Lanes2 Corvel::PrepareLowShelf(double fs) {
  if constexpr (SETTLED) {
    return State(mSmoothOutL, mSmoothOutR);
  } else {
    Lanes2 bass;
    const Lanes2 gain = GlideLowShelfInputs(fs, bass);
    mLowShelves.Prepare(bass, Splat<Lanes2>(kNeutralPot));
    return gain;
  }
}

// PrepareLowShelf for one frame and PrepareHighShelf for the next while
// gliding, with the two shelves' coefficients computed side by side.
inline Lanes2 Corvel::PrepareShelves(double fs) {
  Lanes2 bass;
  const Lanes2 gain = GlideLowShelfInputs(fs, bass);
  const Lanes2 treble = GlideHighShelfInputs(fs);
  const Lanes2 neutral = Splat<Lanes2>(kNeutralPot);
  BasicBAX<Lanes2>::PreparePair(mLowShelves, bass, neutral, mHighShelves, neutral, treble);
  return gain;
}

// Bypass hands back the input, read again from the host's buffer.
template <bool SETTLED>
Lanes2 Corvel::LowShelfStage(Lanes2 high, Lanes2 in, Lanes2 gain, const Modes& modes) {
  const Lanes2 low =
      SETTLED ? mLowShelves.ProcessSettled(high * gain) : mLowShelves.Filter(high * gain);
  if (modes.leftRight == 1) {
    mDecoded = low;
  } else if (modes.leftRight == 0) {
    mDecoded = Encode(low); // the same sum and difference decode
  }
  return modes.bypass == 1 ? in : mDecoded * kMakeUpGain;
}

// A frame's stages form one long chain of dependent divisions, but stage k of
// frame i and stage k + 1 of frame i - 1 are independent. So frame i enters
// the preamp while frame i - 7 leaves the low shelf: every stage (and every
// smoother, which belongs to one stage) sees the same samples in the same
// order as frame by frame, and the processor can overlap the stages. The
// longest stage bounds how many frames must be in flight at once, so the
// high cut's half-band filters and its filter pair are stages of their own,
// and each shelf's coefficients (which depend on the controls only) are
// worked out one iteration before the shelf filters its frame (and after it
// filtered the frame before, whose coefficients they replace).
template <bool SETTLED, bool WIDE>
void Corvel::ProcessFramesPipelined(const double* inL, const double* inR, double* outL,
                                    double* outR, int begin, int end, const Modes& modes,
                                    double fs) {
  // A bypass value other than 0 or 1 leaves the outputs unwritten.
  const bool write = modes.bypass == 0 || modes.bypass == 1;
  auto input = [&](int i) { return MakeLanes(inL[i], inR[i]); };
  auto inBlock = [&](int i) { return i >= begin && i < end; };
  Lanes2 pre{}, lowCut{}, highCut{}, high{};
  SubSamples raised{}, filtered{};
  // The output gain of the frame the low shelf takes next.
  Lanes2 gain{};
  // Frame i - k is at stage k.
  constexpr int kLast = kPipelineStages - 1;
  for (int i = begin; i < end + kLast; ++i) {
    // Each stage takes what the stage before it made one step earlier.
    if (inBlock(i - kLast)) {
      // A frame's inputs are read again (for bypass) just before its outputs
      // are written, so in-place buffers work.
      const Lanes2 y = LowShelfStage<SETTLED>(high, input(i - kLast), gain, modes);
      if (write) {
        outL[i - kLast] = y[0];
        outR[i - kLast] = y[1];
      }
    }
    if (inBlock(i - 6)) {
      high = HighShelfStage<SETTLED>(highCut, modes);
    }
    if (!SETTLED && WIDE && inBlock(i - 6) && inBlock(i - 5)) {
      gain = PrepareShelves(fs);
    } else {
      if (inBlock(i - 6)) {
        gain = PrepareLowShelf<SETTLED>(fs);
      }
      if (inBlock(i - 5)) {
        PrepareHighShelf<SETTLED>(fs);
      }
    }
    if (inBlock(i - 5)) {
      highCut = mHighCutOver.Lower2x(filtered);
    }
    if (inBlock(i - 4)) {
      filtered = HighCutFilterStage<SETTLED>(raised, fs);
    }
    if (inBlock(i - 3)) {
      raised = mHighCutOver.Raise2x(lowCut);
    }
    if (inBlock(i - 2)) {
      lowCut = LowCutStage<SETTLED>(pre, fs);
    }
    if (inBlock(i - 1)) {
      pre = PreampStage(input(i - 1), modes);
    }
    if (inBlock(i)) {
      PreampRaiseStage(input(i), modes);
    }
  }
}

// The chain's frames, compiled once per ChainBuild and chosen by what the
// processor supports. The builds perform the same operations in the same
// order; four-lane values simply take one instruction instead of two.
template <bool WIDE>
inline void Corvel::RunChain(double** inputs, double** outputs, int nFrames, const Modes& modes,
                             double fs) {
  // Frames run the full smoothing and coefficient work until everything has
  // come to rest; from then on only the filters run. The check is cheap but
  // not free, so it is made once per stretch of frames.
  constexpr int kSettleCheckInterval = 256;
  for (int i = 0; i < nFrames;) {
    if (IsSettled(fs)) {
      ProcessFramesPipelined<true, WIDE>(inputs[0], inputs[1], outputs[0], outputs[1], i, nFrames,
                                         modes, fs);
      return;
    }
    // Smoothers already at rest are not stepped in this stretch.
    for (auto [smoother, target] : SmoothersAndTargets()) {
      smoother->CheckSettled(target);
    }
    const int end = std::min(nFrames, i + kSettleCheckInterval);
    ProcessFramesPipelined<false, WIDE>(inputs[0], inputs[1], outputs[0], outputs[1], i, end, modes,
                                        fs);
    i = end;
  }
}

#if defined(__x86_64__)
#define CORVEL_WIDE_VECTOR_BUILDS 1

namespace {
// Asked once when the library loads, not on the audio thread's first render
// (a function-local static would take a guard there).
const Corvel::ChainBuild sWidestSupported = [] {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
    return Corvel::ChainBuild::kAvx512;
  }
  return __builtin_cpu_supports("avx2") ? Corvel::ChainBuild::kAvx2 : Corvel::ChainBuild::kBaseline;
}();
} // namespace

__attribute__((target("avx2"), flatten)) void Corvel::RunChainAvx2(double** inputs,
                                                                   double** outputs, int nFrames,
                                                                   const Modes& modes, double fs) {
  RunChain<true>(inputs, outputs, nFrames, modes, fs);
}

// The same vector widths as the AVX2 build; what it gains is the register file
// of 32 vector registers, so fewer working values are spilled to memory.
__attribute__((target("avx512f,avx512vl"), flatten)) void
Corvel::RunChainAvx512(double** inputs, double** outputs, int nFrames, const Modes& modes,
                       double fs) {
  RunChain<true>(inputs, outputs, nFrames, modes, fs);
}

Corvel::ChainBuild Corvel::WidestSupportedChainBuild() {
  return sWidestSupported;
}
#else
Corvel::ChainBuild Corvel::WidestSupportedChainBuild() {
  return ChainBuild::kBaseline;
}
#endif

__attribute__((flatten)) void Corvel::RunChainBaseline(double** inputs, double** outputs,
                                                       int nFrames, const Modes& modes, double fs) {
  RunChain<false>(inputs, outputs, nFrames, modes, fs);
}

void Corvel::RunWidestChain(double** inputs, double** outputs, int nFrames, const Modes& modes,
                            double fs) {
#ifdef CORVEL_WIDE_VECTOR_BUILDS
  switch (std::min(sWidestSupported, sWidestAllowed)) {
  case ChainBuild::kAvx512:
    RunChainAvx512(inputs, outputs, nFrames, modes, fs);
    return;
  case ChainBuild::kAvx2:
    RunChainAvx2(inputs, outputs, nFrames, modes, fs);
    return;
  case ChainBuild::kBaseline:
    break;
  }
#endif
  RunChainBaseline(inputs, outputs, nFrames, modes, fs);
}

// A NaN or infinite input sample is heard as silence: the frames run on
// copies of the inputs with such samples made 0, a stretch at a time (in place
// too: a stretch is copied before its outputs are written). Stretches give
// the same bits as one run.
void Corvel::RunOnFiniteCopies(double** inputs, double** outputs, int nFrames, const Modes& modes,
                               double fs) {
  constexpr int kStretch = 64;
  double finiteL[kStretch], finiteR[kStretch];
  for (int i = 0; i < nFrames; i += kStretch) {
    const int n = std::min(kStretch, nFrames - i);
    CopyFinite(inputs[0] + i, finiteL, n);
    CopyFinite(inputs[1] + i, finiteR, n);
    double* in[2] = {finiteL, finiteR};
    double* out[2] = {outputs[0] + i, outputs[1] + i};
    RunWidestChain(in, out, n, modes, fs);
  }
}

// Every stage's state feeds its own output in the same frame, and the stages
// run in series, so a NaN or an infinity anywhere in the filters shows in the
// last frame's working values (which run on whatever the bypass).
bool Corvel::ChainStateIsFinite() const {
  const Lanes2 check = mPre * 0.0 + mLanesAB * 0.0 + mDecoded * 0.0;
  return check[0] == 0.0 && check[1] == 0.0;
}

void Corvel::ClearChainState() {
  mHighShelves.ClearHistory();
  mLowShelves.ClearHistory();
  mLowCuts.ClearHistory();
  mHighCuts.ClearHistory();
  mHighCutOver.Reset(kOversamplerResetSize);
  mPreampOver.Reset(kOversamplerResetSize);
  mPre = mLanesAB = mDecoded = Lanes2{};
}

void Corvel::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  // Decaying filter states would otherwise crawl through subnormal numbers
  // once the input falls silent.
  const ScopedFlushDenormals flushDenormals;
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
  // The filters are stable at every supported rate, so their gain is
  // bounded and input within this limit cannot overflow anywhere in the
  // chain. Beyond it, or with a NaN or an infinity, the block's outputs are
  // checked too.
  constexpr double kTameInputLimit = 1e100;
  const bool tame = AllWithin(inputs[0], nFrames, kTameInputLimit) &&
                    AllWithin(inputs[1], nFrames, kTameInputLimit);
  if (tame) {
    RunWidestChain(inputs, outputs, nFrames, modes, fs);
  } else {
    RunOnFiniteCopies(inputs, outputs, nFrames, modes, fs);
  }
  // An overflow (an absurd input, say) made something non-finite: the block's
  // bad samples are silenced and the filters start again from the next block.
  const bool stateFinite = ChainStateIsFinite();
  if (!tame || !stateFinite) {
    SilenceNonFinite(outputs[0], nFrames);
    SilenceNonFinite(outputs[1], nFrames);
  }
  if (!stateFinite) {
    ClearChainState();
  }
}
