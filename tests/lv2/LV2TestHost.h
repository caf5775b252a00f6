// A minimal LV2 host for tests: loads the bundle's module with dlopen, finds a
// plug-in by URI and runs it over whole signals in blocks of a chosen size,
// with or without host features, as real hosts do.
#pragma once

#include <cstddef> // before CorvelParams.h, which uses size_t without it

#include "CorvelParams.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using Channels = std::vector<std::vector<float>>;

// The bundle's module, loaded once per test program.
class LV2Module {
public:
  static const LV2Module& Get() {
    static LV2Module module;
    return module;
  }
  const LV2_Descriptor* Find(const char* uri) const {
    for (uint32_t i = 0; mDescriptorFn; ++i) {
      const LV2_Descriptor* d = mDescriptorFn(i);
      if (!d) {
        break;
      }
      if (std::strcmp(d->URI, uri) == 0) {
        return d;
      }
    }
    return nullptr;
  }
  const std::string& Error() const { return mError; }

private:
  LV2Module() {
    mHandle = dlopen(CORVEL_LV2_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) {
      mError = dlerror();
      return;
    }
    mDescriptorFn = reinterpret_cast<LV2_Descriptor_Function>(dlsym(mHandle, "lv2_descriptor"));
  }
  // The module stays loaded for the life of the program, as hosts keep it.
  void* mHandle = nullptr;
  LV2_Descriptor_Function mDescriptorFn = nullptr;
  std::string mError;
};

// The host features a block-based host offers: URID map and options with the
// largest block it will run. A null-only list stands for a host offering none.
class HostFeatures {
public:
  explicit HostFeatures(int maxBlockLength) : mMaxBlock(maxBlockLength) {
    mMap = {this, &HostFeatures::Map};
    mOptions[0] = {LV2_OPTIONS_INSTANCE,
                   0,
                   Map(this, LV2_BUF_SIZE__maxBlockLength),
                   sizeof(int32_t),
                   Map(this, LV2_ATOM__Int),
                   &mMaxBlock};
    mOptions[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    mMapFeature = {LV2_URID__map, &mMap};
    mOptionsFeature = {LV2_OPTIONS__options, mOptions.data()};
    mList = {&mMapFeature, &mOptionsFeature, nullptr};
  }
  HostFeatures(const HostFeatures&) = delete;
  HostFeatures& operator=(const HostFeatures&) = delete;

  const LV2_Feature* const* List() const { return mList.data(); }
  static const LV2_Feature* const* None() {
    static const LV2_Feature* const none[] = {nullptr};
    return none;
  }

private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto* self = static_cast<HostFeatures*>(handle);
    for (size_t i = 0; i < self->mUris.size(); ++i) {
      if (self->mUris[i] == uri) {
        return static_cast<LV2_URID>(i + 1);
      }
    }
    self->mUris.emplace_back(uri);
    return static_cast<LV2_URID>(self->mUris.size());
  }

  int32_t mMaxBlock;
  std::vector<std::string> mUris;
  LV2_URID_Map mMap{};
  std::array<LV2_Options_Option, 2> mOptions{};
  LV2_Feature mMapFeature{}, mOptionsFeature{};
  std::array<const LV2_Feature*, 3> mList{};
};

// One plug-in instance with its control values, connected the way the port
// layout of the bundle has it: controls first, then inputs, then outputs.
class LV2TestInstance {
public:
  static constexpr int kNumControls = kNumCorvelParams;

  LV2TestInstance(const LV2_Descriptor* d, int nChannels, double sampleRate,
                  const LV2_Feature* const* features)
      : mDescriptor(d), mNChannels(nChannels) {
    for (size_t i = 0; i < mControls.size(); ++i) {
      mControls[i] = static_cast<float>(CORVEL_PARAMS[i].defaultValue);
    }
    mHandle = d ? d->instantiate(d, sampleRate, CORVEL_LV2_BUNDLE_DIR "/", features) : nullptr;
    if (mHandle) {
      for (int i = 0; i < kNumControls; ++i) {
        d->connect_port(mHandle, static_cast<uint32_t>(i), &mControls[static_cast<size_t>(i)]);
      }
    }
  }
  ~LV2TestInstance() {
    if (mHandle) {
      if (mActive) {
        mDescriptor->deactivate(mHandle);
      }
      mDescriptor->cleanup(mHandle);
    }
  }
  LV2TestInstance(const LV2TestInstance&) = delete;
  LV2TestInstance& operator=(const LV2TestInstance&) = delete;

  bool Ok() const { return mHandle != nullptr; }
  float& Control(int idx) { return mControls[static_cast<size_t>(idx)]; }
  void SetControls(const std::array<float, kNumControls>& values) { mControls = values; }

  void Activate() {
    mDescriptor->activate(mHandle);
    mActive = true;
  }
  void Deactivate() {
    mDescriptor->deactivate(mHandle);
    mActive = false;
  }

  // Runs frames [from, to) of in into out, blockSize frames per run.
  void Run(const Channels& in, Channels& out, size_t from, size_t to, size_t blockSize) {
    for (size_t pos = from; pos < to; pos += blockSize) {
      const size_t n = std::min(blockSize, to - pos);
      for (int ch = 0; ch < mNChannels; ++ch) {
        const auto c = static_cast<size_t>(ch);
        mDescriptor->connect_port(mHandle, InPort(ch), const_cast<float*>(in[c].data() + pos));
        mDescriptor->connect_port(mHandle, OutPort(ch), out[c].data() + pos);
      }
      mDescriptor->run(mHandle, static_cast<uint32_t>(n));
    }
  }

  uint32_t InPort(int ch) const { return static_cast<uint32_t>(kNumControls + ch); }
  uint32_t OutPort(int ch) const { return static_cast<uint32_t>(kNumControls + mNChannels + ch); }
  LV2_Handle Handle() const { return mHandle; }
  const LV2_Descriptor* Descriptor() const { return mDescriptor; }

private:
  const LV2_Descriptor* mDescriptor;
  int mNChannels;
  LV2_Handle mHandle = nullptr;
  bool mActive = false;
  std::array<float, kNumControls> mControls{};
};
