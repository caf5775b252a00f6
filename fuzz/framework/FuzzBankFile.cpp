// Arbitrary bytes as a bank file (fxb).
#include "PresetFileTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPresetFile({data, size}, true);
  return 0;
}
