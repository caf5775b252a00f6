// The plug-ins the framework's targets feed: Corvel itself, which keeps its
// parameters, and a small plug-in that keeps an opaque state chunk (a count,
// then the values) and several presets, so the chunk forms of the files and
// the preset list are reached too.
#pragma once

#include "Corvel.h"
#include "MakeFourCharCode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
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

// A fault the sanitizers cannot see: stop so libFuzzer keeps the input.
inline void FuzzCheck(bool condition) {
  if (!condition) {
    std::abort();
  }
}
