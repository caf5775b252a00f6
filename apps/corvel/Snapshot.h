// The editor drawn off screen with a setting: what `corvel snapshot` writes.
#pragma once

#include "ParamAssignment.h"
#include "Raster_Bitmap.h"

#include <memory>
#include <string>
#include <vector>

// The folder the build draws the editor's images into.
const char* DefaultEditorImageDir();

struct EditorPicture {
  std::unique_ptr<Raster_MemBitmap> pixels; // the whole editor, bytes B, G, R, A
  std::vector<std::string> missingImages;   // images that could not be loaded
};

// A standalone Corvel at the sample rate with the settings applied as a host
// sets them, its editor laid out with the images of imageDir and drawn whole.
// The picture is made even when images are missing (they are listed).
EditorPicture DrawEditorPicture(const std::vector<ParamAssignment>& sets, double sampleRate,
                                const std::string& imageDir);
