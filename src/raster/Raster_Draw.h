// Raster_Draw: lines, rectangles, circles, arcs, rounded rectangles and
// filled convex shapes.
//
// Every call takes the destination bitmap, geometry, a colour, a weight
// (alpha) and a mode word (Raster_Types.h); the combine operation is the low
// byte of the mode (the source-alpha bit is not used: the colour's R, G, B
// and alpha are combined at weight ia = trunc(alpha x 256)). Shapes are
// clipped to the bitmap; y counts from the top of the image also in flipped
// bitmaps. Null bitmaps, zero weights, degenerate shapes and shapes outside
// the bitmap draw nothing; nothing is reported. Coordinates may be anywhere
// in their type's range.
//
// Fills cover each pixel once, so a weight below 1 blends every pixel of a
// filled shape exactly once.
#pragma once

#include "Raster_Bitmap.h"
#include "Raster_Types.h"

// A segment with both end points drawn; antialiased lines spread each step
// over the pixel on the line and its neighbour.
void Raster_Line(Raster_IBitmap* dest, int x1, int y1, int x2, int y2, Raster_PixelValue color,
                 float alpha, int mode, bool antiAlias);

// The outline from (x, y) to (x + w, y + h), both inclusive: four lines
// whose corners are drawn twice.
void Raster_DrawRect(Raster_IBitmap* dest, int x, int y, int w, int h, Raster_PixelValue color,
                     float alpha, int mode);

void Raster_Circle(Raster_IBitmap* dest, float cx, float cy, float r, Raster_PixelValue color,
                   float alpha, int mode, bool antiAlias);
void Raster_FillCircle(Raster_IBitmap* dest, float cx, float cy, float r, Raster_PixelValue color,
                       float alpha, int mode, bool antiAlias);

// Angles in radians, 0 pointing up, growing clockwise: the point at angle a
// is (cx + r sin a, cy - r cos a). A span of 2 pi or more is the circle.
void Raster_Arc(Raster_IBitmap* dest, float cx, float cy, float r, float minAngle, float maxAngle,
                Raster_PixelValue color, float alpha, int mode, bool antiAlias);

// A rectangle outline with quarter-circle corners; a corner radius below 2
// gives the plain outline of Raster_DrawRect.
void Raster_RoundRect(Raster_IBitmap* dest, int x, int y, int w, int h, int cornerRadius,
                      Raster_PixelValue color, float alpha, int mode, bool antiAlias);

void Raster_FillTriangle(Raster_IBitmap* dest, int x1, int y1, int x2, int y2, int x3, int y3,
                         Raster_PixelValue color, float alpha, int mode);

// The convex hull of n >= 3 points, in any order.
void Raster_FillConvexPolygon(Raster_IBitmap* dest, const int* x, const int* y, int n,
                              Raster_PixelValue color, float alpha, int mode);

// Rows y1 to y2 inclusive; each row from the left edge to the right edge
// inclusive, the edges running from x1a to x2a and from x1b to x2b.
void Raster_FillTrapezoid(Raster_IBitmap* dest, int x1a, int x1b, int y1, int x2a, int x2b, int y2,
                          Raster_PixelValue color, float alpha, int mode);
