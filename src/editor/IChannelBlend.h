// IChannelBlend: how a control's pixels combine with what is under them, and
// the rasterizer weight and mode word every drawing call derives from it.
#pragma once

#include "Raster_Types.h"

struct IChannelBlend {
  enum EBlendMethod { kBlendPlain = 0, kBlendOverwrite = 1, kBlendSum = 2, kBlendDodge = 3 };

  EBlendMethod mMethod = kBlendPlain;
  float mWeight = 1.0f;

  IChannelBlend() = default;
  IChannelBlend(EBlendMethod method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};

// Grey controls draw at this weight.
inline constexpr float GREYED_ALPHA = 0.25f;

// The blend's weight, 1 without one.
inline float BlendWeight(const IChannelBlend* pBlend) {
  return pBlend ? pBlend->mWeight : 1.0f;
}

// Overwrite copies and ignores the source's alpha; sum and dodge combine using
// it; plain, any other method and no blend at all copy using it.
inline int BlendMode(const IChannelBlend* pBlend) {
  if (!pBlend) {
    return RASTER_BLIT_MODE_COPY | RASTER_BLIT_USE_ALPHA;
  }
  switch (pBlend->mMethod) {
  case IChannelBlend::kBlendOverwrite:
    return RASTER_BLIT_MODE_COPY;
  case IChannelBlend::kBlendSum:
    return RASTER_BLIT_MODE_ADD | RASTER_BLIT_USE_ALPHA;
  case IChannelBlend::kBlendDodge:
    return RASTER_BLIT_MODE_DODGE | RASTER_BLIT_USE_ALPHA;
  default:
    return RASTER_BLIT_MODE_COPY | RASTER_BLIT_USE_ALPHA;
  }
}
