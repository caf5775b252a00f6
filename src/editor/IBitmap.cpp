#include "IBitmap.h"

int FrameStateForValue(int nFrames, double value) {
  if (nFrames < 2) {
    return 1;
  }
  const double scaled = (nFrames - 1) * value + 0.5;
  if (!(scaled >= 0.0)) { // below the first frame, or not a number
    return 1;
  }
  if (scaled >= nFrames) {
    return nFrames;
  }
  return static_cast<int>(scaled) + 1;
}
