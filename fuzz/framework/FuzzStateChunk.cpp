// Arbitrary bytes as saved state: a parameter chunk for Corvel, a preset
// list for a plug-in with several presets, read from a position the first
// byte gives. Whatever was read, the state and presets must serialise again.
#include "FuzzPlugins.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int start = size > 0 ? data[0] % 16 : 0;
  ByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));

  auto corvel = std::make_unique<Corvel>(IPluginInstanceInfo{});
  corvel->UnserializeState(&chunk, start);
  for (int i = 0; i < corvel->NParams(); ++i) {
    const IParam* p = corvel->GetParam(i);
    FuzzCheck(p->Value() >= p->GetMin() && p->Value() <= p->GetMax());
  }
  ByteChunk out;
  FuzzCheck(corvel->SerializeState(&out));

  FuzzChunkPlugin list;
  list.UnserializePresets(&chunk, start);
  ByteChunk presets;
  FuzzCheck(list.SerializePresets(&presets));
  for (int i = 0; i < list.NPresets(); ++i) {
    list.RestorePreset(i);
  }
  return 0;
}
