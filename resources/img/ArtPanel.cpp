/*
 * Paints the editor's background as a stack of fills on one canvas. Ears and plate go down first,
 * then the grooves and section headings, then each control's seat, the screws and the brand mark.
 * The order of calls in ArtDrawPanel therefore sets what lies over what. Every Fill takes a
 * region, a distance function that is negative inside the shape, and a colour for each pixel. Seat
 * positions come from ART_IMAGES, so the knob and switch images the editor draws later land on
 * their seats. Scale text comes from ArtScaleFor and knob sizes from ArtKnobGeometryFor.
 */
#include "ArtPanel.h"

#include "ArtKnob.h"
#include "ArtLayout.h"
#include "ArtLight.h"
#include "ArtScales.h"
#include "ArtSwitch.h"
#include "ArtText.h"

#include <cmath>
#include <string>

namespace {

// The plate runs between the ears; the knobs are centred on its middle.
constexpr int kPlateLeft = 124;
// The plate spans x 124 to 965 and y 4 to 310. That leaves a 124-pixel left ear and a 131-pixel
// right ear, and puts the plate's middle at x 544.5.
constexpr int kPlateRight = 965;
constexpr int kPlateTop = 4;
constexpr int kPlateBottom = ART_EDITOR_HEIGHT - 4;
constexpr int kBandDivider = 157; // between the shelves and the filters and outputs

const ArtColor kEar = ArtRgb(33, 35, 39);
const ArtColor kPlate = ArtRgb(54, 57, 63);
const ArtColor kInk = ArtRgb(232, 226, 210);
// The same ink at 62% opacity, used for minor ticks, units and secondary lettering.
const ArtColor kInkDim = ArtRgb(232, 226, 210, 0.62);

// Linear search of the table. If no image has the role it falls back to the first entry (the
// background); every role this file asks for is present.
const ArtImage& ImageOf(EArtRole role) {
  for (const ArtImage& image : ART_IMAGES) {
    if (image.role == role) {
      return image;
    }
  }
  return ART_IMAGES[0];
}

// Works in doubles, but for the table's even sizes it gives the same point as CentreX and CentreY.
ArtVec CentreOf(const ArtImage& image) {
  return {image.x + image.frameWidth / 2.0, image.y + image.frameHeight / 2.0};
}

void PaintEarsAndPlate(ArtCanvas& canvas) {
  const int w = canvas.Width();
  const int h = canvas.Height();
  // Ears: matte, a fine even speckle.
  canvas.Fill(
      0, 0, w, h, [](ArtVec) { return -1.0; },
      [](ArtVec p) {
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        // The speckle shifts brightness by at most ±1.75%: 0.035 times a hash offset in [-0.5,
        // 0.5).
        return ArtLit(kEar, 1.0 + 0.035 * (ArtHash(x, y, 3u) - 0.5));
      });

  // Centre (544.5, 157) with half sizes 420.5 by 153; the same lambda serves as the plate's shape
  // and, through ArtBevelLight, its bevel.
  const ArtVec centre{(kPlateLeft + kPlateRight) / 2.0, (kPlateTop + kPlateBottom) / 2.0};
  const double halfW = (kPlateRight - kPlateLeft) / 2.0;
  const double halfH = (kPlateBottom - kPlateTop) / 2.0;
  auto plate = [&](ArtVec p) { return ArtSdRoundRect(p, centre, halfW, halfH, 5.0); };

  // The plate's shadow on the ears.
  canvas.Fill(
      kPlateLeft - 4, kPlateTop - 4, kPlateRight + 10, kPlateBottom + 10,
      [&](ArtVec p) {
        // The plate outline moved 2 right and 2.6 down and grown by a pixel. The plate fill that
        // follows covers most of it, leaving only a sliver below and right of the plate.
        return ArtSdRoundRect(p, {centre.x + 2.0, centre.y + 2.6}, halfW + 1.0, halfH + 1.0, 6.0);
      },
      [&](ArtVec p) {
        // Sampling the plate at p minus the offset moves it by that offset. The alpha ramps from 0
        // to 50% black across 4.5 pixels, from 2 pixels outside that shifted edge to 2.5 inside.
        const double d = -plate({p.x - 2.0, p.y - 2.6});
        return ArtRgb(0, 0, 0, 0.5 * ArtSmoothStep(-2.0, 2.5, d));
      });

  // The region reaches one pixel past the plate so its antialiased rim is included.
  canvas.Fill(kPlateLeft - 1, kPlateTop - 1, kPlateRight + 1, kPlateBottom + 1, plate,
              [&](ArtVec p) {
                const int x = static_cast<int>(p.x);
                const int y = static_cast<int>(p.y);
                // Brushed grain moves brightness about ±5.5%. The bevel, then the top-to-bottom
                // falloff (1.04 at the top edge to 0.96 at the bottom), multiply on top of it.
                double light = 1.0 + 0.055 * ArtBrushed(x, y, 21u);
                light *= ArtBevelLight(plate, p, 2.5);
                // A broad, soft falloff from the top, as from a lamp above.
                light *= 1.04 - 0.08 * (p.y - kPlateTop) / (kPlateBottom - kPlateTop);
                return ArtLit(kPlate, light);
              });
}

// An engraved line: a dark groove with a light lower edge.
void Groove(ArtCanvas& canvas, ArtVec from, ArtVec to) {
  // The box is padded 3 pixels up-left and 4 down-right, enough for the capsule's width plus the
  // highlight's down-right offset.
  const int left = static_cast<int>(std::min(from.x, to.x)) - 3;
  const int right = static_cast<int>(std::max(from.x, to.x)) + 4;
  const int top = static_cast<int>(std::min(from.y, to.y)) - 3;
  const int bottom = static_cast<int>(std::max(from.y, to.y)) + 4;
  // The highlight goes down first, shifted by (0.7, 0.9). The dark groove drawn over it leaves
  // only the highlight's lower-right rim showing.
  canvas.Fill(
      left, top, right, bottom,
      [&](ArtVec p) {
        return ArtSdCapsule({p.x - 0.7, p.y - 0.9}, from, to, 0.55);
      },
      [](ArtVec) { return ArtRgb(255, 255, 255, 0.10); });
  canvas.Fill(
      left, top, right, bottom, [&](ArtVec p) { return ArtSdCapsule(p, from, to, 0.55); },
      [](ArtVec) { return ArtRgb(0, 0, 0, 0.5); });
}

// A heading centred over a span, with rules running out to its ends.
void Heading(ArtCanvas& canvas, const std::string& title, double from, double to, double y,
             const ArtColor& rule) {
  const ArtText text = ArtMakeText(title, {EArtFont::kBold, 10, 1.6});
  const double mid = (from + to) / 2.0;
  ArtDrawLegend(canvas, text, mid, y, EArtAlign::kCentre, kInk);
  // The rules stop 9 pixels clear of the title on each side: half the text's advance plus 9 from
  // the middle.
  const double gap = text.advance / 2.0 + 9.0;
  for (double side : {-1.0, 1.0}) {
    const double inner = mid + side * gap;
    const double outer = side < 0 ? from : to;
    // Taking min and max keeps the box valid whichever of inner and outer is larger.
    canvas.Fill(
        static_cast<int>(std::min(inner, outer)) - 1, static_cast<int>(y) - 2,
        static_cast<int>(std::max(inner, outer)) + 2, static_cast<int>(y) + 3,
        [&](ArtVec p) {
          return ArtSdCapsule(p, {inner, y + 0.5}, {outer, y + 0.5}, 0.5);
        },
        [&](ArtVec) { return rule; });
  }
}

void Screw(ArtCanvas& canvas, ArtVec c, double slotDegrees) {
  // Head radius 6.5 pixels. The box is padded 3 up-left and 5 down-right to take in the
  // countersink and the shading offsets.
  const double r = 6.5;
  const int left = static_cast<int>(c.x - r - 3);
  const int top = static_cast<int>(c.y - r - 3);
  const int right = static_cast<int>(c.x + r + 5);
  const int bottom = static_cast<int>(c.y + r + 5);
  // Countersunk seat, then the domed head with a cross recess.
  canvas.Fill(
      left, top, right, bottom, [&](ArtVec p) { return ArtSdCircle(p, c, r + 1.3); },
      [&](ArtVec p) {
        const double nx = (p.x - c.x) / (r + 1.3);
        const double ny = (p.y - c.y) / (r + 1.3);
        // The negated direction tilts the seat inward, so it shades as a dip, lit on the side away
        // from the light.
        return ArtLit(ArtRgb(20, 21, 24), ArtTiltLight(-nx, -ny, 0.6));
      });
  auto head = [&](ArtVec p) { return ArtSdCircle(p, c, r); };
  canvas.Fill(left, top, right, bottom, head, [&](ArtVec p) {
    const double dx = (p.x - c.x) / r;
    const double dy = (p.y - c.y) / r;
    const double d = std::min(1.0, ArtLength(dx, dy));
    // The slope rises from 0 at the centre to 0.8 at the rim, giving a dome. The 1e-9 floor avoids
    // dividing by zero at the exact centre, where the slope is 0 anyway.
    const double light = ArtTiltLight(dx / std::max(d, 1e-9), dy / std::max(d, 1e-9), d * 0.8);
    return ArtLit(ArtRgb(128, 130, 136), light);
  });
  // The cross recess: dark, its far walls catching a little light.
  for (double a : {slotDegrees, slotDegrees + 90.0}) {
    const ArtVec from = ArtPolar(c, a, r - 2.2);
    const ArtVec to = ArtPolar(c, a + 180.0, r - 2.2);
    canvas.Fill(
        left, top, right, bottom,
        [&](ArtVec p) {
          return ArtSdCapsule({p.x - 0.35, p.y - 0.45}, from, to, 1.0);
        },
        [](ArtVec) { return ArtRgb(200, 202, 208, 0.5); });
  }
  for (double a : {slotDegrees, slotDegrees + 90.0}) {
    const ArtVec from = ArtPolar(c, a, r - 2.2);
    const ArtVec to = ArtPolar(c, a + 180.0, r - 2.2);
    canvas.Fill(
        left, top, right, bottom, [&](ArtVec p) { return ArtSdCapsule(p, from, to, 0.95); },
        [](ArtVec) { return ArtRgb(26, 26, 29); });
  }
}

// A label placed outside a radius in a direction: its box's nearest edge
// sits at the radius.
void RadialLabel(ArtCanvas& canvas, const ArtText& text, ArtVec c, double degrees, double radius) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const double halfW = text.advance / 2.0;
  const double halfH = (text.baseline - text.capTop) / 2.0;
  // Angle 0 points up, so sin(a) measures how sideways the direction is and cos(a) how vertical.
  // At 90 degrees the reach is radius plus half the width; at 0 it is radius plus half the cap
  // height.
  const double reach = radius + std::abs(std::sin(a)) * halfW + std::abs(std::cos(a)) * halfH;
  const ArtVec at = ArtPolar(c, degrees, reach);
  ArtDrawLegend(canvas, text, at.x, at.y, EArtAlign::kCentre, kInk);
}

// Returns an empty name for any role outside the ten knob roles; KnobSeat is only called for
// knobs.
const char* NameOf(EArtRole role) {
  switch (role) {
  case EArtRole::kLowFreq:
  case EArtRole::kHighFreq:
    return "FREQUENCY";
  case EArtRole::kLowGainL:
  case EArtRole::kHighGainL:
    return "GAIN L";
  case EArtRole::kLowGainR:
  case EArtRole::kHighGainR:
    return "GAIN R";
  case EArtRole::kHighpass:
    return "HIGH-PASS";
  case EArtRole::kLowpass:
    return "LOW-PASS";
  case EArtRole::kOutL:
    return "OUTPUT L";
  case EArtRole::kOutR:
    return "OUTPUT R";
  default:
    return "";
  }
}

void KnobSeat(ArtCanvas& canvas, const ArtImage& image) {
  const ArtVec c = CentreOf(image);
  const ArtKnobGeometry g = ArtKnobGeometryFor(image.kind);

  // Soft shadow the knob casts.
  const double lift = 4.0;
  // Moved 4 pixels of height along the shadow direction: (+2.4, +3.2).
  const ArtVec s{c.x + lift * ART_SHADOW_DX, c.y + lift * ART_SHADOW_DY};
  const double reach = g.shadowRadius + 7.0;
  canvas.Fill(
      static_cast<int>(c.x - reach), static_cast<int>(c.y - reach),
      static_cast<int>(c.x + reach + 8), static_cast<int>(c.y + reach + 8),
      [&](ArtVec p) { return ArtSdCircle(p, s, g.shadowRadius + 6.0); },
      [&](ArtVec p) {
        const double d = ArtSdCircle(p, s, g.shadowRadius - 1.0);
        // Smoothstep from 7 down to -1 gives full 55% black within shadowRadius - 2. It fades to
        // nothing at shadowRadius + 6, the radius the fill's shape stops at.
        return ArtRgb(0, 0, 0, 0.55 * ArtSmoothStep(7.0, -1.0, d));
      });

  // Scale: a tick per step, long ones numbered.
  const ArtScale scale = ArtScaleFor(image.role);
  // ArtScaleFor pushes one label and one major flag per step, so both vectors have this length.
  const int steps = static_cast<int>(scale.labels.size());
  for (int step = 0; step < steps; ++step) {
    // Ticks spread over the same 270-degree sweep the pointer frames use, first step at -135
    // degrees.
    const double degrees = ArtKnobAngleDegrees(step, steps);
    const bool major = scale.major[static_cast<std::size_t>(step)];
    const ArtVec from = ArtPolar(c, degrees, g.tickInner);
    const ArtVec to = ArtPolar(c, degrees, major ? g.majorTickOuter : g.tickOuter);
    const double width = major ? 0.75 : 0.5;
    // The region is fixed at ±50 pixels around the centre, so any part of a tick beyond that is
    // not drawn.
    canvas.Fill(
        static_cast<int>(c.x - 50), static_cast<int>(c.y - 50), static_cast<int>(c.x + 51),
        static_cast<int>(c.y + 51), [&](ArtVec p) { return ArtSdCapsule(p, from, to, width); },
        [&](ArtVec) { return major ? kInk : kInkDim; });
    const std::string& label = scale.labels[static_cast<std::size_t>(step)];
    // Minor steps carry empty labels and get a tick only.
    if (!label.empty()) {
      const ArtText text = ArtMakeText(label, {EArtFont::kBold, 9, 0.0});
      RadialLabel(canvas, text, c, degrees, g.labelRadius);
    }
  }

  // Unit in the scale's gap, name underneath.
  const ArtText unit = ArtMakeText(scale.unit, {EArtFont::kRegular, 9, 0.3});
  // The sweep leaves the bottom 90 degrees open. The unit sits 43 pixels below the centre in that
  // gap, and the knob's name sits 57 pixels below.
  ArtDrawLegend(canvas, unit, c.x, c.y + 43.0, EArtAlign::kCentre, kInkDim);
  const ArtText name = ArtMakeText(NameOf(image.role), {EArtFont::kBold, 10, 1.2});
  ArtDrawLegend(canvas, name, c.x, c.y + 57.0, EArtAlign::kCentre, kInk);
}

void SwitchSeat(ArtCanvas& canvas, const ArtImage& image, const char* legend, double legendY) {
  const ArtVec c = CentreOf(image);
  const ArtSwitchGeometry g = ArtSwitchGeometryFor(image);
  // Bezel: a recess the cap sits in, shaded on its upper inside edge.
  const double hw = g.capHalfWidth + 3.0;
  const double hh = g.capHalfHeight + 3.0;
  auto bezel = [&](ArtVec p) { return ArtSdRoundRect(p, c, hw, hh, g.cornerRadius + 2.5); };
  canvas.Fill(static_cast<int>(c.x - hw - 2), static_cast<int>(c.y - hh - 2),
              static_cast<int>(c.x + hw + 3), static_cast<int>(c.y + hh + 3), bezel, [&](ArtVec p) {
                // Inverted bevel: a recess is lit on its far side.
                const double depth = -bezel(p);
                const ArtVec n = ArtOutward(bezel, p);
                const double t = ArtClamp01(depth / 2.0);
                // Within 2 pixels of the edge the inward-facing wall slopes from 0.8 at the rim to
                // flat. Deeper inside is plain dark, lit at 1.
                const double light = depth < 2.0 ? ArtTiltLight(-n.x, -n.y, (1.0 - t) * 0.8) : 1.0;
                return ArtLit(ArtRgb(22, 23, 26), light);
              });
  const ArtText text = ArtMakeText(legend, {EArtFont::kBold, 10, 1.2});
  ArtDrawLegend(canvas, text, c.x, legendY, EArtAlign::kCentre, kInk);
}

// The maker's mark: a sun half set behind three bands of horizon.
void Emblem(ArtCanvas& canvas, ArtVec c) {
  const double r = 11.0;
  const int left = static_cast<int>(c.x - r - 2);
  const int right = static_cast<int>(c.x + r + 3);
  const int top = static_cast<int>(c.y - r - 2);
  const int bottom = static_cast<int>(c.y + 3);
  auto sun = [&](ArtVec p) {
    // The larger of the circle's distance and p.y - c.y keeps only the half of the disc above the
    // horizon line.
    double d = std::max(ArtSdCircle(p, c, r), p.y - c.y);
    // Two bands cut out of its lower part.
    for (int band = 0; band < 2; ++band) {
      const double y = c.y - 2.0 - band * 3.6;
      const double gap = 0.95 - 0.3 * band;
      // Each band removes a horizontal strip of half-height gap: 0.95 at 2 pixels above the
      // horizon, 0.65 at 5.6 above.
      d = std::max(d, gap - std::abs(p.y - y));
    }
    return d;
  };
  canvas.Fill(left, top, right, bottom, sun, [&](ArtVec p) {
    // The blend runs from 0 at the horizon to 1 at the sun's top, so colour shifts upward across
    // the disc.
    const double t = ArtClamp01((c.y - p.y) / r);
    return ArtMix(ArtRgb(226, 120, 62), ArtRgb(244, 196, 102), t);
  });
  canvas.Fill(
      left - 6, static_cast<int>(c.y), right + 6, static_cast<int>(c.y) + 2,
      [&](ArtVec p) {
        // The horizon line runs 5 pixels past the sun on either side, one pixel below its flat
        // base.
        return ArtSdCapsule(p, {c.x - r - 5.0, c.y + 1.0}, {c.x + r + 5.0, c.y + 1.0}, 0.6);
      },
      [](ArtVec) { return kInkDim; });
}

void Brand(ArtCanvas& canvas) {
  // The right ear's middle plus one: (965 + 1096) / 2 + 1 = 1031.5. Emblem, name and two lines
  // stack down it at y 120, 144, 165 and 179.
  const double mid = (kPlateRight + ART_EDITOR_WIDTH) / 2.0 + 1.0;
  Emblem(canvas, {mid, 120.0});
  const ArtText name = ArtMakeText("CORVEL", {EArtFont::kBold, 19, 3.0});
  ArtDrawLegend(canvas, name, mid, 144.0, EArtAlign::kCentre, kInk);
  const ArtText line = ArtMakeText("CIRCUIT EQ", {EArtFont::kBold, 8, 2.2});
  ArtDrawLegend(canvas, line, mid, 165.0, EArtAlign::kCentre, kInkDim);
  const ArtText maker = ArtMakeText("DUSKFIELD", {EArtFont::kRegular, 8, 2.2});
  ArtDrawLegend(canvas, maker, mid, 179.0, EArtAlign::kCentre, kInkDim);
}

} // namespace

ArtCanvas ArtDrawPanel() {
  ArtCanvas canvas(ART_EDITOR_WIDTH, ART_EDITOR_HEIGHT);
  PaintEarsAndPlate(canvas);

  const double plateMid = (kPlateLeft + kPlateRight) / 2.0;
  // A full-width groove at y 157 separating the two rows, inset 8 pixels from the plate's ends.
  Groove(canvas, {kPlateLeft + 8.0, static_cast<double>(kBandDivider)},
         {kPlateRight - 8.0, static_cast<double>(kBandDivider)});
  // A vertical groove at x 544.5 from y 24 to 145 splits the low and high shelf sections. The
  // headings stop 10 pixels short of it.
  Groove(canvas, {plateMid, 24.0}, {plateMid, kBandDivider - 12.0});
  // Rules tinted as the gain caps of their section.
  Heading(canvas, "LOW SHELF", kPlateLeft + 14.0, plateMid - 10.0, 12.0, ArtRgb(196, 118, 80, 0.6));
  Heading(canvas, "HIGH SHELF", plateMid + 10.0, kPlateRight - 14.0, 12.0,
          ArtRgb(112, 150, 190, 0.6));

  // Seats go down before the switches, screws and brand, in table order.
  for (const ArtImage& image : ART_IMAGES) {
    if (ArtIsKnob(image)) {
      KnobSeat(canvas, image);
    }
  }
  // The output knob's centre is at y 227, so its name row is 284. The bypass and M/S legends use
  // the same row to line up with the knob names.
  const double legendRow = CentreOf(ImageOf(EArtRole::kOutL)).y + 57.0;
  SwitchSeat(canvas, ImageOf(EArtRole::kBypass), "BYPASS", legendRow);
  SwitchSeat(canvas, ImageOf(EArtRole::kMidSide), "M/S", legendRow);
  const ArtImage& over = ImageOf(EArtRole::kOversampling);
  // The oversampling switch's centre is at (59, 300). Its legend goes 22 pixels above (y 278), and
  // the smaller line below is placed 36 above (y 264).
  SwitchSeat(canvas, over, "16\xC3\x97", CentreOf(over).y - 22.0);
  const ArtText preamp = ArtMakeText("PREAMP", {EArtFont::kRegular, 8, 1.8});
  ArtDrawLegend(canvas, preamp, CentreOf(over).x, CentreOf(over).y - 36.0, EArtAlign::kCentre,
                kInkDim);

  // Ear middles: 62 on the left, 1030.5 on the right.
  const double earLeft = kPlateLeft / 2.0;
  const double earRight = (kPlateRight + ART_EDITOR_WIDTH) / 2.0;
  // Screws level on both ears, clear of the caption and the oversampling
  // switch.
  Screw(canvas, {earLeft, 58.0}, 20.0);
  Screw(canvas, {earLeft, 232.0}, 65.0);
  Screw(canvas, {earRight, 58.0}, 40.0);
  Screw(canvas, {earRight, 232.0}, 75.0);
  Brand(canvas);
  return canvas;
}
