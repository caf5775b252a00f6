// PNG files for tests, written with libpng's writer, and the pixels a
// decoder must make of them.
#pragma once

#include "Raster_Types.h"

#include <string>
#include <vector>

struct PngKind {
  int width = 7;
  int height = 5;
  int colorType = 0; // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  bool transparency = false; // a tRNS chunk
};

std::string Describe(const PngKind& kind);

// Writes a test picture of the kind; returns the decoded pixels it must give
// (row by row, bytes B, G, R, A), or nothing when it could not be written.
std::vector<Raster_PixelValue> WriteTestPng(const std::string& path, const PngKind& kind);

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
