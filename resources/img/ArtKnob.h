// ArtKnob: the knob strips. Every frame is the same knob turned to its step,
// lit from the same side, fully transparent outside the knob so the scale
// printed on the panel shows around it.
#pragma once

#include "ArtCanvas.h"
#include "ArtLayout.h"

// Sizes of a knob and of the scale the panel prints around it, in pixels
// from the knob's centre.
struct ArtKnobGeometry {
  double outerRadius;  // nothing of the knob lies beyond this
  double shadowRadius; // the round part that casts the panel's shadow
  double tickInner;
  double tickOuter;
  double majorTickOuter;
  double labelRadius; // where the labels' nearest edges sit
};

ArtKnobGeometry ArtKnobGeometryFor(EArtKind kind);

// One frame of a knob image, its pointer at the frame's angle.
ArtCanvas ArtDrawKnobFrame(const ArtImage& image, int frame);
