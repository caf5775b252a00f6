// Arbitrary text as a base64 preset blob: the first two bytes give the
// chunk's size, the rest is the text. The decoded preset is restored like
// any other; and any bytes encode to a text that decodes back to them.
#include "Base64.h"
#include "FuzzPlugins.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzReusable<FuzzChunkPlugin> plug; // its third preset is still empty
  if (size < 2) {
    return 0;
  }
  const int chunkSize = (data[0] | (data[1] << 8)) & 0x0FFF;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  plug.MakePresetFromBlob("blob", text.c_str(), chunkSize);
  FuzzCheck(plug.GetPresets().Get(2)->mChunk.Size() == chunkSize);
  plug.RestorePreset(2);
  plug.PutBack();

  const std::string encoded = EncodeBase64(data, size);
  FuzzCheck(encoded.size() == (size + 2) / 3 * 4);
  std::vector<std::uint8_t> decoded(size);
  DecodeBase64(encoded.c_str(), decoded.data(), static_cast<int>(size));
  FuzzCheck(std::equal(decoded.begin(), decoded.end(), data));
  return 0;
}
