// Stand-in images for the editor's layout, drawn with the rasterizer: a
// panel with a gradient, knob strips whose frames turn a pointer from -135 to
// +135 degrees over a disc with soft (partly transparent) edges, and two-state
// switches. Every frame of every strip differs, and every strip is tinted
// differently, so a wrong frame or a wrong image shows in the pixels. Tests,
// benchmarks and a first snapshot use them until the editor's own art is
// built.
#pragma once

#include <string>

inline constexpr int PLACEHOLDER_KNOB_SIZE = 96;
inline constexpr int PLACEHOLDER_SWITCH_W = 60;
inline constexpr int PLACEHOLDER_SWITCH_H = 28;

// Writes BG.png and the thirteen strips the layout names into dir (which must
// exist). False when a file cannot be written.
bool WritePlaceholderArt(const std::string& dir);
