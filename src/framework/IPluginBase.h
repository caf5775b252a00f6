// IPluginBase: the host-neutral base of every plug-in instance.
//
// It holds the instance's identity, its legal channel configurations, the
// channel buffers and their connection state, the parameters and presets, the
// audio settings the host hands over, the attached editor and the plug-in
// mutex, and implements the roads audio and parameter changes travel between
// a binding, the effect and the editor.
//
// Threads: the host's main thread (parameters, state, properties), its audio
// thread (render) and the editor's thread. One recursive plug-in mutex
// serialises everything that touches parameters, buffers or state; the
// operations that take it themselves say so below, the others expect their
// caller to hold it or to run when no render can happen. Parameter indices
// are checked everywhere: an index outside the list is ignored.
#pragma once

#include "ByteChunk.h"
#include "Core_Mutex.h"
#include "Core_PtrList.h"
#include "Core_String.h"
#include "Core_TypedBuf.h"
#include "Hosts.h"
#include "IMidiMsg.h"
#include "IParam.h"
#include "IPreset.h"
#include "ITimeInfo.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class IEditor;

constexpr int MAX_EFFECT_NAME_LEN = 128;

class IPluginBase {
public:
  struct ChannelIO {
    int mIn = 0;
    int mOut = 0;
  };

  struct InChannel {
    bool mConnected = false;
    double** mSrc = nullptr; // this channel's entry in the input pointers
    Core_TypedBuf<double> mScratchBuf;
    Core_String mLabel;
  };

  struct OutChannel {
    bool mConnected = false;
    double** mDest = nullptr; // this channel's entry in the output pointers
    float* mFDest = nullptr;  // the host's float buffer for the current block
    Core_TypedBuf<double> mScratchBuf;
    Core_String mLabel;
  };

  // channelIOStr lists the legal configurations as "in-out" tokens separated
  // by spaces, e.g. "1-1 2-2". A malformed token becomes a 0-0 configuration.
  IPluginBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
              const char* productName, const char* mfrName, int vendorVersion, int uniqueID,
              int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
              EAPI plugAPI);
  // Deletes the editor first, then parameters, presets, channel records,
  // configurations and bus labels, each list last entry first.
  virtual ~IPluginBase();

  IPluginBase(const IPluginBase&) = delete;
  IPluginBase& operator=(const IPluginBase&) = delete;

  // ---- Hooks, with the base's default bodies ----

  // Default: locks and unlocks the plug-in mutex.
  virtual void Reset();
  // Called with the mutex held or taking it; default locks and unlocks.
  virtual void OnParamChange(int paramIdx);
  // Audio thread, mutex held by the caller. Default: pass-through by channel
  // count, a NaN or infinite input sample passed as 0, surplus outputs zeroed.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  virtual void OnIdle() {}
  // Default: locks and unlocks the plug-in mutex.
  virtual void OnActivate(bool active);
  // Default: MIDI through, to SendMidiMsg.
  virtual void ProcessMidiMsg(IMidiMsg* pMsg);
  virtual void ProcessSysEx(ISysEx* /*pSysEx*/) {}
  // Default: writes "" and returns false.
  virtual bool MidiNoteName(int noteNumber, char* rName);
  // Default: the parameter state (SerializeParams / UnserializeParams).
  virtual bool SerializeState(ByteChunk* pChunk);
  virtual int UnserializeState(ByteChunk* pChunk, int startPos);
  // True when every parameter matches the doubles stored at byte offset
  // startPos * 8 of data, compared in single precision within 1e-5.
  virtual bool CompareState(const unsigned char* data, int startPos);
  virtual void OnWindowResize() {}
  virtual bool HostRequestingAboutBox() { return false; }
  virtual void OnHostIdentified() {}
  virtual void PopupHostContextMenuForParam(int /*paramIdx*/, int /*x*/, int /*y*/) {}
  // The road from the editor; takes the mutex. Sets the normalized value
  // (rounded to the step), tells the host the value as the editor gave it,
  // then OnParamChange.
  virtual void SetParameterFromGUI(int paramIdx, double normalizedValue);
  // Supplied by the binding: tell the host about parameter gestures and
  // changes, and about a program change.
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  virtual void InformHostOfProgramChange() = 0;
  virtual bool IsRenderingOffline() { return false; }
  // Supplied by the binding: transport and musical time as the host reports them.
  virtual int GetSamplePos() = 0;
  virtual double GetTempo() = 0;
  virtual void GetTimeSig(int* pNumerator, int* pDenominator) = 0;
  virtual void GetTime(ITimeInfo* pTimeInfo) = 0;
  virtual EHost GetHost() { return mHost; }
  virtual EAPI GetAPI() { return mAPI; }
  virtual void ResizeGraphics(int w, int h) = 0;
  virtual void HostSpecificInit() {}
  // Takes the mutex; pushes every parameter's normalized value into the
  // editor, lets it prepare its drawing, then owns it. Null is ignored.
  virtual void AttachGraphics(IEditor* pGraphics);
  virtual void SetLatency(int samples) { mLatency = samples; }
  virtual bool SendMidiMsg(IMidiMsg* pMsg) = 0;
  virtual bool SendSysEx(ISysEx* /*pSysEx*/) { return false; }
  // Pushes every plain parameter value into the editor; takes no lock.
  virtual void RedrawParamControls();
  virtual void DirtyPTCompareState() {}
  virtual void PresetsChangedByHost() {}
  // Resizes every scratch buffer to blockSize zeros when the size changes.
  virtual void SetBlockSize(int blockSize);
  // Whether the plug-in can run at this sample rate. Every binding and
  // program asks before it hands a host's or a file's rate to SetSampleRate,
  // and refuses the rate when the answer is no. Default: any finite rate
  // above 0 (processing divides by it). Any thread; reads no state.
  virtual bool IsSampleRateSupported(double sampleRate) const {
    return std::isfinite(sampleRate) && sampleRate > 0.0;
  }

  // ---- Channel configurations and buffers ----

  // Whether some configuration matches; a negative count is a wildcard.
  bool LegalIO(int nIn, int nOut) const;
  int NChannelIO() const { return mChannelIO.GetSize(); }
  // False for idx outside the list.
  bool GetChannelIO(int idx, int* pNIn, int* pNOut) const;

  void LimitToStereoIO();
  // A channel that was connected and is disconnected here reads silence from
  // then on.
  void SetInputChannelConnections(int idx, int n, bool connected);
  void SetOutputChannelConnections(int idx, int n, bool connected);
  bool IsInChannelConnected(int chIdx) const;
  bool IsOutChannelConnected(int chIdx) const;

  // The buffer road of one render block. nFrames must not exceed the block
  // size: scratch buffers hold that many samples. A call with more frames
  // returns false and touches nothing.
  bool AttachInputBuffers(int idx, int n, double** ppData, int nFrames);
  bool AttachInputBuffers(int idx, int n, float** ppData, int nFrames);
  void AttachOutputBuffers(int idx, int n, double** ppData);
  void AttachOutputBuffers(int idx, int n, float** ppData);
  bool ProcessBuffers(double /*sampleType*/, int nFrames);
  bool ProcessBuffers(float /*sampleType*/, int nFrames);
  bool ProcessBuffersAccumulating(float /*sampleType*/, int nFrames);
  bool PassThroughBuffers(double /*sampleType*/, int nFrames);
  bool PassThroughBuffers(float /*sampleType*/, int nFrames);
  void ZeroScratchBuffers();

  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  void SetInputLabel(int idx, const char* label);
  void SetOutputLabel(int idx, const char* label);
  const char* GetInputLabel(int idx) const;
  const char* GetOutputLabel(int idx) const;
  // Input bus labels exist for index 0 (main) and 1 (auxiliary) only.
  void SetInputBusLabel(int idx, const char* label);
  void SetOutputBusLabel(int idx, const char* label);
  const char* GetInputBusLabel(int idx) const;  // null when none
  const char* GetOutputBusLabel(int idx) const; // null when none

  // ---- Audio settings ----

  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  bool IsBypassed() const { return mIsBypassed; }
  void SetBypassed(bool bypassed) { mIsBypassed = bypassed; }
  // sample rate * 60 / tempo, or 0 when the host reports no tempo.
  double GetSamplesPerBeat();

  // ---- Parameters ----

  int NParams() const { return mParams.GetSize(); }
  IParam* GetParam(int idx) { return mParams.Get(idx); }
  const IParam* GetParam(int idx) const { return mParams.Get(idx); }
  // The road from the host, which every binding and tool takes: under the
  // mutex, the plain value is set (clamped, not rounded; not a number is
  // ignored), the editor shown the value the parameter now holds, then
  // OnParamChange. False, changing nothing, for an index outside the list.
  bool SetParameterFromHost(int paramIdx, double value);
  // Every parameter through OnParamChange, ascending; no lock of its own.
  void OnParamReset();
  // Takes the mutex; InformHostOfParamChange for every parameter.
  void DirtyParameters();
  IEditor* GetGUI() { return mGraphics; }

  // ---- The editor, made only when asked for ----

  // Builds an editor for the plug-in and attaches it (AttachGraphics);
  // returns it, or null when it cannot.
  using EditorMaker = IEditor* (*)(IPluginBase* pPlug);
  // Who makes this instance's editor. A bundle or program that links the
  // effect's editor layout sets it; audio-only builds set none, and their
  // instances never have an editor.
  void SetEditorMaker(EditorMaker maker) { mEditorMaker = maker; }
  // Whether an editor is attached or can be made.
  bool CanMakeEditor() const { return mGraphics || mEditorMaker; }
  // The attached editor, made first when there is none (once, whichever
  // threads ask); null when none can be had. The plug-in mutex is not held
  // while the editor is built (it decodes images then); AttachGraphics takes
  // it to attach.
  IEditor* MakeEditor();
  Core_Mutex& GetMutex() { return mMutex; }
  Core_PtrList<Core_String>& GetParamGroups() { return mParamGroups; }

  // ---- State and presets ----

  // Takes the mutex. Appends one double per parameter, ascending.
  bool SerializeParams(ByteChunk* pChunk);
  // Takes the mutex. Reads one double per parameter from startPos, each
  // plain-set (clamped); then OnParamChange for every parameter. Returns the
  // position after the last value, or -1 when the chunk ran short: the
  // parameters read before the break keep their new values, the rest are
  // left as they were.
  int UnserializeParams(ByteChunk* pChunk, int startPos);
  bool SerializePresets(ByteChunk* pChunk);
  int UnserializePresets(ByteChunk* pChunk, int startPos);

  int NPresets() const { return mPresets.GetSize(); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  const char* GetPresetName(int idx) const; // "" outside the list
  bool RestorePreset(int idx);
  bool RestorePreset(const char* name);
  void ModifyCurrentPreset(const char* name = nullptr);
  void MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  // Values for every parameter in index order: int for bool, int and enum
  // parameters, double for double and untyped ones.
  void MakePreset(const char* name, ...);
  // nParamsNamed pairs of (int index, value by the rule above); the other
  // parameters take their current values.
  void MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
  void MakePresetFromChunk(const char* name, ByteChunk* pChunk);
  // Decodes base64 text into exactly sizeOfChunk bytes (zero-filled).
  void MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk);
  void EnsureDefaultPreset();
  void PruneUninitializedPresets();
  Core_PtrList<IPreset>& GetPresets() { return mPresets; }

  // ---- Program and bank files, preset dumps ----
  //
  // Program files (fxp) hold the current program, bank files (fxb) the whole
  // preset list (PresetFileFormat.h has the layouts). Loading checks the
  // whole file before it changes anything: a refused file leaves every
  // parameter and preset as it was, and the call returns false with the
  // reason in *pError when given. A file is applied under the plug-in mutex,
  // so a render never sees half of it; a program is stored into the current
  // preset, which is then restored, and the host is told of the program
  // change. Saving takes a snapshot under the mutex and writes it without
  // holding it: beside the file, flushed, closed and renamed over it, so a
  // failed save keeps the old file. Main thread.
  bool SaveProgramAsFXP(const char* fileName, std::string* pError = nullptr);
  bool LoadProgramFromFXP(const char* fileName, std::string* pError = nullptr);
  bool SaveBankAsFXB(const char* fileName, std::string* pError = nullptr);
  bool LoadBankFromFXB(const char* fileName, std::string* pError = nullptr);
  // The same with the file's bytes in memory. Making a file fails only when
  // the plug-in's own chunk cannot be written.
  bool MakeProgramFile(std::vector<std::uint8_t>& out);
  bool MakeBankFile(std::vector<std::uint8_t>& out);
  bool LoadProgramFromBytes(std::span<const std::uint8_t> bytes, std::string* pError = nullptr);
  bool LoadBankFromBytes(std::span<const std::uint8_t> bytes, std::string* pError = nullptr);
  // Clears the chunk and writes the header a plug-in chunk inside a file
  // starts with: 0x70666674, then the chunk version 0x00010000, native order.
  void InitChunkWithPluginVer(ByteChunk* pChunk);
  // When that header is at *pPos: returns its version and advances *pPos by
  // 8 (sets it to -1 when the version does not fit). Otherwise returns 0 and
  // leaves *pPos.
  int GetPluginVerFromChunk(ByteChunk* pChunk, int* pPos);
  // Text for pasting into an effect's constructor: a MakePresetFromNamedParams
  // call with the current values (paramEnumNames names each parameter's
  // constant, one per index), or MakePresetFromBlob calls with the base64 of
  // the current preset or of every preset. Names are escaped for C source and
  // numbers written the same in every locale. False with a reason when the
  // names are missing, there is no current preset, or the file cannot be
  // written; an empty preset list dumps an empty bank.
  bool DumpPresetSrcCode(const char* fileName, const char* const* paramEnumNames,
                         std::string* pError = nullptr);
  bool DumpPresetBlob(const char* fileName, std::string* pError = nullptr);
  bool DumpBankBlob(const char* fileName, std::string* pError = nullptr);

  // ---- Identity, host and versions ----

  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool IsInst() const { return mIsInst; }
  bool DoesMIDI() const { return mDoesMIDI; }

  void SetHost(const char* host, int version);
  int GetEffectVersion(bool decimal) const;
  void GetEffectVersionStr(char* out, std::size_t outSize = MAX_VERSION_STR_LEN) const;
  int GetHostVersion(bool decimal);
  void GetHostVersionStr(char* out, std::size_t outSize = MAX_VERSION_STR_LEN);
  const char* GetAPIString() { return ::GetAPIString(GetAPI()); }
  const char* GetArchString() const { return ::GetArchString(); }

  // ---- MIDI ----

  void SendMidiMsgs(Core_TypedBuf<IMidiMsg>* pMsgs);

protected:
  EHost mHost = kHostUninit;
  int mHostVersion = 0;
  bool mIsBypassed = false;
  int mCurrentPresetIdx = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency = 0;

private:
  void ParseChannelIO(const char* channelIOStr);
  bool FramesFit(int nFrames) const { return nFrames <= mBlockSize; }
  // One body for every processing call: the effect's processing or the
  // base's pass-through over the attached pointers; the float calls then
  // convert the outputs into the host's buffers, replacing or adding.
  void RunBlock(int nFrames, bool passThrough);
  bool RunDoubleBlock(int nFrames, bool passThrough);
  bool RunFloatBlock(int nFrames, bool passThrough, bool accumulate);
  void ConvertOutputsToFloat(int nFrames, bool accumulate);
  void DisconnectToScratch(InChannel* pIn);
  void DisconnectToScratch(OutChannel* pOut);
  IPreset* TakeNextUninitializedPreset(const char* name);
  // Restores preset idx after a file was applied; when its stored chunk
  // cannot be read, idx becomes current all the same and the effect is told
  // of every parameter, so what the file set is what plays.
  void SelectPresetAfterLoad(int idx);
  bool ApplyProgramFile(std::span<const std::uint8_t> bytes, std::string& error);
  bool ApplyBankFile(std::span<const std::uint8_t> bytes, std::string& error);

  Core_PtrList<ChannelIO> mChannelIO;
  Core_Mutex mMutex;
  char mEffectName[MAX_EFFECT_NAME_LEN] = {};
  char mProductName[MAX_EFFECT_NAME_LEN] = {};
  char mMfrName[MAX_EFFECT_NAME_LEN] = {};
  int mUniqueID = 0;
  int mMfrID = 0;
  int mVersion = 0;
  EAPI mAPI = kAPIVST2;
  bool mStateChunks = false;
  bool mIsInst = false;
  bool mDoesMIDI = false;
  Core_PtrList<Core_String> mParamGroups;
  IEditor* mGraphics = nullptr;
  EditorMaker mEditorMaker = nullptr;
  std::mutex mEditorMakerMutex;
  Core_PtrList<IParam> mParams;
  Core_PtrList<IPreset> mPresets;
  Core_TypedBuf<double*> mInData;
  Core_TypedBuf<double*> mOutData;
  Core_PtrList<InChannel> mInChannels;
  Core_PtrList<OutChannel> mOutChannels;
  Core_PtrList<Core_String> mInputBusLabels;
  Core_PtrList<Core_String> mOutputBusLabels;
};
