#include "ArtKnob.h"

#include "ArtLight.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The round knobs (gains and outputs): a black skirt carrying the pointer
// line, a fluted black body and a spun metal cap with an engraved line.
constexpr double kSkirtRadius = 33.0;
constexpr double kBodyRadius = 25.5;
constexpr double kCapRadius = 18.5;
constexpr int kFlutes = 28;

// The pointer knobs (selectors): a low skirt under a tapered bar.
constexpr double kSelectorSkirt = 26.0;
constexpr double kBarBack = 12.0; // centre of the bar's rounded back, behind the axis
constexpr double kBarBackRadius = 11.5;
constexpr double kBarTip = 30.0; // centre of the bar's rounded tip
constexpr double kBarTipRadius = 4.5;
constexpr double kBarShadowOffset = 1.3; // how high the bar stands over the skirt
constexpr double kBarShadowSpread = 0.5;

const ArtColor kSkirtBlack = ArtRgb(30, 31, 34);
const ArtColor kBodyBlack = ArtRgb(38, 39, 43);
const ArtColor kPointerCream = ArtRgb(240, 234, 220);
const ArtColor kBakelite = ArtRgb(27, 27, 30);
const ArtColor kSkirtMetal = ArtRgb(150, 152, 157);

struct Frame {
  ArtVec centre;
  double degrees;
  double radians;
};

// Angle of p around the centre, radians, 0 up and clockwise.
double AngleOf(ArtVec p, ArtVec c) {
  return std::atan2(p.x - c.x, -(p.y - c.y));
}

double Radius(ArtVec p, ArtVec c) {
  return ArtLength(p.x - c.x, p.y - c.y);
}

// Fine concentric lines of a turned surface, about -1..1.
double Turned(double r, std::uint32_t seed) {
  return ArtNoise1(r * 3.0, 0, seed) * 2.0 - 1.0;
}

// A light band across a turned or spun surface: brightest along the line
// through the centre that points towards the light.
double SpunSheen(double angle) {
  const double lightAngle = std::atan2(ART_LIGHT_X, -ART_LIGHT_Y);
  const double c = std::cos(angle - lightAngle);
  return std::pow(std::abs(c), 6.0);
}

ArtColor CapColour(EArtRole role) {
  switch (role) {
  case EArtRole::kLowGainL:
  case EArtRole::kLowGainR:
    return ArtRgb(186, 108, 72); // copper
  case EArtRole::kHighGainL:
  case EArtRole::kHighGainR:
    return ArtRgb(104, 140, 176); // steel blue
  default:
    return ArtRgb(176, 178, 182); // bare aluminium
  }
}

void DrawRoundKnob(ArtCanvas& canvas, const Frame& f, EArtRole role) {
  const ArtVec c = f.centre;
  const int left = static_cast<int>(c.x - kSkirtRadius - 2);
  const int top = static_cast<int>(c.y - kSkirtRadius - 2);
  const int right = static_cast<int>(c.x + kSkirtRadius + 3);
  const int bottom = static_cast<int>(c.y + kSkirtRadius + 3);

  // Skirt: a shallow cone, falling away from the body, edge rounded.
  auto skirt = [&](ArtVec p) { return ArtSdCircle(p, c, kSkirtRadius); };
  canvas.Fill(left, top, right, bottom, skirt, [&](ArtVec p) {
    const double r = Radius(p, c);
    const double nx = r > 0 ? (p.x - c.x) / r : 0.0;
    const double ny = r > 0 ? (p.y - c.y) / r : 0.0;
    double light = ArtTiltLight(nx, ny, 0.28) * ArtBevelLight(skirt, p, 2.0);
    light += 0.04 * Turned(r, 11u) + 0.14 * SpunSheen(AngleOf(p, c));
    return ArtLit(kSkirtBlack, light);
  });

  // Pointer line across the skirt.
  const ArtVec lineFrom = ArtPolar(c, f.degrees, kBodyRadius - 1.0);
  const ArtVec lineTo = ArtPolar(c, f.degrees, kSkirtRadius - 2.2);
  canvas.Fill(
      left, top, right, bottom, [&](ArtVec p) { return ArtSdCapsule(p, lineFrom, lineTo, 1.25); },
      [&](ArtVec) { return kPointerCream; });

  // Body: fluted rim, turning with the pointer. A soft shadow first, where
  // the body stands on the skirt.
  canvas.Fill(
      left, top, right, bottom,
      [&](ArtVec p) {
        return ArtSdCircle(p, {c.x + 1.2, c.y + 1.6}, kBodyRadius + 1.5);
      },
      [&](ArtVec p) {
        const double r = Radius(p, {c.x + 1.2, c.y + 1.6});
        return ArtRgb(0, 0, 0, 0.45 * ArtSmoothStep(kBodyRadius + 1.5, kBodyRadius - 2, r));
      });
  auto body = [&](ArtVec p) {
    const double a = AngleOf(p, c) - f.radians;
    const double flute = 0.5 + 0.5 * std::cos(kFlutes * a);
    return Radius(p, c) - (kBodyRadius - 1.1 * flute * flute);
  };
  canvas.Fill(left, top, right, bottom, body, [&](ArtVec p) {
    const double r = Radius(p, c);
    double light = ArtBevelLight(body, p, 3.2);
    light += 0.05 * Turned(r, 13u);
    return ArtLit(kBodyBlack, light);
  });

  // Cap: spun metal in a chamfered rim.
  const ArtColor metal = CapColour(role);
  auto cap = [&](ArtVec p) { return ArtSdCircle(p, c, kCapRadius); };
  canvas.Fill(left, top, right, bottom, cap, [&](ArtVec p) {
    const double r = Radius(p, c);
    const double a = AngleOf(p, c);
    double light = 0.78 + 0.42 * SpunSheen(a) + 0.05 * Turned(r, 17u);
    light *= ArtBevelLight(cap, p, 1.6);
    // A faint dish towards the middle.
    light *= 1.0 - 0.06 * (1.0 - r / kCapRadius);
    return ArtLit(metal, light);
  });

  // Engraved line on the cap: dark, its far wall catching the light.
  const ArtVec capFrom = ArtPolar(c, f.degrees, 5.0);
  const ArtVec capTo = ArtPolar(c, f.degrees, kCapRadius - 2.6);
  canvas.Fill(
      left, top, right, bottom,
      [&](ArtVec p) {
        return ArtSdCapsule({p.x - 0.45, p.y - 0.6}, capFrom, capTo, 1.1);
      },
      [&](ArtVec) { return ArtRgb(255, 255, 255, 0.35); });
  auto groove = [&](ArtVec p) { return ArtSdCapsule(p, capFrom, capTo, 1.1); };
  canvas.Fill(left, top, right, bottom, groove, [&](ArtVec) { return ArtRgb(24, 24, 26, 0.9); });
}

// A bar whose two rounded ends have different radii: from a (radius ra) to
// b (radius rb).
double SdTaperedBar(ArtVec p, ArtVec a, double ra, ArtVec b, double rb) {
  const double h = ArtLength(b.x - a.x, b.y - a.y);
  if (h <= 0.0) {
    return ArtSdCircle(p, a, std::max(ra, rb));
  }
  // Into the bar's own frame: along its axis (v) and across it (u).
  const double ax = (b.x - a.x) / h;
  const double ay = (b.y - a.y) / h;
  const double px = p.x - a.x;
  const double py = p.y - a.y;
  const double v = px * ax + py * ay;
  const double u = std::abs(-px * ay + py * ax);
  const double sb = (ra - rb) / h;
  const double ca = std::sqrt(std::max(0.0, 1.0 - sb * sb));
  const double k = -u * sb + v * ca;
  if (k < 0.0) {
    return ArtLength(u, v) - ra;
  }
  if (k > ca * h) {
    return ArtLength(u, v - h) - rb;
  }
  return u * ca + v * sb - ra;
}

void DrawPointerKnob(ArtCanvas& canvas, const Frame& f) {
  const ArtVec c = f.centre;
  const double reach = kBarTip + kBarTipRadius + 2.0;
  const int left = static_cast<int>(c.x - reach);
  const int top = static_cast<int>(c.y - reach);
  const int right = static_cast<int>(c.x + reach + 1);
  const int bottom = static_cast<int>(c.y + reach + 1);

  // Skirt: a low disc of turned aluminium, so the black bar stands out.
  auto skirt = [&](ArtVec p) { return ArtSdCircle(p, c, kSelectorSkirt); };
  canvas.Fill(left, top, right, bottom, skirt, [&](ArtVec p) {
    const double r = Radius(p, c);
    const double nx = r > 0 ? (p.x - c.x) / r : 0.0;
    const double ny = r > 0 ? (p.y - c.y) / r : 0.0;
    double light = ArtTiltLight(nx, ny, 0.22) * ArtBevelLight(skirt, p, 1.8);
    light *= 0.8 + 0.32 * SpunSheen(AngleOf(p, c)) + 0.04 * Turned(r, 19u);
    return ArtLit(kSkirtMetal, light);
  });

  const ArtVec back = ArtPolar(c, f.degrees + 180.0, kBarBack);
  const ArtVec tip = ArtPolar(c, f.degrees, kBarTip);
  auto bar = [&](ArtVec p) { return SdTaperedBar(p, back, kBarBackRadius, tip, kBarTipRadius); };

  // The bar's shadow on the skirt, then the bar: rounded on top, glossy.
  canvas.Fill(
      left, top, right, bottom,
      [&](ArtVec p) {
        return bar({p.x - kBarShadowOffset * ART_SHADOW_DX,
                    p.y - kBarShadowOffset * ART_SHADOW_DY}) -
               kBarShadowSpread;
      },
      [&](ArtVec p) {
        const double d =
            -bar({p.x - kBarShadowOffset * ART_SHADOW_DX, p.y - kBarShadowOffset * ART_SHADOW_DY});
        return ArtRgb(0, 0, 0, 0.5 * ArtSmoothStep(-kBarShadowSpread, 3.0, d));
      });
  canvas.Fill(left, top, right, bottom, bar, [&](ArtVec p) {
    const double light = ArtBevelLight(bar, p, 5.0);
    ArtColor col = ArtLit(kBakelite, light);
    // Gloss: where the rounded edge turns towards the light.
    const double gloss = ArtSmoothStep(1.25, 1.7, light);
    return ArtMix(col, ArtRgb(150, 152, 158), gloss * 0.7);
  });

  // Inlaid line along the bar.
  const ArtVec lineFrom = ArtPolar(c, f.degrees, 4.0);
  const ArtVec lineTo = ArtPolar(c, f.degrees, kBarTip + 0.5);
  canvas.Fill(
      left, top, right, bottom, [&](ArtVec p) { return ArtSdCapsule(p, lineFrom, lineTo, 1.3); },
      [&](ArtVec) { return kPointerCream; });
}

} // namespace

ArtKnobGeometry ArtKnobGeometryFor(EArtKind kind) {
  if (kind == EArtKind::kSelectorKnob) {
    // The bar's shadow reaches a little beyond its tip; edges spread half a pixel.
    return {kBarTip + kBarTipRadius + kBarShadowOffset + kBarShadowSpread + 0.5,
            kSelectorSkirt,
            38.0,
            42.0,
            44.0,
            47.0};
  }
  return {kSkirtRadius + 0.5, kSkirtRadius, 37.0, 40.5, 43.5, 46.5};
}

ArtCanvas ArtDrawKnobFrame(const ArtImage& image, int frame) {
  ArtCanvas canvas(image.frameWidth, image.frameHeight);
  Frame f;
  f.centre = {image.frameWidth / 2.0, image.frameHeight / 2.0};
  f.degrees = ArtKnobAngleDegrees(frame, image.frames);
  f.radians = f.degrees * kPi / 180.0;
  if (image.kind == EArtKind::kSelectorKnob) {
    DrawPointerKnob(canvas, f);
  } else {
    DrawRoundKnob(canvas, f, image.role);
  }
  return canvas;
}
