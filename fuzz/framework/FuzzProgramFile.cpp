// Arbitrary bytes as a program file (fxp).
#include "PresetFileTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPresetFile({data, size}, false);
  return 0;
}
