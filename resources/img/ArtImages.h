// ArtImages: every image of the editor as a rasterizer bitmap, and a preview
// of the whole editor at its default settings.
#pragma once

#include "ArtLayout.h"
#include "Raster_Bitmap.h"

#include <memory>

// The image (all frames, stacked top to bottom) as straight 8-bit B, G, R, A.
std::unique_ptr<Raster_MemBitmap> ArtRenderImage(const ArtImage& image);

// The background with every control's frame at the defaults laid over it as
// the editor lays them (copy weighted by the image's own alpha), and the
// version caption, as the editor first shows itself.
std::unique_ptr<Raster_MemBitmap> ArtRenderPreview(Raster_IBitmap* const* images);
