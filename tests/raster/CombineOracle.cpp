/*
 * Works out one pixel of a blit or fill under a combine mode: the low byte of mode picks one of
 * six operations, and bit 0x10000 brings in source alpha. Pixels are split into four int channels,
 * and the chosen operation runs on each channel at an integer weight from 0 to 256 taken from the
 * float alpha. The channels are then packed back into one pixel. Copies at some exact weights use
 * bytewise shift-and-add mixes instead, which drop each byte's low bits before adding.
 */
#include "CombineOracle.h"

#include <algorithm>

namespace {

struct Channels {
  int c[4]; // B, G, R, A
};

// Byte i goes to c[i]: 0x80402010 splits into {0x10, 0x20, 0x40, 0x80}.
Channels Split(Raster_PixelValue p) {
  return {{static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
           static_cast<int>((p >> 16) & 0xFF), static_cast<int>(p >> 24)}};
}

Raster_PixelValue Join(const Channels& ch) {
  Raster_PixelValue p = 0;
  for (int i = 0; i < 4; ++i) {
    // Masking keeps a channel that lies outside 0..255 inside its own byte instead of spilling
    // into the next one.
    p |= static_cast<Raster_PixelValue>(ch.c[i] & 0xFF) << (8 * i);
  }
  return p;
}

int Clamp(int v) {
  return std::clamp(v, 0, 255);
}

// The operations at weight a (0..256) on destination d with source s.
Channels Copy(Channels d, const Channels& s, int a) {
  for (int i = 0; i < 4; ++i) {
    // Moves from s toward d by (256 - a)/256: d = 200, s = 100, a = 64 gives 100 + 100 * 192 / 256
    // = 175.
    d.c[i] = s.c[i] + (d.c[i] - s.c[i]) * (256 - a) / 256;
  }
  return d;
}

Channels Add(Channels d, const Channels& s, int a) {
  for (int i = 0; i < 4; ++i) {
    d.c[i] = Clamp(d.c[i] + s.c[i] * a / 256);
  }
  return d;
}

Channels Dodge(Channels d, const Channels& s, int a) {
  for (int i = 0; i < 4; ++i) {
    const int t = s.c[i] * a / 256;
    d.c[i] = t < 255 ? Clamp(256 * d.c[i] / (256 - t)) : Clamp(256 * d.c[i]);
  }
  return d;
}

Channels Multiply(Channels d, const Channels& s, int a) {
  for (int i = 0; i < 4; ++i) {
    // Mixes s/256 with 1 at the weight: a = 0 keeps d, and d = 200, s = 128, a = 256 gives 100.
    d.c[i] = d.c[i] * (s.c[i] * a + 256 * (256 - a)) / 65536;
  }
  return d;
}

Channels Overlay(Channels d, const Channels& s, int a) {
  const int r = 128 * (256 - a);
  for (int i = 0; i < 4; ++i) {
    // r fades the source toward 128, so a mid-grey source at any weight makes v = 32768 * d and
    // leaves d unchanged.
    const int v = ((32768 - s.c[i] * a - r) * d.c[i] / 256 + s.c[i] * a + r) * d.c[i];
    d.c[i] = Clamp(v / 32768);
  }
  return d;
}

int Reciprocal(int i) {
  // About 65536 / i, less one: 255 gives 256, and 0 gives 0 instead of dividing.
  return i == 0 ? 0 : 65536 / i - 1;
}

// Turns the destination into hue (0..383, six sectors of 64), saturation and value. It shifts each
// of them by a source channel's distance from 128 at the weight, then turns the result back into
// B, G and R.
Channels HSVAdjust(Channels d, const Channels& s, int a) {
  const int R = d.c[2];
  const int G = d.c[1];
  const int B = d.c[0];
  int max = 0;
  int range = 0;
  int base = 0;
  int diff = 0;
  if (R < G) {
    if (B < G) {
      max = G;
      range = G - std::min(B, R);
      base = 128;
      diff = B - R;
    } else {
      max = B;
      range = B - std::min(G, R);
      base = 256;
      diff = R - G;
    }
  } else if (B < R) {
    max = R;
    range = R - std::min(G, B);
    base = G < B ? 383 : 0;
    diff = G - B;
  } else {
    max = B;
    range = B - std::min(G, R);
    base = 256;
    diff = R - G;
  }
  const int sR = s.c[2];
  int hue = base + a * (sR + sR / 2 - 192) / 256 + diff * (Reciprocal(range) + 1) / 1024;
  // One correction suffices: the base is 0..383, the red term -192..190 and the sector term about
  // -64..64.
  if (hue < 0) {
    hue += 384;
  } else if (hue >= 384) {
    hue -= 384;
  }
  const int value = Clamp(max + a * (s.c[0] - 128) / 128);
  const int sat = Clamp(range * Reciprocal(max) / 256 + a * (s.c[1] - 128) / 128);
  const int p = ((256 - sat) * value) >> 8;
  // fall(0) is value, and fall(64) at sat 255 equals p.
  auto fall = [&](int k) { return value * (16384 - k * sat) / 16384; };
  int r = 0;
  int g = 0;
  int b = 0;
  if (hue < 64) {
    r = value, g = fall(64 - hue), b = p;
  } else if (hue < 128) {
    r = fall(hue - 64), g = value, b = p;
  } else if (hue < 192) {
    r = p, g = value, b = fall(192 - hue);
  } else if (hue < 256) {
    r = p, g = fall(hue - 192), b = value;
  } else if (hue < 320) {
    r = fall(320 - hue), g = p, b = value;
  } else {
    r = value, g = p, b = fall(hue - 320);
  }
  // A fill's weight of 256 standing in for the source alpha saturates.
  return {{b, g, r, std::min(s.c[3], 255)}};
}

Channels Apply(int op, const Channels& d, const Channels& s, int a) {
  switch (op) {
  case 0:
    return Copy(d, s, a);
  case 1:
    return Add(d, s, a);
  case 2:
    return Dodge(d, s, a);
  case 3:
    return Multiply(d, s, a);
  case 4:
    return Overlay(d, s, a);
  default:
    return HSVAdjust(d, s, a);
  }
}

Raster_PixelValue Half(Raster_PixelValue c, Raster_PixelValue p) {
  // Halving each byte before adding keeps carries within bytes but loses the low bits: 0xFF and
  // 0xFF give 0xFE.
  return ((c >> 1) & 0x7F7F7F7F) + ((p >> 1) & 0x7F7F7F7F);
}

} // namespace

Raster_PixelValue OracleBlit(Raster_PixelValue dst, Raster_PixelValue src, float alpha, int mode) {
  const int op = mode & 0xFF;
  const bool sourceAlpha = (mode & 0x10000) != 0;
  if (op > 5 || alpha <= 0.0f) {
    return dst;
  }
  if (op == 0 && !sourceAlpha) {
    if (alpha == 1.0f) {
      return src;
    }
    if (alpha == 0.5f) {
      return Half(src, dst);
    }
  }
  // Truncates: 0.75 gives 192, and 0.003 gives 0, which leaves the destination as it is.
  const int ia = static_cast<int>(alpha * 256.0);
  if (ia == 0) {
    return dst;
  }
  const Channels d = Split(dst);
  const Channels s = Split(src);
  const int sa = s.c[3];
  if (!sourceAlpha) {
    return op == 0 && ia == 256 ? src : Join(Apply(op, d, s, ia));
  }
  // A full copy with source alpha mixes by (255 - sa)/256, so d = 0, s = 200, sa = 127 gives 100.
  // The destination alpha grows by sa, up to 255.
  if (op == 0 && ia == 256) {
    if (sa == 0) {
      return dst;
    }
    if (sa == 255) {
      return (src & 0xFFFFFF) | 0xFF000000u;
    }
    Channels out = d;
    for (int i = 0; i < 3; ++i) {
      out.c[i] = s.c[i] + (d.c[i] - s.c[i]) * (255 - sa) / 256;
    }
    out.c[3] = std::min(255, d.c[3] + sa);
    return Join(out);
  }
  // ia = 128 with sa = 255 gives 128; sa = 0 gives at most 1.
  const int weight = ia * (sa + 1) / 256;
  if (op == 0) {
    if (sa == 0) {
      return dst;
    }
    Channels out = d;
    for (int i = 0; i < 3; ++i) {
      out.c[i] = s.c[i] + (d.c[i] - s.c[i]) * (256 - weight) / 256;
    }
    out.c[3] = std::min(255, d.c[3] + weight);
    return Join(out);
  }
  if (sa == 0 && (op == 1 || op == 3)) {
    return dst; // add and multiply skip transparent sources
  }
  return Join(Apply(op, d, s, weight));
}

Raster_PixelValue OracleFill(Raster_PixelValue dst, Raster_PixelValue color, float alpha,
                             int mode) {
  const int op = mode & 0xFF;
  if (mode & 0x10000) {
    alpha *= static_cast<float>(color >> 24) / 255.0f;
  }
  const int ia = static_cast<int>(alpha * 256.0);
  if (op > 5 || ia <= 0) {
    return dst;
  }
  if (op == 0) {
    // At 64 each byte is color/4 + dst/2 + dst/4, each part truncated: 0xFF over 0 gives 0x3F.
    switch (ia) {
    case 64:
      return ((color >> 2) & 0x3F3F3F3F) + ((dst >> 1) & 0x7F7F7F7F) + ((dst >> 2) & 0x3F3F3F3F);
    case 128:
      return Half(color, dst);
    case 192:
      return ((color >> 1) & 0x7F7F7F7F) + ((color >> 2) & 0x3F3F3F3F) + ((dst >> 2) & 0x3F3F3F3F);
    case 256:
      return color;
    default:
      break;
    }
  }
  Channels s = Split(color);
  // ia can be 256 here, which is why HSVAdjust caps the alpha it returns.
  s.c[3] = ia; // the weight stands in for the source's alpha
  return Join(Apply(op, Split(dst), s, ia));
}
