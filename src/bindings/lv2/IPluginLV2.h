// IPluginLV2: the binding that runs an effect as an LV2 plug-in.
//
// The LV2 entry (CorvelLV2Entry.cpp) creates the effect through MakeEffect and
// forwards the descriptor's callbacks here. The host owns every parameter's
// value as a control input port; there is no road back to it, so the inform
// calls do nothing. The host reports no tempo or position, and no name: the
// host is identified as unknown.
//
// Threads, as LV2 defines its classes:
// - instantiation class (one call at a time, never with run): the
//   constructor, PrepareForHost, AdoptHostSetup, Activate, Deactivate and the
//   destructor. They may allocate.
// - audio class: ConnectPort and Run. They never allocate, print or throw;
//   Run takes the plug-in mutex and no other lock.
#pragma once

#include "IPluginBase.h"
#include "LV2PortLayout.h"

#include <lv2/core/lv2.h>

#include <cstdint>

// What the host hands to instantiate.
struct IPluginInstanceInfo {
  double mSampleRate = 44100.0;
  // The bundle folder with its trailing separator; copied, may be null.
  const char* mBundlePath = nullptr;
  // Null-terminated host features, read only during construction; may be
  // null. None is required: options with a maximum block length (and the
  // URID map to read them) are used when offered.
  const LV2_Feature* const* mFeatures = nullptr;
  // 1 for the mono plug-in, 2 for the stereo one.
  int mNChannels = 2;
};

class IPluginLV2 : public IPluginBase {
public:
  // Frames processed per call of the effect when the host states no maximum
  // block length; longer runs are split.
  static constexpr int kDefaultBlockSize = 4096;
  // Upper limit for the block the host may state; longer runs are split.
  static constexpr int kLargestBlockSize = 8192;

  IPluginLV2(IPluginInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets,
             const char* effectName, const char* productName, const char* mfrName,
             int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
             bool plugDoesChunks, bool plugIsInst, int plugScChans);

  // Instantiation class, once the effect is constructed: sample rate, block
  // size, channel connections and the port tables. False when the channel
  // count is not a legal configuration of the effect, the host's sample rate
  // is not one the effect runs at, or memory ran out; the instance must then
  // not be used.
  bool PrepareForHost();
  // Instantiation class: takes over another instance's block size and port
  // connections, then prepares as PrepareForHost does. Used to replace an
  // instance by a fresh one without the host noticing.
  bool AdoptHostSetup(const IPluginLV2& other);

  // Audio class. An index that is not a port of this plug-in is ignored.
  void ConnectPort(uint32_t port, void* data);
  // Instantiation class. Initialises the effect as a host does before its
  // first render (every parameter through OnParamChange, reset, activation);
  // the next Run applies every control port again.
  void Activate();
  void Deactivate();
  // Audio class, under the plug-in mutex. Applies the control ports whose
  // value changed, then processes nFrames in chunks of the block size. Before
  // Activate, the connected outputs are silenced. An unconnected input reads
  // silence; an unconnected output is not written.
  void Run(uint32_t nFrames);

  LV2PortLayout GetPortLayout() const { return {NParams(), mNChannels}; }
  const char* GetBundlePath() const { return mBundlePath.Get(); }

  // No road back to the host: values live in its control ports.
  void BeginInformHostOfParamChange(int) override {}
  void InformHostOfParamChange(int, double) override {}
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfProgramChange() override {}
  // No time or transport: no tempo (0), position 0, time signature untouched.
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 0.0; }
  void GetTimeSig(int*, int*) override {}
  void GetTime(ITimeInfo*) override {}
  EHost GetHost() override;
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }

private:
  void ApplyControlPorts();
  void ProcessChunk(uint32_t offset, int nFrames);
  void SilenceOutputs(uint32_t nFrames);

  int mNChannels = 2;
  int mHostBlockSize = kDefaultBlockSize;
  bool mActive = false;
  Core_String mBundlePath;

  // Port connections, indexed by parameter and by channel.
  Core_TypedBuf<const float*> mControlPorts;
  // The value last applied from each control port; NaN forces the next Run
  // to apply it.
  Core_TypedBuf<float> mAppliedControls;
  const float* mAudioIn[2] = {nullptr, nullptr};
  float* mAudioOut[2] = {nullptr, nullptr};

  // Stand-ins for unconnected audio ports, one block long.
  Core_TypedBuf<float> mSilence;
  Core_TypedBuf<float> mDiscard;
};
