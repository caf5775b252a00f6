// The AudioUnit binding's own records and the platform interfaces, for the
// binding's sources only (the effect never includes this).
#pragma once

#include "CorvelMac/AUPlatform.h"
#include "IPluginAU.h"

// One bus: which plug-in channels it covers and how many the host negotiated.
struct BusChannels {
  bool mConnected = false;
  int mNHostChannels = -1; // -1 while not negotiated
  int mNPlugChannels = 0;
  int mPlugChannelStartIdx = 0;
};

// Where an input bus gets its audio from.
enum class EAUInputType {
  NotConnected = 0,
  DirectFastProc = 1,
  DirectNoFastProc = 2,
  RenderCallback = 3
};

// The source of one input bus; all zero when it has none.
struct InputBusLink {
  void* mUpstreamObj = nullptr; // the upstream unit's instance storage, for its fast proc
  AudioUnit mUpstreamUnit = nullptr;
  UInt32 mUpstreamBusIdx = 0;
  AudioUnitRenderProc mUpstreamRenderProc = nullptr;
  AURenderCallbackStruct mUpstreamRenderCallback = {nullptr, nullptr};
  EAUInputType mInputType = EAUInputType::NotConnected;
};

struct ListenerRecord {
  AudioUnitPropertyID mPropID = 0;
  AudioUnitPropertyListenerProc mListenerProc = nullptr;
  void* mProcArgs = nullptr;
};

// Status codes of the system that the interface headers of the binding do not
// name: a null pointer where memory was expected, and memory that could not
// be had.
constexpr OSStatus kAUBindingErr_BadArgument = -50;  // the system's paramErr
constexpr OSStatus kAUBindingErr_OutOfMemory = -108; // the system's memFullErr

// The private property through which code in this process finds the plug-in
// object behind a unit (the editor's view factory, the legacy view door).
constexpr AudioUnitPropertyID kIPluginAUProperty_PlugInObject = 0xFFFFFF9Bu;
