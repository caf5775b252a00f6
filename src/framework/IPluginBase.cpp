// IPluginBase: construction and destruction, the hooks' default bodies,
// identity, host and versions. The buffer road is in IPluginBaseChannels.cpp,
// the parameter roads and the parameter state in IPluginBaseParams.cpp, the
// presets in IPluginBasePresets.cpp.
#include "IPluginBase.h"

#include "FixedText.h"
#include "IEditor.h"
#include "Log.h"

IPluginBase::IPluginBase(int nParams, const char* channelIOStr, int nPresets,
                         const char* effectName, const char* productName, const char* mfrName,
                         int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
                         bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
    : mLatency(latency), mUniqueID(uniqueID), mMfrID(mfrID), mVersion(vendorVersion), mAPI(plugAPI),
      mStateChunks(plugDoesChunks), mIsInst(plugIsInst), mDoesMIDI(plugDoesMidi) {
  Trace(TRACE_LOC, "%s:%s", effectName ? effectName : "", CurrentTime());

  for (int i = 0; i < nParams; ++i) {
    mParams.Add(new IParam());
  }
  for (int i = 0; i < nPresets; ++i) {
    mPresets.Add(new IPreset());
  }
  CopyFixedText(mEffectName, effectName);
  CopyFixedText(mProductName, productName);
  CopyFixedText(mMfrName, mfrName);
  ParseChannelIO(channelIOStr);
}

IPluginBase::~IPluginBase() {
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

// ---- Hooks ----

void IPluginBase::Reset() {
  Core_MutexLock lock(mMutex);
}

void IPluginBase::OnParamChange(int /*paramIdx*/) {
  Core_MutexLock lock(mMutex);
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

double IPluginBase::GetSamplesPerBeat() {
  double tempo = GetTempo();
  if (tempo > 0.0) {
    return GetSampleRate() * 60.0 / tempo;
  }
  return 0.0;
}

// ---- MIDI ----

void IPluginBase::SendMidiMsgs(Core_TypedBuf<IMidiMsg>* pMsgs) {
  if (!pMsgs) {
    return;
  }
  for (int i = 0; i < pMsgs->GetSize(); ++i) {
    SendMidiMsg(pMsgs->Get() + i);
  }
}
