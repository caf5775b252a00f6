// What blitting and filling one pixel gives, written out plainly from the
// combine formulas, one channel at a time: the reference the rasterizer's
// specialised loops are held to.
#pragma once

#include "Raster_Types.h"

// Raster_Blit of one source pixel onto one destination pixel.
Raster_PixelValue OracleBlit(Raster_PixelValue dst, Raster_PixelValue src, float alpha, int mode);

// Raster_FillRect of one pixel with a colour.
Raster_PixelValue OracleFill(Raster_PixelValue dst, Raster_PixelValue color, float alpha, int mode);
