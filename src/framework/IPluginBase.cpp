/*
 * Implements the plug-in base that the API bindings drive. It owns the parameters, the presets,
 * the channel configurations, and one InChannel or OutChannel per slot of the mInData and mOutData
 * pointer arrays. Bindings attach host buffers into those slots, through a per-channel scratch
 * buffer for float hosts, then call ProcessBuffers. That hands the slot arrays to the virtual
 * ProcessDoubleReplacing and, for float hosts, converts the scratch outputs back. Plug-in state is
 * one double per parameter in index order. Each preset holds such a chunk, which is restored
 * through UnserializeState and captured through SerializeState. Parameter and state changes take
 * mMutex.
 */
#include "IPluginBase.h"

#include "Base64.h"
#include "FiniteSamples.h"
#include "FixedText.h"
#include "FlushDenormals.h"
#include "IGraphics.h"
#include "Log.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A double sample as a float host receives it. Beyond the float range the
// conversion would give an infinity, which no host should be handed: such a
// sample becomes the largest float of its sign instead.
inline float ToFloatSample(double x) {
  // A NaN fails both comparisons and passes through as a float NaN.
  const double limited = x > FLT_MAX ? FLT_MAX : (x < -FLT_MAX ? -FLT_MAX : x);
  return static_cast<float>(limited);
}

// Channel counts beyond this are taken for a malformed token.
constexpr long kMaxChannelsPerConfig = 1024;

// Reads "in-out" at p (no leading space, no sign) the way a "%d-%d" scan
// would: what cannot be read stays 0.
IPluginBase::ChannelIO ParseChannelIOToken(const char* p) {
  IPluginBase::ChannelIO io;
  auto readCount = [](const char* s, int* pOut, const char** pEnd) {
    // The digit test refuses signs and spaces, which strtol would otherwise accept.
    if (!std::isdigit(static_cast<unsigned char>(*s))) {
      return false;
    }
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    *pEnd = end;
    // An over-limit count leaves its field at 0. For example, "2-2" gives 2/2, "2-x" gives 2/0,
    // and "5000-2" gives 0/0, because the output count is then never read.
    if (v > kMaxChannelsPerConfig) {
      return false;
    }
    *pOut = static_cast<int>(v);
    return true;
  };
  const char* end = p;
  if (readCount(p, &io.mIn, &end) && *end == '-') {
    readCount(end + 1, &io.mOut, &end);
  }
  return io;
}

// The marker MakePresetFromNamedParams leaves in slots no pair wrote.
constexpr double kUnsetPresetValue = 9.999e-8;

} // namespace

IPluginBase::IPluginBase(int nParams, const char* channelIOStr, int nPresets,
                         const char* effectName, const char* productName, const char* mfrName,
                         int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
                         bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
    : mLatency(latency), mUniqueID(uniqueID), mMfrID(mfrID), mVersion(vendorVersion), mAPI(plugAPI),
      mStateChunks(plugDoesChunks), mIsInst(plugIsInst), mDoesMIDI(plugDoesMidi) {
  Trace(TRACE_LOC, "%s:%s", effectName ? effectName : "", CurrentTime());

  // Each parameter is only allocated here; the plug-in still has to Init each one.
  for (int i = 0; i < nParams; ++i) {
    mParams.Add(new IParam());
  }
  for (int i = 0; i < nPresets; ++i) {
    mPresets.Add(new IPreset());
  }
  CopyFixedText(mEffectName, effectName);
  CopyFixedText(mProductName, productName);
  CopyFixedText(mMfrName, mfrName);
  // Parsing the configurations also creates the channel slots, so this comes after the fixed
  // fields are set.
  ParseChannelIO(channelIOStr);
}

IPluginBase::~IPluginBase() {
  // The editor is deleted before the parameters whose values it mirrors.
  delete mGraphics;
  mGraphics = nullptr;
  mParams.Empty(true);
  mPresets.Empty(true);
  mInChannels.Empty(true);
  mOutChannels.Empty(true);
  mChannelIO.Empty(true);
  mInputBusLabels.Empty(true);
  mOutputBusLabels.Empty(true);
  mParamGroups.Empty(true);
}

void IPluginBase::ParseChannelIO(const char* channelIOStr) {
  // A null string is parsed as empty, which gives one 0-0 configuration.
  const char* p = channelIOStr ? channelIOStr : "";
  int maxIn = 0;
  int maxOut = 0;
  // Each space starts a new token, so "1-1 2-2" gives two configurations with maxIn 2 and maxOut
  // 2. Two spaces in a row give an empty 0-0 token.
  for (;;) {
    ChannelIO* pIO = new ChannelIO(ParseChannelIOToken(p));
    maxIn = std::max(maxIn, pIO->mIn);
    maxOut = std::max(maxOut, pIO->mOut);
    // A configuration the list refuses is freed, but its counts have already widened maxIn and
    // maxOut.
    if (!mChannelIO.Add(pIO)) {
      delete pIO;
    }
    p = std::strchr(p, ' ');
    if (!p) {
      break;
    }
    ++p;
  }

  // The slot arrays are sized for the widest configuration, and each slot starts null until a
  // buffer is attached or SetBlockSize points it at scratch.
  mInData.Resize(maxIn);
  mOutData.Resize(maxOut);
  for (int i = 0; i < maxIn; ++i) {
    mInData.Get()[i] = nullptr;
    InChannel* pIn = new InChannel();
    // mSrc points into mInData's storage, so mInData must not be resized after this or every mSrc
    // would dangle.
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

// ---- Hooks ----

void IPluginBase::Reset() {
  // Beyond taking and releasing the mutex, the default does nothing.
  Core_MutexLock lock(mMutex);
}

void IPluginBase::OnParamChange(int /*paramIdx*/) {
  Core_MutexLock lock(mMutex);
}

void IPluginBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
  if (!outputs || nFrames <= 0) {
    return;
  }
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  const size_t bytes = sizeof(double) * static_cast<size_t>(nFrames);
  // Each input is copied to the output with the same index, for channels present on both sides. An
  // in-place pair skips the copy, and memmove tolerates buffers that overlap.
  for (int i = 0; i < nOut && i < nIn; ++i) {
    if (inputs && inputs[i] && outputs[i]) {
      if (inputs[i] != outputs[i]) {
        std::memmove(outputs[i], inputs[i], bytes);
      }
      // A host's bypass must not hand on what would poison the next unit.
      SilenceNonFinite(outputs[i], nFrames);
    }
  }
  // Outputs with no matching input are silenced; with 2 inputs and 4 outputs, outputs 2 and 3 are
  // zeroed.
  for (int i = std::min(nIn, nOut); i < nOut; ++i) {
    if (outputs[i]) {
      std::memset(outputs[i], 0, bytes);
    }
  }
}

void IPluginBase::OnActivate(bool /*active*/) {
  Core_MutexLock lock(mMutex);
}

void IPluginBase::ProcessMidiMsg(IMidiMsg* pMsg) {
  SendMidiMsg(pMsg);
}

bool IPluginBase::MidiNoteName(int /*noteNumber*/, char* rName) {
  if (rName) {
    rName[0] = '\0';
  }
  return false;
}

bool IPluginBase::SerializeState(ByteChunk* pChunk) {
  return SerializeParams(pChunk);
}

int IPluginBase::UnserializeState(ByteChunk* pChunk, int startPos) {
  return UnserializeParams(pChunk, startPos);
}

bool IPluginBase::CompareState(const unsigned char* data, int startPos) {
  // A null buffer with no parameters compares equal.
  if (!data && NParams() > 0) {
    return false;
  }
  for (int i = 0; i < NParams(); ++i) {
    double stored = 0.0;
    // startPos counts doubles, not bytes. With startPos 2, parameter 1 is read from bytes 24 to
    // 31.
    std::memcpy(&stored, data + static_cast<size_t>(startPos) * sizeof(double) + sizeof(double) * i,
                sizeof(double));
    float a = static_cast<float>(GetParam(i)->Value());
    float b = static_cast<float>(stored);
    // Values are compared as floats within 1e-5. The negated test makes a NaN on either side count
    // as different.
    if (!(std::fabs(a - b) < 1e-5f)) {
      return false;
    }
  }
  return true;
}

void IPluginBase::SetParameterFromGUI(int paramIdx, double normalizedValue) {
  // The default OnParamChange locks mMutex again while this lock is held, so the same thread takes
  // the mutex twice here.
  Core_MutexLock lock(mMutex);
  Trace(TRACE_LOC, "%d:%f", paramIdx, normalizedValue);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) {
    return;
  }
  // The value is stored through SetNormalized, so non-double kinds round to the step, but the host
  // is told the normalized value as it was passed in.
  pParam->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
}

void IPluginBase::AttachGraphics(IGraphics* pGraphics) {
  if (!pGraphics) {
    return;
  }
  Core_MutexLock lock(mMutex);
  for (int i = 0; i < NParams(); ++i) {
    // Every normalized value is pushed before PrepDraw, as the editor interface expects.
    pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  }
  pGraphics->PrepDraw();
  // Attaching the same editor again keeps it; a different editor replaces the old one, which is
  // deleted.
  if (mGraphics != pGraphics) {
    delete mGraphics;
  }
  mGraphics = pGraphics;
}

void IPluginBase::RedrawParamControls() {
  if (!mGraphics) {
    return;
  }
  for (int i = 0; i < NParams(); ++i) {
    // Unlike AttachGraphics, this sends plain values (normalized false) and takes no lock.
    mGraphics->SetParameterFromPlug(i, GetParam(i)->Value(), false);
  }
}

void IPluginBase::SetBlockSize(int blockSize) {
  // A negative size is treated as 0.
  if (blockSize < 0) {
    blockSize = 0;
  }
  if (blockSize == mBlockSize) {
    return;
  }
  // Slots that point at a scratch buffer (connected channels after a float
  // attach, for one) must follow it when it moves, or they would dangle.
  std::vector<bool> inOnScratch, outOnScratch;
  // Which slots point at scratch is recorded before any resize, because a resize may move the
  // storage those slots point to.
  for (int i = 0; i < NInChannels(); ++i) {
    const InChannel* pIn = mInChannels.Get(i);
    inOnScratch.push_back(*pIn->mSrc && *pIn->mSrc == pIn->mScratchBuf.Get());
  }
  for (int i = 0; i < NOutChannels(); ++i) {
    const OutChannel* pOut = mOutChannels.Get(i);
    outOnScratch.push_back(*pOut->mDest && *pOut->mDest == pOut->mScratchBuf.Get());
  }

  // Every scratch buffer must hold blockSize samples, or none changes.
  bool ok = true;
  for (int i = 0; ok && i < NInChannels(); ++i) {
    // Resizing to 0 counts as success whatever Resize returns.
    ok = mInChannels.Get(i)->mScratchBuf.Resize(blockSize) || blockSize == 0;
  }
  for (int i = 0; ok && i < NOutChannels(); ++i) {
    ok = mOutChannels.Get(i)->mScratchBuf.Resize(blockSize) || blockSize == 0;
  }
  // On failure every buffer returns to the old size. For example, from 512, a request for 4096
  // that fails on any channel leaves all of them at 512. A negative stored size counts as 0.
  if (!ok) {
    blockSize = std::max(mBlockSize, 0);
    for (int i = 0; i < NInChannels(); ++i) {
      mInChannels.Get(i)->mScratchBuf.Resize(blockSize);
    }
    for (int i = 0; i < NOutChannels(); ++i) {
      mOutChannels.Get(i)->mScratchBuf.Resize(blockSize);
    }
  }
  for (int i = 0; i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    // The scratch buffer is cleared so that no stale samples from earlier blocks are read.
    std::fill_n(pIn->mScratchBuf.Get(), pIn->mScratchBuf.GetSize(), 0.0);
    // Disconnected channels, and channels that were reading scratch, are pointed at the new
    // storage; connected channels on host buffers are left alone.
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
  // After a failure this stores the old size, so a later call asking for the same larger size
  // tries again.
  mBlockSize = blockSize;
}

// ---- Channel configurations and buffers ----

bool IPluginBase::LegalIO(int nIn, int nOut) const {
  bool legal = false;
  // A negative count acts as a wildcard: LegalIO(2, -1) is true when any configuration has 2
  // inputs.
  for (int i = 0; i < NChannelIO() && !legal; ++i) {
    const ChannelIO* pIO = mChannelIO.Get(i);
    legal = (nIn < 0 || nIn == pIO->mIn) && (nOut < 0 || nOut == pIO->mOut);
  }
  Trace(TRACE_LOC, "%d:%d:%s", nIn, nOut, legal ? "legal" : "illegal");
  return legal;
}

bool IPluginBase::GetChannelIO(int idx, int* pNIn, int* pNOut) const {
  // An index with no configuration gives false and leaves the outputs untouched.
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

// The slot now reads from, or writes into, the channel's own scratch buffer instead of a host
// buffer.
void IPluginBase::DisconnectToScratch(InChannel* pIn) {
  *pIn->mSrc = pIn->mScratchBuf.Get();
}
void IPluginBase::DisconnectToScratch(OutChannel* pOut) {
  *pOut->mDest = pOut->mScratchBuf.Get();
}

void IPluginBase::LimitToStereoIO() {
  if (NInChannels() > 2) {
    // Inputs from index 2 up are disconnected, so they read their cleared scratch buffers.
    SetInputChannelConnections(2, NInChannels() - 2, false);
  }
  if (NOutChannels() > 2) {
    SetOutputChannelConnections(2, NOutChannels() - 2, true);
  }
}

void IPluginBase::SetInputChannelConnections(int idx, int n, bool connected) {
  // The range is clipped to existing channels: idx -1 with n 3 touches channels 0 and 1.
  for (int i = std::max(idx, 0); i < idx + n && i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    if (pIn->mConnected && !connected) {
      // The scratch buffer still holds the last input converted into it; a
      // disconnected channel must read silence, not that.
      std::fill_n(pIn->mScratchBuf.Get(), pIn->mScratchBuf.GetSize(), 0.0);
    }
    pIn->mConnected = connected;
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

bool IPluginBase::AttachInputBuffers(int idx, int n, double** ppData, int /*nFrames*/) {
  if (!ppData) {
    return false;
  }
  for (int i = std::max(idx, 0); i < idx + n && i < NInChannels(); ++i) {
    InChannel* pIn = mInChannels.Get(i);
    // ppData holds one pointer per connected channel, in order. A disconnected channel uses no
    // entry, so with channel 1 off, ppData[0] feeds channel 0 and ppData[1] feeds channel 2.
    if (pIn->mConnected) {
      *pIn->mSrc = *ppData++;
    }
  }
  return true;
}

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
    // A null host pointer leaves the scratch contents as they were, but the slot still points at
    // scratch.
    if (pSrc && pScratch) {
      for (int s = 0; s < nFrames; ++s) {
        pScratch[s] = static_cast<double>(pSrc[s]);
      }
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

// Processing writes doubles into scratch; ConvertOutputsToFloat later copies them to the host's
// float buffer held in mFDest.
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
    // Only channels that have a float destination are converted; mFDest is set only by the float
    // AttachOutputBuffers.
    const double* pSrc = *pOut->mDest;
    float* pDest = pOut->mFDest;
    if (!pOut->mConnected || !pSrc || !pDest) {
      continue;
    }
    if (accumulate) {
      for (int s = 0; s < nFrames; ++s) {
        // Accumulating adds into what the host buffer already holds instead of overwriting it.
        pDest[s] += ToFloatSample(pSrc[s]);
      }
    } else {
      for (int s = 0; s < nFrames; ++s) {
        pDest[s] = ToFloatSample(pSrc[s]);
      }
    }
  }
}

bool IPluginBase::ProcessBuffers(double, int nFrames) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  // The virtual call reaches the subclass's processing through the slot arrays.
  ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  return true;
}

bool IPluginBase::ProcessBuffers(float, int nFrames) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  // Outputs decaying toward silence must not reach the host as subnormal
  // floats (or cost their slow conversion).
  const ScopedFlushDenormals flushDenormals;
  ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  ConvertOutputsToFloat(nFrames, false);
  return true;
}

bool IPluginBase::ProcessBuffersAccumulating(float, int nFrames) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  // Outputs decaying toward silence must not reach the host as subnormal
  // floats (or cost their slow conversion).
  const ScopedFlushDenormals flushDenormals;
  ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  ConvertOutputsToFloat(nFrames, true);
  return true;
}

bool IPluginBase::PassThroughBuffers(double, int nFrames) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  // The qualified call bypasses any override, so this always runs the base copy-through.
  IPluginBase::ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  return true;
}

bool IPluginBase::PassThroughBuffers(float, int nFrames) {
  if (!FramesFit(nFrames)) {
    return false;
  }
  // Outputs decaying toward silence must not reach the host as subnormal
  // floats (or cost their slow conversion).
  const ScopedFlushDenormals flushDenormals;
  IPluginBase::ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
  ConvertOutputsToFloat(nFrames, false);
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
  // Deleting first and then inserting at the same index replaces an existing label.
  labels.Delete(idx, true);
  Core_String* pLabel = new Core_String(label);
  if (!labels.Insert(idx, pLabel)) {
    delete pLabel;
  }
}

} // namespace

void IPluginBase::SetInputBusLabel(int idx, const char* label) {
  // Only input buses 0 and 1 take a label.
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
  // This returns null when there is no label, whereas the channel label getters return "".
  return pLabel ? pLabel->Get() : nullptr;
}

const char* IPluginBase::GetOutputBusLabel(int idx) const {
  const Core_String* pLabel = mOutputBusLabels.Get(idx);
  return pLabel ? pLabel->Get() : nullptr;
}

double IPluginBase::GetSamplesPerBeat() {
  double tempo = GetTempo();
  if (tempo > 0.0) {
    // For example, 44100 Hz at 120 bpm gives 22050 samples per beat. A tempo of 0 or below gives
    // 0.
    return GetSampleRate() * 60.0 / tempo;
  }
  return 0.0;
}

// ---- Parameters ----

void IPluginBase::OnParamReset() {
  // Runs OnParamChange for every parameter, as after a state load.
  for (int i = 0; i < NParams(); ++i) {
    OnParamChange(i);
  }
}

void IPluginBase::DirtyParameters() {
  Core_MutexLock lock(mMutex);
  for (int i = 0; i < NParams(); ++i) {
    // The host is told every parameter's current normalized value.
    InformHostOfParamChange(i, GetParam(i)->GetNormalized());
  }
}

// ---- State and presets ----

bool IPluginBase::SerializeParams(ByteChunk* pChunk) {
  Core_MutexLock lock(mMutex);
  if (!pChunk) {
    return false;
  }
  // The layout has no header: 3 parameters give 24 bytes.
  bool ok = true;
  for (int i = 0; i < NParams() && ok; ++i) {
    double v = GetParam(i)->Value();
    int before = pChunk->Size();
    // Put returns the new size. Any other value means growth failed, and writing stops there.
    ok = pChunk->Put(&v) == before + static_cast<int>(sizeof(v));
    Trace(TRACE_LOC, "%d %s %f", i, GetParam(i)->GetNameForHost(), v);
  }
  return ok;
}

int IPluginBase::UnserializeParams(ByteChunk* pChunk, int startPos) {
  Core_MutexLock lock(mMutex);
  // A null chunk starts at -1, so no parameter is read, but OnParamReset still runs.
  int pos = pChunk ? startPos : -1;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    double v = 0.0;
    pos = pChunk->Get(&v, pos);
    // A chunk that ends early leaves this parameter and the rest as they
    // were: setting the missing value to 0 would corrupt the setting.
    if (pos >= 0) {
      // Set limits the value to the range without rounding it to the step.
      GetParam(i)->Set(v);
      Trace(TRACE_LOC, "%d %s %f", i, GetParam(i)->GetNameForHost(), v);
    }
  }
  // This runs even when the read stopped partway through.
  OnParamReset();
  // The result is the position after the last value read, or -1 when the chunk ended early.
  return pos;
}

bool IPluginBase::SerializePresets(ByteChunk* pChunk) {
  if (!pChunk) {
    return false;
  }
  // Each preset is written as its length-prefixed name, a bool byte, and then its state bytes only
  // when it is initialized.
  for (int i = 0; i < NPresets(); ++i) {
    IPreset* pPreset = mPresets.Get(i);
    pChunk->PutString(pPreset->mName);
    pChunk->PutBool(pPreset->mInitialized);
    // Append returns the new size, and a result of 0 or less is taken as failure.
    if (pPreset->mInitialized && pChunk->Append(&pPreset->mChunk) <= 0) {
      return false;
    }
    Trace(TRACE_LOC, "%d %s", i, pPreset->mName);
  }
  return true;
}

int IPluginBase::UnserializePresets(ByteChunk* pChunk, int startPos) {
  if (!pChunk) {
    return -1;
  }
  Core_String name;
  int pos = startPos;
  for (int i = 0; i < NPresets() && pos >= 0; ++i) {
    IPreset* pPreset = mPresets.Get(i);
    pos = pChunk->GetString(&name, pos);
    pPreset->SetName(name.Get());

    bool initialized = pPreset->mInitialized;
    // Once the position is negative, no more is read and the preset keeps its own flag.
    pos = pos >= 0 ? pChunk->GetBool(&initialized, pos) : -1;
    pPreset->mInitialized = initialized;

    if (pPreset->mInitialized) {
      // Reading a preset's state loads it into the live parameters; it is then serialized again
      // into mChunk.
      pos = UnserializeState(pChunk, pos);
      // Rebuild the preset from what the plug-in accepted, not from the input.
      if (pos > 0) {
        pPreset->mChunk.Clear();
        SerializeState(&pPreset->mChunk);
      }
    }
    Trace(TRACE_LOC, "%d %s", i, pPreset->mName);
  }
  // The live parameters, overwritten by each preset read above, end up set to the current preset.
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

const char* IPluginBase::GetPresetName(int idx) const {
  const IPreset* pPreset = mPresets.Get(idx);
  return pPreset ? pPreset->mName : "";
}

bool IPluginBase::RestorePreset(int idx) {
  IPreset* pPreset = mPresets.Get(idx);
  if (!pPreset) {
    return false;
  }
  // An empty slot captures the present settings under a default name instead of loading anything.
  if (!pPreset->mInitialized) {
    // Capture the present settings into the empty slot.
    char name[MAX_PRESET_NAME_LEN];
    MakeDefaultUserPresetName(&mPresets, name);
    pPreset->mInitialized = true;
    pPreset->SetName(name);
    if (!SerializeState(&pPreset->mChunk)) {
      return false;
    }
  } else if (UnserializeState(&pPreset->mChunk, 0) <= 0) {
    return false;
  }
  // The current index changes only on success, then the host is told and the controls are redrawn.
  mCurrentPresetIdx = idx;
  PresetsChangedByHost();
  RedrawParamControls();
  return true;
}

bool IPluginBase::RestorePreset(const char* name) {
  if (!name || !name[0]) {
    return false;
  }
  for (int i = 0; i < NPresets(); ++i) {
    // The first preset with exactly this name is restored.
    if (std::strcmp(mPresets.Get(i)->mName, name) == 0) {
      return RestorePreset(i);
    }
  }
  return false;
}

void IPluginBase::ModifyCurrentPreset(const char* name) {
  IPreset* pPreset = mPresets.Get(mCurrentPresetIdx);
  if (!pPreset) {
    return;
  }
  // The preset's chunk is overwritten with the current state; an empty or null name keeps the old
  // name.
  pPreset->mChunk.Clear();
  SerializeState(&pPreset->mChunk);
  if (name && name[0]) {
    pPreset->SetName(name);
  }
  Trace(TRACE_LOC, "%d %s", mCurrentPresetIdx, pPreset->mName);
}

IPreset* IPluginBase::TakeNextUninitializedPreset(const char* name) {
  IPreset* pPreset = GetNextUninitializedPreset(&mPresets);
  if (pPreset) {
    pPreset->mInitialized = true;
    // A null name becomes "Empty".
    pPreset->SetName(name ? name : "Empty");
  }
  return pPreset;
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets) {
  for (int i = 0; i < nPresets; ++i) {
    if (IPreset* pPreset = TakeNextUninitializedPreset(name)) {
      // Each pass takes the next free slot, so this stores up to nPresets copies of the current
      // state.
      SerializeState(&pPreset->mChunk);
    }
  }
}

void IPluginBase::MakePreset(const char* name, ...) {
  IPreset* pPreset = TakeNextUninitializedPreset(name);
  if (!pPreset) {
    return;
  }
  va_list vp;
  va_start(vp, name);
  for (int i = 0; i < NParams(); ++i) {
    IParam::EParamType type = GetParam(i)->Type();
    // Int-like kinds are read from the arguments as int and the double kind as double. The caller
    // must pass one argument per parameter, in index order, with matching types.
    double v = (type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum)
                   ? static_cast<double>(va_arg(vp, int))
                   : va_arg(vp, double);
    pPreset->mChunk.Put(&v);
  }
  va_end(vp);
}

void IPluginBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...) {
  IPreset* pPreset = TakeNextUninitializedPreset(name);
  if (!pPreset) {
    return;
  }
  // Parameters that no pair names take their current value below.
  std::vector<double> values(static_cast<size_t>(NParams()), kUnsetPresetValue);
  va_list vp;
  va_start(vp, nParamsNamed);
  for (int k = 0; k < nParamsNamed; ++k) {
    // The arguments come as (index, value) pairs.
    int idx = va_arg(vp, int);
    const IParam* pParam = GetParam(idx);
    if (!pParam) {
      // The type of the value that follows is unknown: stop reading pairs.
      break;
    }
    IParam::EParamType type = pParam->Type();
    values[static_cast<size_t>(idx)] =
        (type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum)
            ? static_cast<double>(va_arg(vp, int))
            : va_arg(vp, double);
  }
  va_end(vp);
  for (int i = 0; i < NParams(); ++i) {
    double v = values[static_cast<size_t>(i)];
    if (v == kUnsetPresetValue) {
      v = GetParam(i)->Value();
    }
    pPreset->mChunk.Put(&v);
  }
}

void IPluginBase::MakePresetFromChunk(const char* name, ByteChunk* pChunk) {
  if (IPreset* pPreset = TakeNextUninitializedPreset(name)) {
    // The chunk's bytes are copied. A null chunk appends nothing, which leaves an initialized
    // preset with an empty chunk.
    pPreset->mChunk.Append(pChunk);
  }
}

void IPluginBase::MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk) {
  ByteChunk decoded;
  // A negative size is treated as 0.
  decoded.Resize(std::max(sizeOfChunk, 0));
  if (decoded.Size() > 0) {
    DecodeBase64(blob, decoded.Data(), decoded.Size());
  }
  MakePresetFromChunk(name, &decoded);
}

void IPluginBase::EnsureDefaultPreset() {
  // Every free slot that is left gets the current state under the name "Empty"; once none is left,
  // TakeNextUninitializedPreset yields null.
  for (int i = 0; i < NPresets(); ++i) {
    if (IPreset* pPreset = TakeNextUninitializedPreset("Empty")) {
      SerializeState(&pPreset->mChunk);
    }
  }
}

void IPluginBase::PruneUninitializedPresets() {
  // Going backwards means a deletion does not shift slots that have not been visited yet.
  for (int i = NPresets() - 1; i >= 0; --i) {
    if (!mPresets.Get(i)->mInitialized) {
      mPresets.Delete(i, true);
    }
  }
}

// ---- Identity, host and versions ----

void IPluginBase::SetHost(const char* host, int version) {
  mHost = LookUpHost(host);
  mHostVersion = version;
  char versionStr[MAX_VERSION_STR_LEN];
  GetVersionStr(version, versionStr, sizeof(versionStr));
  Trace(TRACE_LOC, "host_%sknown:%s:%s", mHost == kHostUnknown ? "un" : "", host ? host : "",
        versionStr);
}

int IPluginBase::GetEffectVersion(bool decimal) const {
  return decimal ? GetDecimalVersion(mVersion) : mVersion;
}

void IPluginBase::GetEffectVersionStr(char* out, std::size_t outSize) const {
  GetVersionStr(mVersion, out, outSize);
}

int IPluginBase::GetHostVersion(bool decimal) {
  GetHost();
  return decimal ? GetDecimalVersion(mHostVersion) : mHostVersion;
}

void IPluginBase::GetHostVersionStr(char* out, std::size_t outSize) {
  GetHost();
  GetVersionStr(mHostVersion, out, outSize);
}

void IPluginBase::SendMidiMsgs(Core_TypedBuf<IMidiMsg>* pMsgs) {
  if (!pMsgs) {
    return;
  }
  for (int i = 0; i < pMsgs->GetSize(); ++i) {
    // Messages are sent in buffer order.
    SendMidiMsg(pMsgs->Get() + i);
  }
}
