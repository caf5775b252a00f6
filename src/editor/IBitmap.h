// IBitmap: a shared image of the bitmap cache with its frame layout. W and H
// are the whole image (all frames); N frames are stacked top to bottom, or
// laid left to right when mFramesAreHorizontal. One frame is W by H / N or
// W / N by H (integer division).
//
// An IBitmap does not own its pixels: the process-wide bitmap cache does. A
// bitmap that could not be loaded has no pixels and is 0 x 0; drawing it
// draws nothing.
#pragma once

#include "Raster_Bitmap.h"

struct IBitmap {
  Raster_IBitmap* mData = nullptr;
  int W = 0;
  int H = 0;
  int N = 1; // at least 1
  bool mFramesAreHorizontal = false;

  IBitmap() = default;
  // A frame count below 1 counts as 1.
  IBitmap(Raster_IBitmap* pData, int w, int h, int n = 1, bool framesAreHorizontal = false)
      : mData(pData), W(w), H(h), N(n < 1 ? 1 : n), mFramesAreHorizontal(framesAreHorizontal) {}

  int FrameWidth() const { return mFramesAreHorizontal ? W / N : W; }
  int FrameHeight() const { return mFramesAreHorizontal ? H : H / N; }
};

// The 1-based frame state that shows a normalized value: 1 with fewer than two
// frames, else trunc((N - 1) v + 0.5) + 1 kept within 1..N (not a number
// shows frame 1).
int FrameStateForValue(int nFrames, double value);
