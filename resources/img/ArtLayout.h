// The editor's images: their names, frame counts, where the editor puts each
// one and how large the generator draws it. One table, read by the drawing
// code, the preview and the tests.
//
// A control's rectangle is (x, y, x + frame width, y + frame height). The
// sizes are chosen so that every rectangle lies inside the editor and no two
// overlap: the top-row knobs are 127 to 144 pixels apart, the two rows 140,
// and the oversampling switch sits in the bottom-left corner, at most 28
// pixels tall. Each knob's centre (the middle of its rectangle) lines up
// with the knob above or below it, which is why the widths differ.
#pragma once

#include <array>
#include <string_view>

enum class EArtKind { kBackground, kGainKnob, kOutputKnob, kSelectorKnob, kSwitch };

// What the scale and legend of a knob or switch describe.
enum class EArtRole {
  kBackground,
  kLowGainL,
  kLowGainR,
  kHighGainL,
  kHighGainR,
  kLowFreq,
  kHighFreq,
  kLowpass,
  kHighpass,
  kOutL,
  kOutR,
  kBypass,
  kMidSide,
  kOversampling
};

struct ArtImage {
  std::string_view name; // file name without ".png"
  EArtRole role;
  EArtKind kind;
  int frames;
  int x; // top left in the editor
  int y;
  int frameWidth;
  int frameHeight;

  int CentreX() const { return x + frameWidth / 2; }
  int CentreY() const { return y + frameHeight / 2; }
};

inline constexpr int ART_EDITOR_WIDTH = 1096;
inline constexpr int ART_EDITOR_HEIGHT = 314;

// The editor writes its version caption here in white: the background keeps
// it plain and dark.
struct ArtRect {
  int left;
  int top;
  int right;
  int bottom;
};
inline constexpr ArtRect ART_CAPTION_RECT = {0, 10, 100, 30};

inline constexpr std::array<ArtImage, 14> ART_IMAGES = {{
    {"BG", EArtRole::kBackground, EArtKind::kBackground, 1, 0, 0, ART_EDITOR_WIDTH,
     ART_EDITOR_HEIGHT},
    {"LGL", EArtRole::kLowGainL, EArtKind::kGainKnob, 21, 266, 19, 136, 136},
    {"LGR", EArtRole::kLowGainR, EArtKind::kGainKnob, 21, 403, 19, 136, 136},
    {"HGL", EArtRole::kHighGainL, EArtKind::kGainKnob, 21, 547, 19, 136, 136},
    {"HGR", EArtRole::kHighGainR, EArtKind::kGainKnob, 21, 688, 19, 136, 136},
    {"LF", EArtRole::kLowFreq, EArtKind::kSelectorKnob, 8, 139, 19, 124, 136},
    {"HF", EArtRole::kHighFreq, EArtKind::kSelectorKnob, 8, 826, 19, 124, 136},
    {"LPF", EArtRole::kLowpass, EArtKind::kSelectorKnob, 8, 822, 159, 132, 136},
    {"HPF", EArtRole::kHighpass, EArtKind::kSelectorKnob, 8, 133, 159, 136, 136},
    {"LO", EArtRole::kOutL, EArtKind::kOutputKnob, 21, 403, 159, 136, 136},
    {"RO", EArtRole::kOutR, EArtKind::kOutputKnob, 21, 543, 159, 144, 136},
    {"BY", EArtRole::kBypass, EArtKind::kSwitch, 2, 724, 184, 56, 86},
    {"MS", EArtRole::kMidSide, EArtKind::kSwitch, 2, 301, 184, 70, 86},
    {"OVER", EArtRole::kOversampling, EArtKind::kSwitch, 2, 0, 286, 118, 28},
}};

inline bool ArtIsKnob(const ArtImage& image) {
  return image.kind == EArtKind::kGainKnob || image.kind == EArtKind::kOutputKnob ||
         image.kind == EArtKind::kSelectorKnob;
}

// The frame the editor shows at the parameters' defaults: gains and outputs
// centred, selectors at their first step, bypass and oversampling off and
// the stereo-mode switch at 1 (left/right).
inline int ArtDefaultFrame(const ArtImage& image) {
  switch (image.kind) {
  case EArtKind::kGainKnob:
  case EArtKind::kOutputKnob:
    return (image.frames - 1) / 2;
  case EArtKind::kSwitch:
    return image.role == EArtRole::kMidSide ? 1 : 0;
  default:
    return 0;
  }
}

// Knob pointers turn from -135 degrees at the first frame to +135 at the
// last, 0 pointing up, clockwise positive.
inline constexpr double ART_KNOB_SWEEP_DEGREES = 270.0;

inline double ArtKnobAngleDegrees(int frame, int frames) {
  if (frames < 2) {
    return 0.0;
  }
  return -0.5 * ART_KNOB_SWEEP_DEGREES + ART_KNOB_SWEEP_DEGREES * frame / (frames - 1);
}
