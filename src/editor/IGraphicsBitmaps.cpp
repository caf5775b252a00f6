// IGraphics: images from the process-wide bitmap cache.
#include "IGraphics.h"

#include "BitmapStorage.h"
#include "Raster_Blit.h"

// Looks the id up in the process-wide cache first and decodes through OSLoadBitmap only on a miss.
// A failed decode yields an IBitmap with no data and zero size, but with the requested frame count
// and layout.
IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHorizontal) {
  BitmapStorage& storage = BitmapStorage::Instance();
  Raster_IBitmap* pData = storage.Acquire(id);
  if (!pData) {
    // Decoded outside the cache's lock; an image another editor cached
    // meanwhile wins and this copy is dropped.
    pData = storage.Add(OSLoadBitmap(id, name), id);
  }
  if (!pData) {
    return IBitmap(nullptr, 0, 0, nStates, framesAreHorizontal);
  }
  return IBitmap(pData, pData->getWidth(), pData->getHeight(), nStates, framesAreHorizontal);
}

// Retain and Release both forward to the cache's reference count. A null pointer, or an IBitmap
// without data, is ignored.
void IGraphics::RetainBitmap(IBitmap* pBitmap) {
  if (pBitmap && pBitmap->mData) {
    BitmapStorage::Instance().Retain(pBitmap->mData);
  }
}

void IGraphics::ReleaseBitmap(IBitmap* pBitmap) {
  if (pBitmap && pBitmap->mData) {
    BitmapStorage::Instance().Release(pBitmap->mData);
  }
}

// Builds a new w×h bitmap from the whole source with bilinear filtering and registers it in the
// cache under id -1. Sizes outside 1..RASTER_MAX_BITMAP_SIDE give an empty IBitmap with the
// source's frame count, or 1 when there is no source. A scaled result marks its frames as
// vertical.
IBitmap IGraphics::ScaleBitmap(IBitmap* pSrc, int w, int h) {
  if (!pSrc || !pSrc->mData || w <= 0 || h <= 0 || w > RASTER_MAX_BITMAP_SIDE ||
      h > RASTER_MAX_BITMAP_SIDE) {
    return IBitmap(nullptr, 0, 0, pSrc ? pSrc->N : 1);
  }
  auto* pScaled = new Raster_MemBitmap(w, h, 4);
  Raster_ScaledBlit(pScaled, pSrc->mData, 0, 0, w, h, 0.0f, 0.0f, static_cast<float>(pSrc->W),
                    static_cast<float>(pSrc->H), 1.0f,
                    RASTER_BLIT_MODE_COPY | RASTER_BLIT_FILTER_BILINEAR);
  BitmapStorage::Instance().Add(pScaled, -1);
  return IBitmap(pScaled, w, h, pSrc->N, false);
}

IBitmap IGraphics::CropBitmap(IBitmap* pSrc, IRECT* pR) {
  if (!pSrc || !pSrc->mData || !pR || pR->W() <= 0 || pR->H() <= 0 ||
      pR->W() > RASTER_MAX_BITMAP_SIDE || pR->H() > RASTER_MAX_BITMAP_SIDE) {
    return IBitmap(nullptr, 0, 0, pSrc ? pSrc->N : 1);
  }
  const int w = pR->W();
  const int h = pR->H();
  auto* pCropped = new Raster_MemBitmap(w, h, 4);
  Raster_Blit(pCropped, pSrc->mData, 0, 0, pR->L, pR->T, w, h, 1.0f, RASTER_BLIT_MODE_COPY);
  BitmapStorage::Instance().Add(pCropped, -1);
  return IBitmap(pCropped, w, h, pSrc->N, false);
}
