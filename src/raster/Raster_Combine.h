// Raster_Combine: the per-pixel combine operations shared by blits, fills,
// primitives and glyph drawing.
//
// Each operation combines one destination pixel with source channels
// (sb, sg, sr, sa: 0..255, sa may be 256 where a fill's weight stands in for
// it) at a weight alpha of 0..256. Integer division truncates toward zero, as
// the arithmetic below relies on for negative differences; results are
// clamped to 0..255 where a formula can leave that range.
//
// The "source alpha" variants scale the weight by the source alpha first:
// alpha' = alpha (sa + 1) / 256.
#pragma once

#include "Raster_Types.h"

#include <algorithm>

namespace raster_detail {

inline int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline void Unpack(Raster_PixelValue p, int c[4]) {
  c[0] = Raster_GETB(p);
  c[1] = Raster_GETG(p);
  c[2] = Raster_GETR(p);
  c[3] = Raster_GETA(p);
}

inline Raster_PixelValue Pack(const int c[4]) {
  return Raster_RGBA(c[2], c[1], c[0], c[3]);
}

inline int SourceAlphaWeight(int alpha, int sa) {
  return alpha * (sa + 1) / 256;
}

// Source channels as an array, B, G, R, A.
struct Src {
  int ch[4];
};

inline Src SrcOf(Raster_PixelValue p) {
  return Src{{Raster_GETB(p), Raster_GETG(p), Raster_GETR(p), Raster_GETA(p)}};
}

// c = s
struct OpClobber {
  static void Apply(Raster_PixelValue* p, const Src& s, int /*alpha*/) { *p = Pack(s.ch); }
};

// c = s + (c - s)(256 - alpha) / 256, all four channels.
struct OpCopy {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    int c[4];
    Unpack(*p, c);
    const int keep = 256 - alpha;
    for (int i = 0; i < 4; ++i) {
      c[i] = Clamp255(s.ch[i] + (c[i] - s.ch[i]) * keep / 256);
    }
    *p = Pack(c);
  }
};

// Colour as copy at alpha'; the alpha channel gains alpha'.
struct OpCopySourceAlpha {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    if (s.ch[3] == 0) {
      return;
    }
    const int w = SourceAlphaWeight(alpha, s.ch[3]);
    int c[4];
    Unpack(*p, c);
    for (int i = 0; i < 3; ++i) {
      c[i] = s.ch[i] + (c[i] - s.ch[i]) * (256 - w) / 256;
    }
    c[3] = std::min(255, c[3] + w);
    *p = Pack(c);
  }
};

// Source alpha at full weight: the source's own alpha is the weight.
struct OpCopySourceAlphaFull {
  static void Apply(Raster_PixelValue* p, const Src& s, int /*alpha*/) {
    const int sa = s.ch[3];
    if (sa == 0) {
      return;
    }
    if (sa >= 255) {
      *p = Raster_RGBA(s.ch[2], s.ch[1], s.ch[0], 255);
      return;
    }
    int c[4];
    Unpack(*p, c);
    for (int i = 0; i < 3; ++i) {
      c[i] = s.ch[i] + (c[i] - s.ch[i]) * (255 - sa) / 256;
    }
    c[3] = std::min(255, c[3] + sa);
    *p = Pack(c);
  }
};

// c = clamp(c + s alpha / 256)
struct OpAdd {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    int c[4];
    Unpack(*p, c);
    for (int i = 0; i < 4; ++i) {
      c[i] = Clamp255(c[i] + s.ch[i] * alpha / 256);
    }
    *p = Pack(c);
  }
};

// t = s alpha / 256; c = clamp(256 c / (256 - t)), or clamp(256 c) once t
// reaches 255.
struct OpDodge {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    int c[4];
    Unpack(*p, c);
    for (int i = 0; i < 4; ++i) {
      const int t = s.ch[i] * alpha / 256;
      c[i] = Clamp255(t < 255 ? 256 * c[i] / (256 - t) : 256 * c[i]);
    }
    *p = Pack(c);
  }
};

// c = c (s alpha + 256 (256 - alpha)) / 65536
struct OpMul {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    int c[4];
    Unpack(*p, c);
    for (int i = 0; i < 4; ++i) {
      c[i] = Clamp255((c[i] * (s.ch[i] * alpha + 256 * (256 - alpha))) >> 16);
    }
    *p = Pack(c);
  }
};

// With r = 128 (256 - alpha): v = ((32768 - s alpha - r) c / 256 + s alpha + r) c,
// c = clamp(v / 32768).
struct OpOverlay {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    int c[4];
    Unpack(*p, c);
    const int r = 128 * (256 - alpha);
    for (int i = 0; i < 4; ++i) {
      const int sa = s.ch[i] * alpha;
      const int v = ((32768 - sa - r) * c[i] / 256 + sa + r) * c[i];
      c[i] = Clamp255(v / 32768);
    }
    *p = Pack(c);
  }
};

// Shifts the destination's hue by the source's R, its saturation by G and its
// value by B (128 leaves each as it is); the alpha becomes the source's.
struct OpHSVAdjust {
  static int Recip(int i) { return i > 0 ? 65536 / i - 1 : 0; }
  static int Ramp(int value, int k, int sat) { return value * (16384 - k * sat) / 16384; }

  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    const int R = Raster_GETR(*p);
    const int G = Raster_GETG(*p);
    const int B = Raster_GETB(*p);
    int max = 0;
    int range = 0;
    int base = 0;
    int diff = 0;
    if (R < G) {
      if (B < G) {
        max = G, range = G - std::min(B, R), base = 128, diff = B - R;
      } else {
        max = B, range = B - std::min(G, R), base = 256, diff = R - G;
      }
    } else if (B < R) {
      max = R, range = R - std::min(G, B), base = G < B ? 383 : 0, diff = G - B;
    } else {
      max = B, range = B - std::min(G, R), base = 256, diff = R - G;
    }
    const int sr = s.ch[2];
    int hue = base + alpha * (sr + sr / 2 - 192) / 256 + diff * (Recip(range) + 1) / 1024;
    if (hue < 0) {
      hue += 384;
    } else if (hue >= 384) {
      hue -= 384;
    }
    hue = std::clamp(hue, 0, 383);
    const int value = Clamp255(max + alpha * (s.ch[0] - 128) / 128);
    const int sat = Clamp255(range * Recip(max) / 256 + alpha * (s.ch[1] - 128) / 128);

    const int low = ((256 - sat) * value) >> 8;
    int nr = 0;
    int ng = 0;
    int nb = 0;
    if (hue < 64) {
      nr = value, ng = Ramp(value, 64 - hue, sat), nb = low;
    } else if (hue < 128) {
      nr = Ramp(value, hue - 64, sat), ng = value, nb = low;
    } else if (hue < 192) {
      nr = low, ng = value, nb = Ramp(value, 192 - hue, sat);
    } else if (hue < 256) {
      nr = low, ng = Ramp(value, hue - 192, sat), nb = value;
    } else if (hue < 320) {
      nr = Ramp(value, 320 - hue, sat), ng = low, nb = value;
    } else {
      nr = value, ng = low, nb = Ramp(value, hue - 320, sat);
    }
    *p = Raster_RGBA(nr, ng, nb, Clamp255(s.ch[3]));
  }
};

// The source-alpha form of an operation: weight alpha', and for the
// operations that skip transparent sources, nothing when sa is 0.
template <class Op, bool kSkipTransparent> struct WithSourceAlpha {
  static void Apply(Raster_PixelValue* p, const Src& s, int alpha) {
    if (kSkipTransparent && s.ch[3] == 0) {
      return;
    }
    Op::Apply(p, s, SourceAlphaWeight(alpha, s.ch[3]));
  }
};

// The shift-and-mask mixes: half, quarter and three-quarter weight of c.
inline Raster_PixelValue HalfMix(Raster_PixelValue c, Raster_PixelValue p) {
  return ((c >> 1) & 0x7F7F7F7Fu) + ((p >> 1) & 0x7F7F7F7Fu);
}
inline Raster_PixelValue QuarterMix(Raster_PixelValue c, Raster_PixelValue p) {
  return ((c >> 2) & 0x3F3F3F3Fu) + ((p >> 1) & 0x7F7F7F7Fu) + ((p >> 2) & 0x3F3F3F3Fu);
}
inline Raster_PixelValue ThreeQuarterMix(Raster_PixelValue c, Raster_PixelValue p) {
  return ((c >> 1) & 0x7F7F7F7Fu) + ((c >> 2) & 0x3F3F3F3Fu) + ((p >> 2) & 0x3F3F3F3Fu);
}

// The mixes as operations on a solid source (the weight is implied).
struct OpHalfMix {
  static void Apply(Raster_PixelValue* p, const Src& s, int /*alpha*/) {
    *p = HalfMix(Pack(s.ch), *p);
  }
};
struct OpQuarterMix {
  static void Apply(Raster_PixelValue* p, const Src& s, int /*alpha*/) {
    *p = QuarterMix(Pack(s.ch), *p);
  }
};
struct OpThreeQuarterMix {
  static void Apply(Raster_PixelValue* p, const Src& s, int /*alpha*/) {
    *p = ThreeQuarterMix(Pack(s.ch), *p);
  }
};

// Calls f.template operator()<Op>() with the operation a mode word and weight
// select for solid colours (fills and primitives): copy at 256 is a plain
// store, other operations take their plain form. False when the operation
// draws nothing.
template <class F> bool DispatchSolidOp(int op, int alpha, F&& f) {
  switch (op) {
  case RASTER_BLIT_MODE_COPY:
    if (alpha >= 256) {
      f.template operator()<OpClobber>();
    } else {
      f.template operator()<OpCopy>();
    }
    return true;
  case RASTER_BLIT_MODE_ADD:
    f.template operator()<OpAdd>();
    return true;
  case RASTER_BLIT_MODE_DODGE:
    f.template operator()<OpDodge>();
    return true;
  case RASTER_BLIT_MODE_MUL:
    f.template operator()<OpMul>();
    return true;
  case RASTER_BLIT_MODE_OVERLAY:
    f.template operator()<OpOverlay>();
    return true;
  case RASTER_BLIT_MODE_HSVADJ:
    f.template operator()<OpHSVAdjust>();
    return true;
  default:
    return false;
  }
}

// The same for pixel sources (blits): (mode AND 0x100FF) picks the family;
// copy at 256 is a plain store, source-alpha copy at 256 takes the source's
// own alpha as the weight.
template <class F> bool DispatchBlitOp(int mode, int alpha, F&& f) {
  const bool useAlpha = (mode & RASTER_BLIT_USE_ALPHA) != 0;
  const int op = mode & RASTER_BLIT_MODE_MASK;
  if (!useAlpha) {
    return DispatchSolidOp(op, alpha, f);
  }
  switch (op) {
  case RASTER_BLIT_MODE_COPY:
    if (alpha >= 256) {
      f.template operator()<OpCopySourceAlphaFull>();
    } else {
      f.template operator()<OpCopySourceAlpha>();
    }
    return true;
  case RASTER_BLIT_MODE_ADD:
    f.template operator()<WithSourceAlpha<OpAdd, true>>();
    return true;
  case RASTER_BLIT_MODE_DODGE:
    f.template operator()<WithSourceAlpha<OpDodge, false>>();
    return true;
  case RASTER_BLIT_MODE_MUL:
    f.template operator()<WithSourceAlpha<OpMul, true>>();
    return true;
  case RASTER_BLIT_MODE_OVERLAY:
    f.template operator()<WithSourceAlpha<OpOverlay, false>>();
    return true;
  case RASTER_BLIT_MODE_HSVADJ:
    f.template operator()<WithSourceAlpha<OpHSVAdjust, false>>();
    return true;
  default:
    return false;
  }
}

} // namespace raster_detail
