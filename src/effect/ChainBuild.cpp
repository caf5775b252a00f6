// Processor-feature dispatch for the chain's builds.
#include "ChainBuild.h"

namespace {

ChainBuild DetectWidestBuild() {
#if CORVEL_CHAIN_WIDE_BUILDS
  __builtin_cpu_init();
  // The wide builds use fused multiply-add as well as the vector width.
  const bool fma = __builtin_cpu_supports("fma");
  if (fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512dq")) {
    return ChainBuild::kAvx512;
  }
  if (fma && __builtin_cpu_supports("avx2")) {
    return ChainBuild::kAvx2;
  }
#endif
  return ChainBuild::kBaseline;
}

} // namespace

// Asked when an instance is created, never while rendering: the build is
// fixed for the instance's life.
ChainBuild WidestSupportedChainBuild() {
  static const ChainBuild widest = DetectWidestBuild();
  return widest;
}

bool IsChainBuildSupported(ChainBuild build) {
  return build <= WidestSupportedChainBuild();
}

const char* ChainBuildName(ChainBuild build) {
  switch (build) {
  case ChainBuild::kReference:
    return "reference";
  case ChainBuild::kBaseline:
    return "baseline";
  case ChainBuild::kAvx2:
    return "avx2";
  case ChainBuild::kAvx512:
    return "avx512";
  }
  return "unknown";
}
