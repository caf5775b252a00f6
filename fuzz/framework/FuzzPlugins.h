// The plug-ins the framework's targets feed: Corvel itself, which keeps its
// parameters, and a small plug-in that keeps an opaque state chunk (a count,
// then the values) and several presets, so the chunk forms of the files and
// the preset list are reached too. Each target builds its plug-ins once and
// puts them back as built after every input (FuzzReusable).
#pragma once

#include "Corvel.h"
#include "MakeFourCharCode.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class FuzzChunkPlugin : public IPluginStandalone {
public:
  static constexpr int kParams = 3;
  static constexpr int kPresets = 3;

  FuzzChunkPlugin()
      : IPluginStandalone(IPluginInstanceInfo{}, kParams, "2-2", kPresets, "Chunks", "", "Maker",
                          0x00010203, MakeFourCharCode("Chk1"), MakeFourCharCode("Mkr1"), 0, false,
                          true, false, 0) {
    GetParam(0)->InitInt("int", 3, 0, 20);
    GetParam(1)->InitDouble("double", 0.5, -1.0, 1.0, 0.01, "", "", 2.0);
    GetParam(2)->InitBool("bool", true);
    MakeDefaultPreset("first");
    MakeDefaultPreset("second");
  }

  bool SerializeState(ByteChunk* pChunk) override {
    const std::int32_t n = NParams();
    pChunk->Put(&n);
    return SerializeParams(pChunk);
  }
  // Takes the values it reads before it checks the count, as a careless
  // plug-in might: the loaders must undo that.
  int UnserializeState(ByteChunk* pChunk, int pos) override {
    std::int32_t n = 0;
    pos = pChunk->Get(&n, pos);
    for (int i = 0; i < n && i < NParams() && pos >= 0; ++i) {
      double v = 0.0;
      pos = pChunk->Get(&v, pos);
      GetParam(i)->Set(v);
    }
    return n == NParams() ? pos : -1;
  }
};

// Everything a preset file may change.
struct FuzzSettings {
  std::vector<double> values;
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> chunks;
  std::vector<bool> initialized;
  int current = 0;
  bool operator==(const FuzzSettings&) const = default;
};

inline FuzzSettings SettingsOf(IPluginBase& plug) {
  FuzzSettings s;
  for (int i = 0; i < plug.NParams(); ++i) {
    s.values.push_back(plug.GetParam(i)->Value());
  }
  for (int i = 0; i < plug.NPresets(); ++i) {
    const IPreset* p = plug.GetPresets().Get(i);
    s.names.emplace_back(p->mName);
    s.chunks.emplace_back(p->mChunk.Data(), p->mChunk.Data() + p->mChunk.Size());
    s.initialized.push_back(p->mInitialized);
  }
  s.current = plug.GetCurrentPresetIdx();
  return s;
}

// Whether the plug-in holds exactly these settings. Allocates nothing, so it
// costs little next to the input it checks.
inline bool SettingsMatch(IPluginBase& plug, const FuzzSettings& s) {
  if (plug.NParams() != static_cast<int>(s.values.size()) ||
      plug.NPresets() != static_cast<int>(s.names.size()) ||
      plug.GetCurrentPresetIdx() != s.current) {
    return false;
  }
  for (int i = 0; i < plug.NParams(); ++i) {
    if (plug.GetParam(i)->Value() != s.values[static_cast<std::size_t>(i)]) {
      return false;
    }
  }
  for (int i = 0; i < plug.NPresets(); ++i) {
    const IPreset* p = plug.GetPresets().Get(i);
    const auto at = static_cast<std::size_t>(i);
    const std::vector<std::uint8_t>& chunk = s.chunks[at];
    if (p->mInitialized != s.initialized[at] || s.names[at] != p->mName ||
        static_cast<std::size_t>(p->mChunk.Size()) != chunk.size() ||
        (!chunk.empty() && std::memcmp(p->mChunk.Data(), chunk.data(), chunk.size()) != 0)) {
      return false;
    }
  }
  return true;
}

// A fault the sanitizers cannot see: stop so libFuzzer keeps the input.
inline void FuzzCheck(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A plug-in built once per process and put back into the state it was built
// in after every input. Building one costs more than most inputs do; and
// every input must still meet the plug-in as new, so a fault it finds
// reproduces from that input alone, in a fresh process. Everything a file,
// state or blob can change is put back: every parameter value (and what the
// effect made of it), every preset's flag, whole name field and chunk, and
// the current preset.
template <class Plugin> class FuzzReusable final : public Plugin {
public:
  template <class... Args>
  explicit FuzzReusable(Args&&... args) : Plugin(std::forward<Args>(args)...) {
    mBuilt = SettingsOf(*this);
    for (int i = 0; i < this->NPresets(); ++i) {
      std::array<char, MAX_PRESET_NAME_LEN> field{};
      std::memcpy(field.data(), this->GetPresets().Get(i)->mName, field.size());
      mNameFields.push_back(field);
    }
  }

  // The settings the plug-in was built with.
  const FuzzSettings& Built() const { return mBuilt; }

  void PutBack() {
    for (int i = 0; i < this->NParams(); ++i) {
      this->GetParam(i)->Set(mBuilt.values[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < this->NPresets(); ++i) {
      IPreset* p = this->GetPresets().Get(i);
      const auto at = static_cast<std::size_t>(i);
      p->mInitialized = mBuilt.initialized[at];
      std::memcpy(p->mName, mNameFields[at].data(), mNameFields[at].size());
      // A new buffer, as the plug-in was built with, not one an input grew.
      p->mChunk = ByteChunk();
      p->mChunk.PutBytes(mBuilt.chunks[at].data(), static_cast<int>(mBuilt.chunks[at].size()));
    }
    this->mCurrentPresetIdx = mBuilt.current;
    this->OnParamReset();
    FuzzCheck(SettingsMatch(*this, mBuilt));
  }

private:
  FuzzSettings mBuilt;
  std::vector<std::array<char, MAX_PRESET_NAME_LEN>> mNameFields;
};
