// IPluginAU: the AudioUnit (version 2) binding.
//
// It turns a host's AudioUnit calls (initialise, properties, parameters,
// render, listeners) into calls on the plug-in base, and the plug-in's
// requests (parameter gestures, program and latency changes, tempo and
// transport) into AudioUnit notifications and host callbacks. The exported
// doors that reach these operations live in CorvelAUEntry.cpp.
//
// The effect's sources include this header, so it names no platform type:
// AudioUnit types are spelled here in the standard types they are (checked in
// IPluginAU.cpp), and the binding's own records are only declared. Binding
// sources get the platform through AUPlatform.h (IPluginAUTypes.h).
//
// Threads and locks: every host operation below that touches parameters,
// buffers or state takes the plug-in mutex for its whole body (it is
// recursive: a connection set calls a stream format set, a listener may call
// back in). Render runs on the host's audio thread with the same mutex held,
// allocates nothing and never throws. No exception leaves any operation.
#pragma once

#include "Core_PtrList.h"
#include "Core_String.h"
#include "Core_TypedBuf.h"
#include "IPluginBase.h"

#include <cstdint>

// What an instance is created with: where its bundle is found and which class
// makes its editor view. The texts must outlive construction only.
struct IPluginInstanceInfo {
  const char* mBundleID = "";
  const char* mCocoaViewFactoryClassName = "";
};

// Binding records, defined in IPluginAUTypes.h.
struct BusChannels;
struct InputBusLink;
struct ListenerRecord;
struct AURenderCallbackStruct;
struct AudioTimeStamp;
struct AudioBufferList;
struct AudioStreamBasicDescription;
struct AudioUnitParameterEvent;
// What an AudioUnit handle points at (AudioUnit is ComponentInstanceRecord*).
struct ComponentInstanceRecord;

class IPluginAU : public IPluginBase {
public:
  // Platform types as the standard types they are.
  using Status = std::int32_t;                 // OSStatus
  using PropertyID = std::uint32_t;            // AudioUnitPropertyID, also parameter ids
  using Scope = std::uint32_t;                 // AudioUnitScope
  using Element = std::uint32_t;               // AudioUnitElement
  using Flag = unsigned char;                  // Boolean
  using UnitHandle = ComponentInstanceRecord*; // AudioUnit
  using PropertyListener = void (*)(void* userData, UnitHandle unit, PropertyID id, Scope scope,
                                    Element element);
  using RenderCallback = Status (*)(void* refCon, std::uint32_t* ioActionFlags,
                                    const AudioTimeStamp* timeStamp, std::uint32_t bus,
                                    std::uint32_t nFrames, AudioBufferList* ioData);

  // The host's musical-time procs: the first four members of its
  // HostCallbackInfo. Any may be null.
  struct HostCallbacks {
    void* hostUserData = nullptr;
    Status (*beatAndTempoProc)(void*, double*, double*) = nullptr;
    Status (*musicalTimeLocationProc)(void*, std::uint32_t*, float*, std::uint32_t*,
                                      double*) = nullptr;
    Status (*transportStateProc)(void*, Flag*, Flag*, double*, Flag*, double*, double*) = nullptr;
  };

  // The frames a host may ask for in one render, at most; larger slices are
  // refused rather than allocated.
  static constexpr int kMaxFramesPerSlice = 1 << 20;
  // Buffers of the list an input is pulled into (it lives on the stack).
  static constexpr int kMaxBusChannels = 128;

  // Called by the effect's constructor. Builds the buses from the channel
  // configurations and plugScChans side-chain inputs, then sets a block size
  // of 1024 frames.
  IPluginAU(IPluginInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
            const char* effectName, const char* productName, const char* mfrName, int vendorVersion,
            int uniqueID, int mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks,
            bool plugIsInst, int plugScChans);
  ~IPluginAU() override;

  // ---- Plug-in side (overrides of IPluginBase) ----

  // Parameter events to the host's listeners, for this instance, global scope.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  // Calls the property listeners of the present preset.
  void InformHostOfProgramChange() override;
  bool IsRenderingOffline() override { return mIsOffline; }
  int GetSamplePos() override;
  double GetTempo() override;
  void GetTimeSig(int* pNumerator, int* pDenominator) override;
  void GetTime(ITimeInfo* pTimeInfo) override;
  // Identifies the host from the main bundle's identifier on first need.
  EHost GetHost() override;
  void ResizeGraphics(int w, int h) override;
  void HostSpecificInit() override;
  // Calls the latency's property listeners, then stores it.
  void SetLatency(int samples) override;
  bool SendMidiMsg(IMidiMsg*) override { return false; }
  // Sizes the float scratch buffers, then the base's. A size that cannot be
  // had leaves the old one (check GetBlockSize()).
  void SetBlockSize(int blockSize) override;

  // ---- Host side: the operations both doors end in ----

  // Stores the host's handle of this instance (open).
  void SetComponentInstance(UnitHandle ci) { mCI = ci; }
  UnitHandle GetComponentInstance() const { return mCI; }

  // Checks the negotiated channel counts; badComponentSelector when illegal.
  Status DoInitialize();
  Status DoUninitialize();
  // Property info: size and writable flag, either pointer may be null.
  Status DoGetPropertyInfo(PropertyID propID, Scope scope, Element element, std::uint32_t* pSize,
                           Flag* pWritable);
  // Get property: pSize must not be null; with pData it must hold at least
  // the property's size (it is then overwritten with that size).
  Status DoGetProperty(PropertyID propID, Scope scope, Element element, void* pData,
                       std::uint32_t* pSize);
  // Set property: informs the property's listeners first, then acts.
  // dataSize must cover the property's value.
  Status DoSetProperty(PropertyID propID, Scope scope, Element element, const void* pData,
                       std::uint32_t dataSize);
  Status DoGetParameter(PropertyID paramID, Scope scope, Element element, float* pValue);
  Status DoSetParameter(PropertyID paramID, Scope scope, Element element, float value);
  Status DoScheduleParameters(const AudioUnitParameterEvent* pEvents, std::uint32_t nEvents);
  Status DoReset();
  // A listener is a property, a proc and user data: one proc may listen with
  // several user data; the same three again add nothing.
  Status DoAddPropertyListener(PropertyID propID, PropertyListener proc, void* userData);
  // Every listener of the property with that proc goes, whatever its user data.
  Status DoRemovePropertyListener(PropertyID propID, PropertyListener proc);
  Status DoRemovePropertyListenerWithUserData(PropertyID propID, PropertyListener proc,
                                              void* userData);
  Status DoAddRenderNotify(RenderCallback proc, void* refCon);
  // The first notification with this proc and this refCon goes; noErr either way.
  Status DoRemoveRenderNotify(RenderCallback proc, void* refCon);
  // Render of one output bus for one timestamp (the action flags are not read).
  // kAudioUnitErr_Uninitialized, with nothing touched, unless initialised.
  Status DoRender(std::uint32_t* ioActionFlags, const AudioTimeStamp* pTimeStamp,
                  std::uint32_t outputBusIdx, std::uint32_t nFrames, AudioBufferList* pBufferList);
  Status DoMIDIEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                     std::uint32_t offset);
  Status DoSysEx(const std::uint8_t* pData, std::uint32_t size);

  // ---- Introspection for tests and tools ----

  int NInBuses() const { return mInBuses.GetSize(); }
  int NOutBuses() const { return mOutBuses.GetSize(); }
  // -1 while not negotiated, or for a bus that does not exist.
  int GetBusHostChannels(Scope scope, Element element) const;
  bool IsActive() const { return mActive; }

private:
  // Property table: the get side fills pData only when it is not null.
  Status GetProperty(PropertyID propID, Scope scope, Element element, std::uint32_t* pSize,
                     Flag* pWritable, void* pData);
  Status SetProperty(PropertyID propID, Scope scope, Element element, const void* pData,
                     std::uint32_t dataSize);
  Status GetParameterInfo(Element paramIdx, std::uint32_t* pSize, void* pData,
                          std::uint32_t capacity);
  Status GetParameterValueStrings(Element paramIdx, std::uint32_t* pSize, void* pData,
                                  std::uint32_t capacity);
  Status GetParameterStringFromValue(void* pData);
  Status GetParameterIDName(void* pData);
  Status GetParameterClumpName(void* pData);
  Status GetParameterValueFromString(void* pData);
  Status GetPresetProperty(void* pData);
  Status SetHostIdentifier(const void* pData);
  Status GetCocoaUI(void* pData);
  int GetClumpID(const char* group);

  // Parameters.
  Status SetParamProc(PropertyID paramID, Scope scope, float value);

  // Listeners.
  void InformListeners(PropertyID propID, Scope scope);

  // Buses and rendering (IPluginAURender.cpp).
  void BuildBuses(int plugScChans);
  BusChannels* GetBus(Scope scope, Element element) const;
  static int NHostChannelsConnected(const Core_PtrList<BusChannels>& buses, int excludeIdx = -1);
  bool CheckLegalIO(Scope scope, int busIdx, int nChannels);
  void AssessInputConnections();
  Status GetStreamFormat(Scope scope, Element element, void* pData);
  Status SetStreamFormat(Scope scope, Element element, const AudioStreamBasicDescription* pASBD);
  Status SetConnection(const void* pData);
  Status SetRenderCallback(Element element, const void* pData);
  Status RenderProc(const AudioTimeStamp* pTimeStamp, std::uint32_t outputBusIdx,
                    std::uint32_t nFrames, AudioBufferList* pBufferList);
  Status PullInputs(const AudioTimeStamp* pTimeStamp, std::uint32_t nFrames);
  // Whether exactly the first nConnected of the nChannels output channels from first are connected.
  bool OutputChannelsConnectedAre(int first, int nConnected, int nChannels) const;
  // Calls the first n notifications; returns how many of them are still registered.
  int CallRenderNotifications(int n, std::uint32_t flags, const AudioTimeStamp* pTimeStamp,
                              std::uint32_t outputBusIdx, std::uint32_t nFrames,
                              AudioBufferList* pBufferList);

  // Saved state (IPluginAUState.cpp).
  Status GetState(void* pData);
  Status SetState(const void* pData);
  Status GetFactoryPresets(void* pData);

  Core_String mBundleID;
  Core_String mCocoaViewFactoryClassName;
  char mParamValueString[32] = {};
  UnitHandle mCI = nullptr;
  bool mActive = false;
  bool mIsOffline = false;
  bool mInRender = false; // a render pulling, through a cycle, from itself is refused
  double mLastRenderSampleTime = -1.0;
  double mTempo = 120.0;
  HostCallbacks mHostCallbacks;
  Core_TypedBuf<float> mInScratchBuf;
  Core_TypedBuf<float> mOutScratchBuf;
  Core_PtrList<AURenderCallbackStruct> mRenderNotify;
  Core_PtrList<BusChannels> mInBuses;
  Core_PtrList<BusChannels> mOutBuses;
  Core_PtrList<InputBusLink> mInBusConnections;
  Core_PtrList<ListenerRecord> mPropertyListeners;
};
