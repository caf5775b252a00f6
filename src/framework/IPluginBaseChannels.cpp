// IPluginBase: channel configurations, connections and the buffer road of
// a render block.
#include "IPluginBase.h"

#include "FiniteSamples.h"
#include "FlushDenormals.h"
#include "Log.h"
#include "SampleConversion.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Channel counts beyond this are taken for a malformed token.
constexpr long kMaxChannelsPerConfig = 1024;

// Reads "in-out" at p (no leading space, no sign) the way a "%d-%d" scan
// would: what cannot be read stays 0.
IPluginBase::ChannelIO ParseChannelIOToken(const char* p) {
  IPluginBase::ChannelIO io;
  // A count is read only when a digit starts it, so a sign, a space or an empty token leaves it
  // unwritten. strtol's result on overflow also exceeds the cap, so it is refused like any count
  // above it.
  auto readCount = [](const char* s, int* pOut, const char** pEnd) {
    if (!std::isdigit(static_cast<unsigned char>(*s))) {
      return false;
    }
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    *pEnd = end;
    if (v > kMaxChannelsPerConfig) {
      return false;
    }
    *pOut = static_cast<int>(v);
    return true;
  };
  const char* end = p;
  // The out count is read only after an in count with a dash right behind it. "2-4" gives 2 in and
  // 4 out, "2" or "2 4" leaves out unread, and "2000-4" is refused at the in count, so neither
  // field is written.
  if (readCount(p, &io.mIn, &end) && *end == '-') {
    readCount(end + 1, &io.mOut, &end);
  }
  return io;
}

} // namespace

// Splits the string at each single space and turns every token into a config in mChannelIO. It
// then makes as many input and output channels as the largest counts seen: "1-1 2-2" gives two
// configs and two channels on each side. A null string is read as one empty token, giving a single
// 0-0 config.
void IPluginBase::ParseChannelIO(const char* channelIOStr) {
  const char* p = channelIOStr ? channelIOStr : "";
  int maxIn = 0;
  int maxOut = 0;
  for (;;) {
    // Every piece between spaces becomes a config, empty ones included, so "1-1 " or a double
    // space adds a 0-0 entry.
    ChannelIO* pIO = new ChannelIO(ParseChannelIOToken(p));
    maxIn = std::max(maxIn, pIO->mIn);
    maxOut = std::max(maxOut, pIO->mOut);
    // When Add returns false the config is deleted here; the maxima above have already taken its
    // counts.
    if (!mChannelIO.Add(pIO)) {
      delete pIO;
    }
    p = std::strchr(p, ' ');
    if (!p) {
      break;
    }
    ++p;
  }

  // Each channel's mSrc or mDest points at its own slot in these arrays, so attaching a buffer
  // means writing that slot, and the block hands mInData.Get() and mOutData.Get() to the
  // processing call. Slots stay null until an attach or DisconnectToScratch fills them.
  mInData.Resize(maxIn);
  mOutData.Resize(maxOut);
  for (int i = 0; i < maxIn; ++i) {
    mInData.Get()[i] = nullptr;
    InChannel* pIn = new InChannel();
    pIn->mSrc = mInData.Get() + i;
    mInChannels.Add(pIn);
  }
  for (int i = 0; i < maxOut; ++i) {
    mOutData.Get()[i] = nullptr;
    OutChannel* pOut = new OutChannel();
    pOut->mDest = mOutData.Get() + i;
    mOutChannels.Add(pOut);
  }
}

// Default processing passes audio through: each channel present on both sides is copied from input
// to output, and outputs with no matching input are zeroed. With 1 input and 3 outputs, output 0
// gets input 0 and outputs 1 and 2 get zeros. A null output array or a block of no frames does
// nothing.
void IPluginBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  if (!outputs || nFrames <= 0) {
    return;
  }
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  const size_t bytes = sizeof(double) * static_cast<size_t>(nFrames);
  for (int i = 0; i < nOut && i < nIn; ++i) {
    if (inputs && inputs[i] && outputs[i]) {
      if (inputs[i] != outputs[i]) {
        std::memmove(outputs[i], inputs[i], bytes);
      }
      // A host's bypass must not hand on what would poison the next unit.
      SilenceNonFinite(outputs[i], nFrames);
    }
  }
  for (int i = std::min(nIn, nOut); i < nOut; ++i) {
    if (outputs[i]) {
      std::memset(outputs[i], 0, bytes);
    }
  }
}

void IPluginBase::SetBlockSize(int blockSize) {
  if (blockSize < 0) {
    blockSize = 0;
  }
  if (blockSize == mBlockSize) {
    return;
  }
  // Slots that point at a scratch buffer (connected channels after a float
  // attach, for one) must follow it when it moves, or they would dangle.
  std::vector<bool> inOnScratch, outOnScratch;
  for (int i = 0; i < NInChannels(); ++i) {
    const InChannel* pIn = mInChannels.Get(i);
    // Only a non-null slot equal to the scratch address counts; a slot still null from
    // ParseChannelIO counts as not on scratch.
    inOnScratch.push_back(*pIn->mSrc && *pIn->mSrc == pIn->mScratchBuf.Get());
  }
  for (int i = 0; i < NOutChannels(); ++i) {
    const OutChannel* pOut = mOutChannels.Get(i);
    outOnScratch.push_back(*pOut->mDest && *pOut->mDest == pOut->mScratchBuf.Get());
  }

  // Every scratch buffer must hold blockSize samples, or none changes.
  bool ok = true;
  for (int i = 0; ok && i < NInChannels(); ++i) {
    // A resize to 0 counts as success whatever Resize returns, so block size 0 never takes the
    // rollback below.
    ok = mInChannels.Get(i)->mScratchBuf.Resize(blockSize) || blockSize == 0;
  }
  for (int i = 0; ok && i < NOutChannels(); ++i) {
    ok = mOutChannels.Get(i)->mScratchBuf.Resize(blockSize) || blockSize == 0;
  }
  if (!ok) {
    // Rollback: every buffer returns to the old size, a negative old size being taken as 0, and
    // that size is what mBlockSize ends with.
    blockSize = std::max(mBlockSize, 0);
    for (int i = 0; i < NInChannels(); ++i) {
      mInChannels.Get(i)->mScratchBuf.Resize(blockSize);
    }
    for (int i = 0; i < NOutChannels(); ++i) {
      mOutChannels.Get(i)->mScratchBuf.Resize(blockSize);
    }
  }
  // After resizing, scratch buffers are zeroed and put back into the slots of disconnected
  // channels and of those found on scratch above. A connected channel holding a host buffer keeps
  // it.
  for (int i = 0; i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    std::fill_n(pIn->mScratchBuf.Get(), pIn->mScratchBuf.GetSize(), 0.0);
    if (!pIn->mConnected || inOnScratch[static_cast<size_t>(i)]) {
      DisconnectToScratch(pIn);
    }
  }
  for (int i = 0; i < NOutChannels(); ++i) {
    OutChannel* pOut = mOutChannels.Get(i);
    std::fill_n(pOut->mScratchBuf.Get(), pOut->mScratchBuf.GetSize(), 0.0);
    if (!pOut->mConnected || outOnScratch[static_cast<size_t>(i)]) {
      DisconnectToScratch(pOut);
    }
  }
  mBlockSize = blockSize;
}

// A negative count matches anything, so LegalIO(-1, 2) asks whether any config has 2 outputs. The
// loop stops at the first config that fits.
bool IPluginBase::LegalIO(int nIn, int nOut) const {
  bool legal = false;
  for (int i = 0; i < NChannelIO() && !legal; ++i) {
    const ChannelIO* pIO = mChannelIO.Get(i);
    legal = (nIn < 0 || nIn == pIO->mIn) && (nOut < 0 || nOut == pIO->mOut);
  }
  Trace(TRACE_LOC, "%d:%d:%s", nIn, nOut, legal ? "legal" : "illegal");
  return legal;
}

bool IPluginBase::GetChannelIO(int idx, int* pNIn, int* pNOut) const {
  const ChannelIO* pIO = mChannelIO.Get(idx);
  if (!pIO) {
    return false;
  }
  if (pNIn) {
    *pNIn = pIO->mIn;
  }
  if (pNOut) {
    *pNOut = pIO->mOut;
  }
  return true;
}

void IPluginBase::DisconnectToScratch(InChannel* pIn) {
  *pIn->mSrc = pIn->mScratchBuf.Get();
}
void IPluginBase::DisconnectToScratch(OutChannel* pOut) {
  *pOut->mDest = pOut->mScratchBuf.Get();
}

// Inputs from index 2 on are disconnected and fed from scratch. Outputs from index 2 on are passed
// true, which marks them connected and leaves their slots as they are.
void IPluginBase::LimitToStereoIO() {
  if (NInChannels() > 2) {
    SetInputChannelConnections(2, NInChannels() - 2, false);
  }
  if (NOutChannels() > 2) {
    SetOutputChannelConnections(2, NOutChannels() - 2, true);
  }
}

void IPluginBase::SetInputChannelConnections(int idx, int n, bool connected) {
  // The range ends at idx + n before the start is clamped, so idx -1 with n 3 touches channels 0
  // and 1 only. Indexes past the channel count are skipped.
  for (int i = std::max(idx, 0); i < idx + n && i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    if (pIn->mConnected && !connected) {
      // The scratch buffer still holds the last input converted into it; a
      // disconnected channel must read silence, not that.
      std::fill_n(pIn->mScratchBuf.Get(), pIn->mScratchBuf.GetSize(), 0.0);
    }
    pIn->mConnected = connected;
    // Connecting does not re-point the slot: the channel keeps scratch until the next attach
    // writes a buffer into it.
    if (!connected) {
      DisconnectToScratch(pIn);
    }
  }
}

void IPluginBase::SetOutputChannelConnections(int idx, int n, bool connected) {
  for (int i = std::max(idx, 0); i < idx + n && i < NOutChannels(); ++i) {
    OutChannel* pOut = mOutChannels.Get(i);
    pOut->mConnected = connected;
    if (!connected) {
      DisconnectToScratch(pOut);
    }
  }
}

bool IPluginBase::IsInChannelConnected(int chIdx) const {
  const InChannel* pIn = mInChannels.Get(chIdx);
  return pIn && pIn->mConnected;
}

bool IPluginBase::IsOutChannelConnected(int chIdx) const {
  const OutChannel* pOut = mOutChannels.Get(chIdx);
  return pOut && pOut->mConnected;
}

// ppData holds one pointer per connected channel in the range, taken in order. With n 3 and
// channel 1 disconnected, ppData[0] goes to channel 0 and ppData[1] to channel 2. Pointers go into
// the slots as given, null ones included.
bool IPluginBase::AttachInputBuffers(int idx, int n, double** ppData, int /*nFrames*/) {
  if (!ppData) {
    return false;
  }
  for (int i = std::max(idx, 0); i < idx + n && i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    if (pIn->mConnected) {
      *pIn->mSrc = *ppData++;
    }
  }
  return true;
}

// Float input is converted into the channel's scratch buffer, and the slot points there. The call
// is refused when ppData is null or FramesFit turns nFrames down. A null host pointer leaves the
// scratch with whatever it held.
bool IPluginBase::AttachInputBuffers(int idx, int n, float** ppData, int nFrames) {
  if (!ppData || !FramesFit(nFrames)) {
    return false;
  }
  for (int i = std::max(idx, 0); i < idx + n && i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    if (!pIn->mConnected) {
      continue;
    }
    const float* pSrc = *ppData++;
    double* pScratch = pIn->mScratchBuf.Get();
    if (pSrc && pScratch) {
      ConvertToDouble(pSrc, pScratch, nFrames);
    }
    *pIn->mSrc = pScratch;
  }
  return true;
}

void IPluginBase::AttachOutputBuffers(int idx, int n, double** ppData) {
  if (!ppData) {
    return;
  }
  for (int i = std::max(idx, 0); i < idx + n && i < NOutChannels(); ++i) {
    OutChannel* pOut = mOutChannels.Get(i);
    if (pOut->mConnected) {
      *pOut->mDest = *ppData++;
    }
  }
}

// Processing writes doubles into the scratch buffer; mFDest keeps the host's float buffer so
// ConvertOutputsToFloat can fill it after the block.
void IPluginBase::AttachOutputBuffers(int idx, int n, float** ppData) {
  if (!ppData) {
    return;
  }
  for (int i = std::max(idx, 0); i < idx + n && i < NOutChannels(); ++i) {
    OutChannel* pOut = mOutChannels.Get(i);
    if (pOut->mConnected) {
      *pOut->mDest = pOut->mScratchBuf.Get();
      pOut->mFDest = *ppData++;
    }
  }
}

void IPluginBase::ConvertOutputsToFloat(int nFrames, bool accumulate) {
  for (int i = 0; i < NOutChannels(); ++i) {
    OutChannel* pOut = mOutChannels.Get(i);
    // The source is read through the slot, so it is whatever buffer the channel was last given. A
    // channel missing a slot, a float target or a connection is skipped.
    const double* pSrc = *pOut->mDest;
    float* pDest = pOut->mFDest;
    if (!pOut->mConnected || !pSrc || !pDest) {
      continue;
    }
    if (accumulate) {
      AccumulateAsFloat(pSrc, pDest, nFrames);
    } else {
      ConvertToFloat(pSrc, pDest, nFrames);
    }
  }
}

// The first argument only picks the sample type; its value is never read.
bool IPluginBase::ProcessBuffers(double, int nFrames) {
  return RunDoubleBlock(nFrames, false);
}

bool IPluginBase::ProcessBuffers(float, int nFrames) {
  return RunFloatBlock(nFrames, false, false);
}

bool IPluginBase::ProcessBuffersAccumulating(float, int nFrames) {
  return RunFloatBlock(nFrames, false, true);
}

bool IPluginBase::PassThroughBuffers(double, int nFrames) {
  return RunDoubleBlock(nFrames, true);
}

bool IPluginBase::PassThroughBuffers(float, int nFrames) {
  return RunFloatBlock(nFrames, true, false);
}

void IPluginBase::RunBlock(int nFrames, bool passThrough) {
  if (passThrough) {
    // The qualified call runs this class's pass-through even when a derived class overrides
    // ProcessDoubleReplacing.
    IPluginBase::ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  } else {
    ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  }
}

bool IPluginBase::RunDoubleBlock(int nFrames, bool passThrough) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  RunBlock(nFrames, passThrough);
  return true;
}

// Conversion must follow the block because it reads the doubles the block just wrote, and both run
// inside the flush scope.
bool IPluginBase::RunFloatBlock(int nFrames, bool passThrough, bool accumulate) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  // Outputs decaying toward silence must not reach the host as subnormal
  // floats (or cost their slow conversion).
  const ScopedFlushDenormals flushDenormals;
  RunBlock(nFrames, passThrough);
  ConvertOutputsToFloat(nFrames, accumulate);
  return true;
}

void IPluginBase::ZeroScratchBuffers() {
  for (int i = 0; i < NInChannels(); ++i) {
    Core_TypedBuf<double>& buf = mInChannels.Get(i)->mScratchBuf;
    std::fill_n(buf.Get(), buf.GetSize(), 0.0);
  }
  for (int i = 0; i < NOutChannels(); ++i) {
    Core_TypedBuf<double>& buf = mOutChannels.Get(i)->mScratchBuf;
    std::fill_n(buf.Get(), buf.GetSize(), 0.0);
  }
}

void IPluginBase::SetInputLabel(int idx, const char* label) {
  if (InChannel* pIn = mInChannels.Get(idx)) {
    pIn->mLabel.Set(label);
  }
}

void IPluginBase::SetOutputLabel(int idx, const char* label) {
  if (OutChannel* pOut = mOutChannels.Get(idx)) {
    pOut->mLabel.Set(label);
  }
}

const char* IPluginBase::GetInputLabel(int idx) const {
  const InChannel* pIn = mInChannels.Get(idx);
  return pIn ? pIn->mLabel.Get() : "";
}

const char* IPluginBase::GetOutputLabel(int idx) const {
  const OutChannel* pOut = mOutChannels.Get(idx);
  return pOut ? pOut->mLabel.Get() : "";
}

namespace {

// Replaces the label at idx, or inserts it there (appends beyond the end).
void SetBusLabel(Core_PtrList<Core_String>& labels, int idx, const char* label) {
  labels.Delete(idx, true);
  Core_String* pLabel = new Core_String(label);
  // When Insert returns false the new string is deleted here, and the index is left without a
  // label because the old one was already removed.
  if (!labels.Insert(idx, pLabel)) {
    delete pLabel;
  }
}

} // namespace

void IPluginBase::SetInputBusLabel(int idx, const char* label) {
  // Only bus indexes 0 and 1 take an input label and other indexes are ignored, while output buses
  // take any non-negative index.
  if (idx == 0 || idx == 1) {
    SetBusLabel(mInputBusLabels, idx, label);
  }
}

void IPluginBase::SetOutputBusLabel(int idx, const char* label) {
  if (idx >= 0) {
    SetBusLabel(mOutputBusLabels, idx, label);
  }
}

const char* IPluginBase::GetInputBusLabel(int idx) const {
  const Core_String* pLabel = mInputBusLabels.Get(idx);
  return pLabel ? pLabel->Get() : nullptr;
}

const char* IPluginBase::GetOutputBusLabel(int idx) const {
  const Core_String* pLabel = mOutputBusLabels.Get(idx);
  return pLabel ? pLabel->Get() : nullptr;
}
