// ArtSwitch: the two-frame switch strips, illuminated push buttons. Frame 0
// is the switch at 0, frame 1 at 1: bypass and oversampling light when on;
// the stereo-mode button lights in mid/side (0) and reads "L/R" unlit in
// left/right (1).
#pragma once

#include "ArtCanvas.h"
#include "ArtLayout.h"

// The button's cap, centred in the frame.
struct ArtSwitchGeometry {
  double capHalfWidth;
  double capHalfHeight;
  double cornerRadius;
};

ArtSwitchGeometry ArtSwitchGeometryFor(const ArtImage& image);

ArtCanvas ArtDrawSwitchFrame(const ArtImage& image, int frame);
