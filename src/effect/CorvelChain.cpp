/*
 * Makes a build's chain; the reference runs anywhere, and an unsupported fast build becomes the
 * widest supported one.
 */
#include "CorvelChain.h"

#include "CorvelFastChain.h"
#include "CorvelReferenceChain.h"

std::unique_ptr<CorvelChain> MakeCorvelChain(ChainBuild build) {
  if (build == ChainBuild::kReference) {
    return std::make_unique<CorvelReferenceChain>();
  }
  if (!IsChainBuildSupported(build)) {
    build = WidestSupportedChainBuild();
  }
  return std::make_unique<CorvelFastChain>(build);
}
