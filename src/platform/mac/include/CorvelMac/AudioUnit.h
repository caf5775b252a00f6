// AudioUnit (version 2) components: the component registry and instances made
// through a factory's AudioComponentPlugInInterface, the AudioUnit calls a host
// (or one unit pulling from another) makes, and the selectors, properties,
// scopes, status codes and records those calls carry.
#pragma once

#include "CorvelMac/CoreAudioTypes.h"
#include "CorvelMac/CoreFoundation.h"
#include "CorvelMac/CoreServices.h"

// ---- Handles ------------------------------------------------------------------
using AudioComponent = struct CorvelAudioComponent*;
// One handle type for instances, whichever door opened them.
using AudioComponentInstance = ComponentInstance;
using AudioUnit = AudioComponentInstance;

using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;

// ---- Component identity and the factory interface ------------------------------
struct AudioComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

constexpr OSType kAudioUnitType_Effect = CorvelMacFourCC("aufx");
// Component type of an AudioUnit's legacy editor component.
constexpr OSType kAudioUnitCarbonViewComponentType = CorvelMacFourCC("auvw");

// A method found by Lookup. It is called through its exact signature: the
// plug-in interface record first, then the arguments of the AudioUnit call of
// the same selector in their order (see the AudioUnit calls below).
using AudioComponentMethod = OSStatus (*)(void* self, ...);

// What a factory returns. The host calls Open once with the new instance
// handle, then Lookup for the methods it needs, then Close once; Close frees
// the record. An Open that fails must leave nothing behind (the host does not
// call Close after it). `reserved` is null.
struct AudioComponentPlugInInterface {
  OSStatus (*Open)(void* self, AudioComponentInstance mInstance);
  OSStatus (*Close)(void* self);
  AudioComponentMethod (*Lookup)(SInt16 selector);
  void* reserved;
};

using AudioComponentFactoryFunction =
    AudioComponentPlugInInterface* (*)(const AudioComponentDescription* inDesc);

// ---- Selectors ------------------------------------------------------------------
enum : SInt16 {
  kAudioUnitInitializeSelect = 1,
  kAudioUnitUninitializeSelect = 2,
  kAudioUnitGetPropertyInfoSelect = 3,
  kAudioUnitGetPropertySelect = 4,
  kAudioUnitSetPropertySelect = 5,
  kAudioUnitGetParameterSelect = 6,
  kAudioUnitSetParameterSelect = 7,
  kAudioUnitResetSelect = 9,
  kAudioUnitAddPropertyListenerSelect = 10,
  kAudioUnitRemovePropertyListenerSelect = 11,
  kAudioUnitRenderSelect = 14,
  kAudioUnitAddRenderNotifySelect = 15,
  kAudioUnitRemoveRenderNotifySelect = 16,
  kAudioUnitScheduleParametersSelect = 17,
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 18,

  kMusicDeviceMIDIEventSelect = 257,
  kMusicDeviceSysExSelect = 258,
  kMusicDevicePrepareInstrumentSelect = 259,
  kMusicDeviceReleaseInstrumentSelect = 260,
  kMusicDeviceStartNoteSelect = 261,
  kMusicDeviceStopNoteSelect = 262,

  // Legacy editor component: create the editor's control.
  kAudioUnitCarbonViewCreateSelect = 0x301,
};

// ---- Scopes, status codes -----------------------------------------------------------
enum : AudioUnitScope {
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
};

enum : OSStatus {
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_InvalidScope = -10866,
  // A render (or another call that needs it) before Initialize or after Uninitialize.
  kAudioUnitErr_Uninitialized = -10867,
  // A call the unit cannot take where it is made (inside one of its own renders).
  kAudioUnitErr_CannotDoInCurrentContext = -10863,
  kAudioUnitErr_InvalidPropertyValue = -10851,
  kAudioUnitErr_PropertyNotInUse = -10850,
};

// ---- Properties ---------------------------------------------------------------------
enum : AudioUnitPropertyID {
  kAudioUnitProperty_ClassInfo = 0,
  kAudioUnitProperty_MakeConnection = 1,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_FastDispatch = 5,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  kAudioUnitProperty_SupportedNumChannels = 13,
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_ParameterValueStrings = 16,
  kAudioUnitProperty_GetUIComponentList = 18,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_LastRenderError = 22,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_CurrentPreset = 28,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_ParameterIDName = 34,
  kAudioUnitProperty_ParameterClumpName = 35,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_OfflineRender = 37,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_AUHostIdentifier = 46,
  kMusicDeviceProperty_InstrumentCount = 1000,
};

// ---- Rendering ----------------------------------------------------------------------
enum : AudioUnitRenderActionFlags {
  kAudioUnitRenderAction_PreRender = 1u << 2,
  kAudioUnitRenderAction_PostRender = 1u << 3,
};

// A render callback (input proc of kAudioUnitProperty_SetRenderCallback, or a
// render notification): fills or observes ioData for inNumberFrames frames of
// bus inBusNumber.
using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                      UInt32 inNumberFrames, AudioBufferList* ioData);

struct AURenderCallbackStruct {
  AURenderCallback inputProc;
  void* inputProcRefCon;
};
static_assert(sizeof(AURenderCallbackStruct) == 16);

// A unit's render method called directly, with its instance storage
// (GetComponentInstanceStorage) as the first argument.
using AudioUnitRenderProc = OSStatus (*)(void* inComponentStorage,
                                         AudioUnitRenderActionFlags* ioActionFlags,
                                         const AudioTimeStamp* inTimeStamp,
                                         UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                                         AudioBufferList* ioData);

// Value of kAudioUnitProperty_MakeConnection; a null source breaks the connection.
struct AudioUnitConnection {
  AudioUnit sourceAudioUnit;
  UInt32 sourceOutputNumber;
  UInt32 destInputNumber;
};
static_assert(sizeof(AudioUnitConnection) == 16);

// One legal (inputs, outputs) channel pair of kAudioUnitProperty_SupportedNumChannels.
struct AUChannelInfo {
  SInt16 inChannels;
  SInt16 outChannels;
};
static_assert(sizeof(AUChannelInfo) == 4);

// ---- Instruments ------------------------------------------------------------------
// Arguments of kMusicDeviceStartNoteSelect. Only the members a unit reads are
// declared.
using NoteInstanceID = UInt32;
struct MusicDeviceNoteParams {
  UInt32 argCount;
  Float32 mPitch;
  Float32 mVelocity;
};

// ---- Listeners --------------------------------------------------------------------
using AudioUnitPropertyListenerProc = void (*)(void* inRefCon, AudioUnit inUnit,
                                               AudioUnitPropertyID inID, AudioUnitScope inScope,
                                               AudioUnitElement inElement);

// ---- Parameters -------------------------------------------------------------------
using AudioUnitParameterUnit = UInt32;
enum : AudioUnitParameterUnit {
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
  kAudioUnitParameterUnit_Boolean = 2,
  kAudioUnitParameterUnit_CustomUnit = 26,
};

using AudioUnitParameterOptions = UInt32;
enum : AudioUnitParameterOptions {
  kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
  kAudioUnitParameterFlag_HasClump = 1u << 20,
  kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
  kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
  kAudioUnitParameterFlag_IsReadable = 1u << 30,
  kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

// Value of kAudioUnitProperty_ParameterInfo. With
// kAudioUnitParameterFlag_CFNameRelease set the host releases cfNameString
// and unitName.
struct AudioUnitParameterInfo {
  char name[52];
  CFStringRef unitName;
  UInt32 clumpID;
  CFStringRef cfNameString;
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  AudioUnitParameterOptions flags;
};
static_assert(sizeof(AudioUnitParameterInfo) == 104);

// Value of kAudioUnitProperty_ParameterStringFromValue: the host fills the
// inputs, the unit makes outString (the host releases it).
struct AudioUnitParameterStringFromValue {
  AudioUnitParameterID inParamID;
  const AudioUnitParameterValue* inValue;
  CFStringRef outString;
};
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24);

// Value of kAudioUnitProperty_ParameterValueFromString.
struct AudioUnitParameterValueFromString {
  AudioUnitParameterID inParamID;
  CFStringRef inString;
  AudioUnitParameterValue outValue;
};
static_assert(sizeof(AudioUnitParameterValueFromString) == 24);

// Value of kAudioUnitProperty_ParameterClumpName (inID is a clump id) and of
// kAudioUnitProperty_ParameterIDName (inID is a parameter id).
struct AudioUnitParameterNameInfo {
  UInt32 inID;
  SInt32 inDesiredLength;
  CFStringRef outName;
};
using AudioUnitParameterIDName = AudioUnitParameterNameInfo;
static_assert(sizeof(AudioUnitParameterNameInfo) == 16);

enum : SInt32 {
  kAudioUnitParameterName_Full = -1,
};

// Events of kAudioUnitScheduleParametersSelect. Only immediate events are
// declared here: a unit that does not ramp treats every other type as one it
// skips.
using AUParameterEventType = UInt32;
enum : AUParameterEventType {
  kParameterEvent_Immediate = 1,
};

struct AudioUnitParameterEvent {
  AudioUnitScope scope;
  AudioUnitElement element;
  AudioUnitParameterID parameter;
  AUParameterEventType eventType;
  union {
    struct {
      UInt32 bufferOffset;
      AudioUnitParameterValue value;
    } immediate;
    UInt32 reserved[4];
  } eventValues;
};

// ---- Presets, editors, host information ------------------------------------------------
// Value of kAudioUnitProperty_CurrentPreset and kAudioUnitProperty_PresentPreset.
struct AUPreset {
  SInt32 presetNumber;
  CFStringRef presetName;
};
static_assert(sizeof(AUPreset) == 16);

// Value of kAudioUnitProperty_CocoaUI: where the editor's bundle is and the
// name of its view factory class. The host releases both.
struct AudioUnitCocoaViewInfo {
  CFURLRef mCocoaAUViewBundleLocation;
  CFStringRef mCocoaAUViewClass[1];
};
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16);

// Value of kAudioUnitProperty_AUHostIdentifier.
struct AUHostVersionIdentifier {
  CFStringRef hostName;
  NumVersion hostVersion;
};
static_assert(sizeof(AUHostVersionIdentifier) == 16);

// Value of kAudioUnitProperty_HostCallbacks: the host's user data and the
// procs through which a unit asks for musical time. Any proc may be null.
using HostCallback_GetBeatAndTempo = OSStatus (*)(void* inHostUserData, Float64* outCurrentBeat,
                                                  Float64* outCurrentTempo);
using HostCallback_GetMusicalTimeLocation = OSStatus (*)(void* inHostUserData,
                                                         UInt32* outDeltaSampleOffsetToNextBeat,
                                                         Float32* outTimeSig_Numerator,
                                                         UInt32* outTimeSig_Denominator,
                                                         Float64* outCurrentMeasureDownBeat);
using HostCallback_GetTransportState = OSStatus (*)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine,
                                                    Boolean* outIsCycling,
                                                    Float64* outCycleStartBeat,
                                                    Float64* outCycleEndBeat);
// The same as the transport state, with whether the host is recording.
using HostCallback_GetTransportState2 =
    OSStatus (*)(void* inHostUserData, Boolean* outIsPlaying, Boolean* outIsRecording,
                 Boolean* outTransportStateChanged, Float64* outCurrentSampleInTimeLine,
                 Boolean* outIsCycling, Float64* outCycleStartBeat, Float64* outCycleEndBeat);
// Hosts of older interfaces hand over only the first four members (32 bytes).
struct HostCallbackInfo {
  void* hostUserData;
  HostCallback_GetBeatAndTempo beatAndTempoProc;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
  HostCallback_GetTransportState transportStateProc;
  HostCallback_GetTransportState2 transportStateProc2;
};
static_assert(sizeof(HostCallbackInfo) == 40);

extern "C" {

// ---- Component registry ---------------------------------------------------------------
// The registry is process-wide, guarded by a mutex; components stay registered
// (and their handles valid) for the life of the process.

// Registers a factory under a description, a name (copied) and a version.
// Null for a null description or factory. Registering the same identity again
// adds another component; searches find the earlier one first.
AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName,
                                      UInt32 inVersion, AudioComponentFactoryFunction inFactory);
// The next registered component after inComponent (from the first when null)
// whose type, subtype and manufacturer each equal inDesc's or inDesc's is 0;
// flags are not compared. Null when none, for a null inDesc or an unknown
// inComponent.
AudioComponent AudioComponentFindNext(AudioComponent inComponent,
                                      const AudioComponentDescription* inDesc);
UInt32 AudioComponentCount(const AudioComponentDescription* inDesc);
// These three answer kCorvelMacErr_InvalidArgument for an unknown component
// or a null out pointer.
OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                      AudioComponentDescription* outDesc);
OSStatus AudioComponentCopyName(AudioComponent inComponent, CFStringRef* outName);
OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion);

// ---- Instances ------------------------------------------------------------------------
// Calls the component's factory with its description, then Open with the new
// instance. kCorvelMacErr_InvalidArgument for an unknown component or null
// out pointer, kCorvelMacErr_CreationFailed when the factory returns null, or
// Open's own error; *outInstance is null on any failure.
OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance);
// Closes the instance through the door that opened it (the interface's Close,
// or the entry point's kComponentCloseSelect) and frees the handle; the
// close's result is returned. kCorvelMacErr_InvalidInstance for a null or dead
// handle.
OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance);
// The component the instance was made from; null when it was opened without one.
AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance);
// Whether the instance answers the selector: a non-null Lookup, or a non-zero
// kComponentCanDoSelect answer.
Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID);

// ---- AudioUnit calls ------------------------------------------------------------------
// Each call goes to the unit through the door that opened it: the method its
// interface's Lookup gives for the selector (called with the interface record
// and the arguments below, in order), or its entry point with a
// ComponentParameters block holding the arguments in slots 1, 2, ... in order.
// Arguments other than the unit are handed on unchanged: the unit answers for
// them. kCorvelMacErr_InvalidInstance for a null or dead unit;
// badComponentSelector when Lookup gives no method. No lock and no allocation
// here, so units may call each other from an audio thread.
OSStatus AudioUnitInitialize(AudioUnit inUnit);
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                  AudioUnitScope inScope, AudioUnitElement inElement,
                                  UInt32* outDataSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit,
                                     const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents);
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData);
OSStatus AudioUnitRemovePropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                         AudioUnitPropertyListenerProc inProc);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData);
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc,
                                     void* inProcUserData);
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);

} // extern "C"
