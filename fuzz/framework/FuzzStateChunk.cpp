// Arbitrary bytes as saved state: a parameter chunk for Corvel, a preset
// list for a plug-in with several presets, read from a position the first
// byte gives. Whatever was read, the state and presets must serialise again.
#include "FuzzPlugins.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzReusable<Corvel> corvel{IPluginInstanceInfo{}};
  static FuzzReusable<FuzzChunkPlugin> list;

  const int start = size > 0 ? data[0] % 16 : 0;
  ByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));

  corvel.UnserializeState(&chunk, start);
  for (int i = 0; i < corvel.NParams(); ++i) {
    const IParam* p = corvel.GetParam(i);
    FuzzCheck(p->Value() >= p->GetMin() && p->Value() <= p->GetMax());
  }
  ByteChunk out;
  FuzzCheck(corvel.SerializeState(&out));
  corvel.PutBack();

  list.UnserializePresets(&chunk, start);
  ByteChunk presets;
  FuzzCheck(list.SerializePresets(&presets));
  for (int i = 0; i < list.NPresets(); ++i) {
    list.RestorePreset(i);
  }
  list.PutBack();
  return 0;
}
