// Raster_Blit: copying between bitmaps, fills, clears and single pixels.
//
// Every call takes the destination first, clips to it (and to the source),
// keeps no state and reports nothing: null bitmaps, bitmaps without pixels,
// a zero weight and empty or fully clipped areas draw nothing. Weights are
// clamped to 0..1 (NaN draws nothing); the mode word and pixel layout are
// those of Raster_Types.h. Blitting a bitmap onto itself with overlapping
// areas reads the source as it was before the call.
#pragma once

#include "Raster_Bitmap.h"
#include "Raster_Types.h"

// Blits srcRect of src (null: the whole source) to (dstx, dsty). Copy without
// source alpha has exact fast paths: alpha 1 moves rows, alpha 0.5 averages
// each channel by halving. Mode 0xF0 | dst << 2 | src copies one channel.
void Raster_Blit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, const RECT* srcRect,
                 float alpha, int mode);
void Raster_Blit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
                 int srcw, int srch, float alpha, int mode);

// Resizes dest to src's size and copies it (alpha 1, mode copy).
void Raster_Copy(Raster_IBitmap* dest, Raster_IBitmap* src);

// Scales the source rectangle onto the destination rectangle; a negative
// destination width or height mirrors. Nearest pixel, or with
// RASTER_BLIT_FILTER_BILINEAR bilinear when enlarging and box-averaged when
// shrinking by 1.7 or more on both axes.
void Raster_ScaledBlit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, int dstw,
                       int dsth, float srcx, float srcy, float srcw, float srch, float alpha,
                       int mode);

// Maps the destination rectangle onto the source rectangle turned by angle
// (radians, clockwise on screen) about its centre moved by (rotxcent,
// rotycent). Only source pixels inside the source bitmap (and, with
// clipToSourceRect, inside the source rectangle) are read.
void Raster_RotatedBlit(Raster_IBitmap* dest, Raster_IBitmap* src, int dstx, int dsty, int dstw,
                        int dsth, float srcx, float srcy, float srcw, float srch, float angle,
                        bool clipToSourceRect, float alpha, int mode, float rotxcent,
                        float rotycent);

// Fills a rectangle with a colour. With RASTER_BLIT_USE_ALPHA the weight is
// first scaled by the colour's alpha / 255.
void Raster_FillRect(Raster_IBitmap* dest, int x, int y, int w, int h, Raster_PixelValue color,
                     float alpha, int mode);

// Every pixel of the rectangle becomes (pixel AND mask) OR orBits.
void Raster_ClearRect(Raster_IBitmap* dest, int x, int y, int w, int h, Raster_PixelValue mask,
                      Raster_PixelValue orBits);
// Every pixel becomes color.
void Raster_Clear(Raster_IBitmap* dest, Raster_PixelValue color);

// 0 outside the bitmap.
Raster_PixelValue Raster_GetPixel(Raster_IBitmap* bm, int x, int y);
// One pixel with the fill arithmetic (the colour's alpha does not scale the
// weight here).
void Raster_PutPixel(Raster_IBitmap* bm, int x, int y, Raster_PixelValue color, float alpha,
                     int mode);
