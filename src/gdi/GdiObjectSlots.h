// Selection bookkeeping shared by contexts and objects. Internal to the
// drawing-context layer.
#pragma once

#include "Gdi.h"

// Empties a context slot: the occupant loses one selection, and an object
// whose deletion was deferred while it was selected is freed now.
void GdiLeaveSlot(HGDIOBJ* slot);

// The default face (DejaVu Sans, size 10) that text uses when a context has
// no font selected; created on first use and kept. Null when no font at all
// can be opened.
HFONT GdiDefaultFont();
