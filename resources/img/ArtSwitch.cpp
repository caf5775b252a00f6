/*
 * Draws one frame of a two-frame illuminated push-button strip. ArtDrawSwitchFrame takes the cap
 * size from ArtSwitchGeometryFor, the lens colours from LampOf, whether the frame is lit from
 * IsLit and any legend from LensText. It then paints the bezel shadow, the bevelled cap, the lens,
 * a glass highlight and the legend, in that order, so each layer covers the one before. Each layer
 * is filled by a signed-distance shape inside one box around the cap.
 */
#include "ArtSwitch.h"

#include "ArtLight.h"
#include "ArtText.h"

namespace {

// The lens colours of one button, lit and unlit.
struct Lamp {
  ArtColor lit;
  ArtColor dark;
};

// Bypass has its own pair; every other role shares the second pair.
Lamp LampOf(EArtRole role) {
  if (role == EArtRole::kBypass) {
    return {ArtRgb(255, 86, 60), ArtRgb(74, 40, 36)};
  }
  return {ArtRgb(255, 184, 72), ArtRgb(70, 58, 42)};
}

// Mid/side lights at frame 0; every other role lights at frame 1.
bool IsLit(EArtRole role, int frame) {
  return role == EArtRole::kMidSide ? frame == 0 : frame == 1;
}

// What the lens reads, if anything.
const char* LensText(EArtRole role, int frame) {
  if (role == EArtRole::kMidSide) {
    return frame == 0 ? "M/S" : "L/R";
  }
  return nullptr;
}

} // namespace

ArtSwitchGeometry ArtSwitchGeometryFor(const ArtImage& image) {
  if (image.role == EArtRole::kOversampling) {
    // The oversampling cap is smaller: half sizes 20 by 9 with radius 3, against 22 by 15 with
    // radius 4.
    return {20.0, 9.0, 3.0};
  }
  return {22.0, 15.0, 4.0};
}

ArtCanvas ArtDrawSwitchFrame(const ArtImage& image, int frame) {
  ArtCanvas canvas(image.frameWidth, image.frameHeight);
  const ArtSwitchGeometry g = ArtSwitchGeometryFor(image);
  const ArtVec c{image.frameWidth / 2.0, image.frameHeight / 2.0};
  const bool lit = IsLit(image.role, frame);
  const Lamp lamp = LampOf(image.role);
  // The box reaches 4 pixels past the cap on the left and top and 5 on the right and bottom, which
  // leaves room for the shadow's offset and growth and for the lit sink. With half-width 22 it
  // spans c.x - 26 to c.x + 27.
  const int left = static_cast<int>(c.x - g.capHalfWidth - 4);
  const int right = static_cast<int>(c.x + g.capHalfWidth + 5);
  const int top = static_cast<int>(c.y - g.capHalfHeight - 4);
  const int bottom = static_cast<int>(c.y + g.capHalfHeight + 5);

  // A pressed-in button sits a little lower in its bezel.
  const double sink = lit ? 0.6 : 0.0;
  // When lit, the cap moves 0.6 down and 0.3 right.
  const ArtVec capCentre{c.x + sink * 0.5, c.y + sink};

  // Shadow of the cap in the bezel.
  canvas.Fill(
      left, top, right, bottom,
      [&](ArtVec p) {
        return ArtSdRoundRect(p, {capCentre.x + 1.0, capCentre.y + 1.4}, g.capHalfWidth + 0.8,
                              g.capHalfHeight + 0.8, g.cornerRadius + 0.8);
      },
      [&](ArtVec) { return ArtRgb(0, 0, 0, 0.55); });

  // The cap: a frosted lens in a thin dark rim.
  auto cap = [&](ArtVec p) {
    return ArtSdRoundRect(p, capCentre, g.capHalfWidth, g.capHalfHeight, g.cornerRadius);
  };
  canvas.Fill(left, top, right, bottom, cap, [&](ArtVec p) {
    const double light = ArtBevelLight(cap, p, 2.2);
    return ArtLit(ArtRgb(44, 45, 48), light);
  });

  // The lens sits 2.2 pixels inside the rim. The max keeps its corner radius at least 1: for
  // oversampling, 3 - 2.2 = 0.8 becomes 1.
  const double inset = 2.2;
  auto lens = [&](ArtVec p) {
    return ArtSdRoundRect(p, capCentre, g.capHalfWidth - inset, g.capHalfHeight - inset,
                          std::max(g.cornerRadius - inset, 1.0));
  };
  canvas.Fill(left, top, right, bottom, lens, [&](ArtVec p) {
    // Lit: brightest in the middle, falling off to the rim. Unlit: smoked
    // glass with a little of the room's light on its upper half.
    const double dx = (p.x - capCentre.x) / g.capHalfWidth;
    const double dy = (p.y - capCentre.y) / g.capHalfHeight;
    // The distance is normalised to the cap's half sizes, with the vertical part scaled by 0.8,
    // and capped at 1.
    const double fromMiddle = std::min(1.0, ArtLength(dx, dy * 0.8));
    if (lit) {
      const ArtColor hot = ArtMix(lamp.lit, ArtRgb(255, 244, 214), 0.55);
      // Lit: the centre is the lamp colour mixed 55% toward a warm white, and it fades back toward
      // the lamp colour, up to 90%, at the rim.
      return ArtMix(hot, lamp.lit, ArtSmoothStep(0.0, 1.0, fromMiddle) * 0.9);
    }
    const double sheen = 1.0 + 0.18 * ArtSmoothStep(0.3, -0.9, dy);
    // Unlit: the lens is brightened by a sheen factor between 1 and 1.18 that depends on dy, and
    // darkened by up to 15% toward the rim.
    return ArtLit(lamp.dark, sheen * (1.0 - 0.15 * fromMiddle));
  });

  // Glass highlight along the top of the lens.
  canvas.Fill(
      left, top, right, bottom,
      [&](ArtVec p) {
        return ArtSdRoundRect(p, {capCentre.x, capCentre.y - g.capHalfHeight * 0.55},
                              g.capHalfWidth - inset - 2.0, g.capHalfHeight * 0.22,
                              g.capHalfHeight * 0.2);
      },
      [&](ArtVec p) {
        // t is 0 at the lens top, so the highlight fades out over 0.6 of the half-height below it.
        const double t = (p.y - (capCentre.y - g.capHalfHeight + inset)) / (g.capHalfHeight * 0.6);
        return ArtRgb(255, 255, 255, (lit ? 0.35 : 0.12) * (1.0 - ArtClamp01(t)));
      });

  // Only the stereo-mode button gets a legend.
  if (const char* text = LensText(image.role, frame)) {
    const ArtText legend = ArtMakeText(text, {EArtFont::kBold, 11, 0.5});
    const ArtColor ink = lit ? ArtRgb(92, 46, 10, 0.9) : ArtRgb(226, 218, 200, 0.75);
    ArtDrawText(canvas, legend, capCentre.x, capCentre.y + 0.5, EArtAlign::kCentre, ink);
  }
  return canvas;
}
