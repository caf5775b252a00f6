// ArtPanel: the background, the whole editor's face: a raised brushed plate
// between two matte ears, the sections' headings, and, for every control,
// its seat: the knob's shadow, scale and name, the switch's bezel and legend.
#pragma once

#include "ArtCanvas.h"

ArtCanvas ArtDrawPanel();
