// The three hosts: the standalone effect linked into this program, and the
// LV2 and AudioUnit modules of the build tree, loaded with dlopen as hosts
// load them.
#include "HostDrivers.h"

#include "CorvelIdentity.h"
#include "EffectFactory.h"
#include "LV2TestHost.h"

#include "CorvelMac/AUPlatform.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Deterministic noise in [-0.25, 0.25], the same for every channel count.
template <class T> std::vector<std::vector<T>> NoiseChannels(int channels, int frames) {
  std::vector<std::vector<T>> planes(static_cast<size_t>(channels),
                                     std::vector<T>(static_cast<size_t>(frames)));
  // The seed restarts on every call, so channel 0 of a stereo call matches a mono call. The first
  // step gives x 1015568748; shifted right by 8 that is 3967065, and divided by 2^23 that is
  // 0.473, so the first sample is about -0.132.
  unsigned x = 1;
  for (auto& plane : planes) {
    for (T& sample : plane) {
      x = x * 1664525u + 1013904223u;
      // x >> 8 keeps 24 bits, so the ratio runs from 0 to just under 2 and the sample from -0.25
      // to just under 0.25.
      sample = static_cast<T>(0.25 * (static_cast<double>(x >> 8) / 8388608.0 - 1.0));
    }
  }
  return planes;
}

// Returns the largest magnitude over the first frames samples of each plane, or 0 when frames is
// 0. The drivers pass the length of the last render, so samples beyond it do not count.
template <class T> double Peak(const std::vector<std::vector<T>>& planes, int frames) {
  double peak = 0.0;
  for (const auto& plane : planes) {
    for (int i = 0; i < frames; ++i) {
      peak = std::max(peak, std::fabs(static_cast<double>(plane[static_cast<size_t>(i)])));
    }
  }
  return peak;
}

// ---- Standalone: the base's buffer road ----

template <class T> class StandaloneDriver : public HostDriver {
public:
  // Both buffers are sized for the longest call, so every Render length fits. Only MakeEffect runs
  // inside the window, so the creation counts leave out the configuration calls that follow.
  StandaloneDriver(const RenderCase& c, double sampleRate)
      : mIn(NoiseChannels<T>(2, c.LongestCall())),
        mOut(2, std::vector<T>(static_cast<size_t>(c.LongestCall()))) {
    {
      AllocationWindow window;
      mPlug.reset(MakeEffect(IPluginInstanceInfo{}));
      mCreationCounts = window.Close();
    }
    if (!mPlug) {
      mSetupError = "MakeEffect failed";
      return;
    }
    mPlug->SetSampleRate(sampleRate);
    mPlug->SetBlockSize(c.maxBlock);
    mPlug->SetInputChannelConnections(0, 2, true);
    mPlug->SetOutputChannelConnections(0, 2, true);
    mPlug->OnParamReset();
  }

  bool SetParam(int idx, double value) override { return mPlug->SetParameterFromHost(idx, value); }

  bool Render(int frames) override {
    mFrames = frames;
    T* ins[] = {mIn[0].data(), mIn[1].data()};
    T* outs[] = {mOut[0].data(), mOut[1].data()};
    // Attaching and processing happen under the plug's mutex. ProcessBuffers runs even when
    // attaching the inputs failed, and the result is then false. T(0) selects the overload for the
    // sample type.
    Core_MutexLock lock(mPlug->GetMutex());
    const bool attached = mPlug->AttachInputBuffers(0, 2, ins, frames);
    mPlug->AttachOutputBuffers(0, 2, outs);
    return mPlug->ProcessBuffers(T(0), frames) && attached;
  }

  double OutputPeak() const override { return Peak(mOut, mFrames); }

private:
  std::unique_ptr<IPluginBase> mPlug;
  std::vector<std::vector<T>> mIn, mOut;
  int mFrames = 0;
};

// ---- LV2: the module's descriptor ----

class LV2Driver : public HostDriver {
public:
  // mFeatures is declared before mInstance, so it is destroyed after it. This keeps the feature
  // list passed to instantiate valid for the instance's whole life.
  LV2Driver(const RenderCase& c, double sampleRate)
      : mFeatures(c.maxBlock), mIn(NoiseChannels<float>(c.channels, c.LongestCall())),
        mOut(static_cast<size_t>(c.channels),
             std::vector<float>(static_cast<size_t>(c.LongestCall()))) {
    const LV2_Descriptor* descriptor =
        LV2Module::Get().Find(c.channels == 1 ? CORVEL_LV2_URI_MONO : CORVEL_LV2_URI_STEREO);
    if (!descriptor) {
      mSetupError = "no LV2 descriptor: " + LV2Module::Get().Error();
      return;
    }
    // A host that announces no block length offers no features at all.
    const LV2_Feature* const* features = c.maxBlock > 0 ? mFeatures.List() : HostFeatures::None();
    {
      AllocationWindow window;
      mInstance.emplace(descriptor, c.channels, sampleRate, features);
      mCreationCounts = window.Close();
    }
    if (!mInstance->Ok()) {
      mSetupError = "LV2 instantiate failed";
      return;
    }
    mInstance->Activate();
  }

  // Writes the control value that the next Run reads. There is no failure path here, so it always
  // reports true.
  bool SetParam(int idx, double value) override {
    mInstance->Control(idx) = static_cast<float>(value);
    return true;
  }

  bool Render(int frames) override {
    mFrames = frames;
    mInstance->Run(mIn, mOut, 0, static_cast<size_t>(frames), static_cast<size_t>(frames));
    return true;
  }

  double OutputPeak() const override { return Peak(mOut, mFrames); }

private:
  HostFeatures mFeatures;
  Channels mIn, mOut;
  // Destroyed first: it deactivates and cleans up the instance.
  std::optional<LV2TestInstance> mInstance;
  int mFrames = 0;
};

// ---- AudioUnit: the bundle's factory and AudioUnitRender ----

// The bundle's executable, loaded and its component registered once.
AudioComponent CorvelComponent(std::string& error) {
  // The component is cached only on success. A failed load or registration leaves it null, and the
  // next call tries again. The dlopen handle is never closed, so the factory stays loaded for the
  // rest of the process.
  static AudioComponent component = nullptr;
  if (component) {
    return component;
  }
  void* module = dlopen(CORVEL_AU_MODULE, RTLD_NOW | RTLD_LOCAL);
  const auto factory =
      module ? reinterpret_cast<AudioComponentFactoryFunction>(dlsym(module, CORVEL_AU_FACTORY))
             : nullptr;
  if (!factory) {
    // dlerror describes the failing dlopen or dlsym; when it has no message, the text says no
    // factory.
    const char* why = dlerror();
    error = std::string("cannot load the AudioUnit module: ") + (why ? why : "no factory");
    return nullptr;
  }
  const AudioComponentDescription description{CorvelMacFourCC(CORVEL_AU_TYPE),
                                              CorvelMacFourCC(CORVEL_UNIQUE_ID),
                                              CorvelMacFourCC(CORVEL_MFR_ID), 0, 0};
  component =
      AudioComponentRegister(&description, CFSTR(CORVEL_AU_NAME), CORVEL_PACKED_VERSION, factory);
  if (!component) {
    error = "cannot register the AudioUnit component";
  }
  return component;
}

AudioStreamBasicDescription FloatFormat(double sampleRate, int channels) {
  AudioStreamBasicDescription asbd{};
  asbd.mSampleRate = sampleRate;
  asbd.mFormatID = kAudioFormatLinearPCM;
  asbd.mFormatFlags =
      kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  // The format is non-interleaved: each buffer holds one channel, so a frame within a buffer is
  // one float whatever the channel count.
  asbd.mBytesPerPacket = asbd.mBytesPerFrame = sizeof(float);
  asbd.mFramesPerPacket = 1;
  asbd.mChannelsPerFrame = static_cast<UInt32>(channels);
  asbd.mBitsPerChannel = 8 * sizeof(float);
  return asbd;
}

class AUDriver : public HostDriver {
public:
  AUDriver(const RenderCase& c, double sampleRate)
      : mChannels(c.channels), mIn(NoiseChannels<float>(c.channels, c.LongestCall())),
        mOut(static_cast<size_t>(c.channels),
             std::vector<float>(static_cast<size_t>(c.LongestCall()))) {
    // If the component cannot be had, its message stays in mSetupError and no unit is created.
    const AudioComponent component = CorvelComponent(mSetupError);
    if (!component) {
      return;
    }
    {
      // Only creating the main instance is counted; the source unit and all property calls are
      // left out.
      AllocationWindow window;
      Step(AudioComponentInstanceNew(component, &mUnit), "instance");
      mCreationCounts = window.Close();
    }
    const auto maxFrames = static_cast<UInt32>(c.maxBlock);
    // On the connection road, the unit under test pulls input from mSource's output bus 0 into its
    // own input bus 0, and Feed supplies mSource. On the other road, the unit gets the callback
    // directly.
    if (c.road == Road::kUnitConnection) {
      // The source: a second unit fed by the callback.
      Step(AudioComponentInstanceNew(component, &mSource), "source instance");
      Configure(mSource, sampleRate, maxFrames);
      Step(SetCallback(mSource), "source callback");
      Step(AudioUnitInitialize(mSource), "source initialize");
      Configure(mUnit, sampleRate, maxFrames);
      const AudioUnitConnection connection{mSource, 0, 0};
      Step(Set(mUnit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, connection),
           "connection");
    } else {
      Configure(mUnit, sampleRate, maxFrames);
      Step(SetCallback(mUnit), "callback");
    }
    // Hosts watch renders through notifications (meters, for one).
    Step(AudioUnitAddRenderNotify(mUnit, &AUDriver::Notified, this), "render notify");
    if (c.hostBypass) {
      Step(Set(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, UInt32{1}),
           "bypass");
    }
    // Initialization comes last, after the formats, block size, input, notification and bypass are
    // all set.
    Step(AudioUnitInitialize(mUnit), "initialize");
  }

  ~AUDriver() override {
    // The unit first: it pulls from the source.
    for (AudioUnit unit : {mUnit, mSource}) {
      if (unit) {
        AudioComponentInstanceDispose(unit);
      }
    }
  }

  // Sets the parameter at global scope, element 0, with a buffer offset of 0. Returns true only on
  // noErr.
  bool SetParam(int idx, double value) override {
    return AudioUnitSetParameter(mUnit, static_cast<AudioUnitParameterID>(idx),
                                 kAudioUnitScope_Global, 0,
                                 static_cast<AudioUnitParameterValue>(value), 0) == noErr;
  }

  // The unit renders straight into mOut, one buffer per channel of n floats. The sample time
  // advances by frames on each call, so three calls of 512 are stamped 0, 512 and 1024.
  bool Render(int frames) override {
    mFrames = frames;
    const auto n = static_cast<UInt32>(frames);
    CorvelMacAudioBufferListStorage<2> storage;
    AudioBufferList* list = storage.list();
    list->mNumberBuffers = static_cast<UInt32>(mChannels);
    for (size_t c = 0; c < mOut.size(); ++c) {
      list->mBuffers[c] = {1, n * static_cast<UInt32>(sizeof(float)), mOut[c].data()};
    }
    AudioTimeStamp time{};
    time.mSampleTime = mPosition;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    mPosition += frames;
    AudioUnitRenderActionFlags flags = 0;
    return AudioUnitRender(mUnit, &flags, &time, 0, n, list) == noErr;
  }

  double OutputPeak() const override { return Peak(mOut, mFrames); }

private:
  // Passes the value's own size, so the argument's type must be the property's type, as with
  // UInt32{1} for bypass.
  template <class T>
  static OSStatus Set(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                      const T& value) {
    return AudioUnitSetProperty(unit, id, scope, 0, &value, sizeof value);
  }

  // Keeps only the first failure. Later steps still run, so the message names where set-up first
  // went wrong.
  void Step(OSStatus status, const char* what) {
    if (status != noErr && mSetupError.empty()) {
      mSetupError =
          std::string("AudioUnit set-up failed at ") + what + ": status " + std::to_string(status);
    }
  }

  // The same float format is set on input and output scope. On the connection road, it is set on
  // both units.
  void Configure(AudioUnit unit, double sampleRate, UInt32 maxFrames) {
    Step(Set(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
             FloatFormat(sampleRate, mChannels)),
         "input format");
    Step(Set(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
             FloatFormat(sampleRate, mChannels)),
         "output format");
    Step(Set(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, maxFrames),
         "block size");
  }

  // The refCon is this, so Feed reads this driver's input planes. The destructor disposes of the
  // units before the members holding those planes are destroyed.
  OSStatus SetCallback(AudioUnit unit) {
    const AURenderCallbackStruct callback{&AUDriver::Feed, this};
    return Set(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, callback);
  }

  // A no-op listener that only makes the unit go through its render-notification calls.
  static OSStatus Notified(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                           UInt32, AudioBufferList*) {
    return noErr;
  }

  // The input callback: the unit's own memory filled, or ours handed over.
  static OSStatus Feed(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                       UInt32 frames, AudioBufferList* data) {
    auto* self = static_cast<AUDriver*>(refCon);
    // Requests for more buffers than input planes, or more frames than the longest call, are
    // refused with an error status.
    if (data->mNumberBuffers > self->mIn.size() || frames > self->mIn[0].size()) {
      return kAudioUnitErr_InvalidPropertyValue;
    }
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
      AudioBuffer& buffer = data->mBuffers[c];
      // A buffer that has its own memory gets a copy. A null mData asks for ours, and the unit
      // then reads mIn directly.
      if (buffer.mData) {
        std::copy_n(self->mIn[c].data(), frames, static_cast<float*>(buffer.mData));
      } else {
        buffer.mData = self->mIn[c].data();
        buffer.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
      }
    }
    return noErr;
  }

  int mChannels;
  Channels mIn, mOut;
  AudioUnit mUnit = nullptr;
  AudioUnit mSource = nullptr;
  // The sample time of the next Render.
  double mPosition = 0.0;
  int mFrames = 0;
};

} // namespace

// Both AudioUnit roads build an AUDriver, which reads c.road itself to choose between callback and
// connection. A road value outside the switch yields nullptr.
std::unique_ptr<HostDriver> MakeHostDriver(const RenderCase& c, double sampleRate) {
  switch (c.road) {
  case Road::kDoubleBuffers:
    return std::make_unique<StandaloneDriver<double>>(c, sampleRate);
  case Road::kFloatBuffers:
    return std::make_unique<StandaloneDriver<float>>(c, sampleRate);
  case Road::kControlPorts:
    return std::make_unique<LV2Driver>(c, sampleRate);
  case Road::kRenderCallback:
  case Road::kUnitConnection:
    return std::make_unique<AUDriver>(c, sampleRate);
  }
  return nullptr;
}
