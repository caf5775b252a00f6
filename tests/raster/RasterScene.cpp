// raster_scene OUT.png: draws every primitive, blit mode and kind of text
// at a few weights into one picture, for a person to look at.
#include "Raster_Blit.h"
#include "Raster_Draw.h"
#include "Raster_Font.h"
#include "Raster_PNG.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

// The canvas is 900x660, and every section's coordinates lie inside it.
constexpr int kWidth = 900;
constexpr int kHeight = 660;
// Each section draws four columns, column i at weight kWeights[i], matching the labels' "1, .75,
// .5, .25".
constexpr float kWeights[] = {1.0f, 0.75f, 0.5f, 0.25f};
constexpr float kPi = std::numbers::pi_v<float>;

constexpr Raster_PixelValue kInk = Raster_RGBA(250, 220, 120, 255);
constexpr Raster_PixelValue kCyan = Raster_RGBA(90, 210, 240, 255);
constexpr Raster_PixelValue kRose = Raster_RGBA(240, 90, 140, 255);

// Makes a cached font from face, size, weight and italic flag, always adding RASTER_FONT_OWNHFONT
// to the caller's flags.
std::unique_ptr<Raster_CachedFont> Font(int size, const char* face, int weight, int italic,
                                        int flags) {
  auto font = std::make_unique<Raster_CachedFont>();
  font->SetFromHFont(CreateFont(size, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, 0, 0, face),
                     flags | RASTER_FONT_OWNHFONT);
  return font;
}

void Label(Raster_IBitmap* bm, Raster_CachedFont& font, int x, int y, const char* text) {
  // A fixed 400x20 box from the given corner; DT_NOCLIP lets longer text run past it.
  RECT r{x, y, x + 400, y + 20};
  font.SetTextColor(0xFFC8C8C8u);
  // Set on every call so a label draws at full weight whatever the font held before.
  font.SetCombineMode(RASTER_BLIT_MODE_COPY, 1.0f);
  font.DrawText(bm, text, -1, &r, DT_NOCLIP);
}

// A background with a vertical and a horizontal ramp, so blends show.
void Background(Raster_IBitmap* bm) {
  for (int y = 0; y < kHeight; ++y) {
    // One row at a time; the colour climbs from (24, 26, 40) at the top to (56, 26, 94) at row
    // 659.
    Raster_FillRect(bm, 0, y, kWidth, 1, Raster_RGBA(24 + y / 20, 26, 40 + y / 12, 255), 1.0f, 0);
  }
  for (int x = 0; x < kWidth; x += 30) {
    // Faint white stripes, 15 pixels wide every 30 pixels at weight 0.03, add vertical bands that
    // blended draws show against.
    Raster_FillRect(bm, x, 0, 15, kHeight, 0xFFFFFFFFu, 0.03f, 0);
  }
}

// An asymmetric picture for the blits: a red "F" on blue, translucent edge.
std::unique_ptr<Raster_MemBitmap> Picture() {
  auto pic = std::make_unique<Raster_MemBitmap>(40, 40, 4);
  Raster_Clear(pic.get(), Raster_RGBA(30, 60, 200, 255));
  Raster_FillRect(pic.get(), 8, 6, 8, 28, Raster_RGBA(230, 30, 20, 255), 1.0f, 0);
  Raster_FillRect(pic.get(), 8, 6, 24, 7, Raster_RGBA(230, 30, 20, 255), 1.0f, 0);
  Raster_FillRect(pic.get(), 8, 18, 16, 6, Raster_RGBA(230, 30, 20, 255), 1.0f, 0);
  // Covers the bottom four rows, 36 to 39.
  Raster_ClearRect(pic.get(), 0, 36, 40, 4, 0x00FFFFFFu, 0x40000000u);
  return pic;
}

void Lines(Raster_IBitmap* bm, Raster_CachedFont& label) {
  Label(bm, label, 10, 8, "lines: plain / antialiased at 1, .75, .5, .25");
  for (int i = 0; i < 4; ++i) {
    // Columns are 105 pixels apart; in each, the plain fan starts at x0 and the antialiased one 50
    // pixels to its right.
    const int x0 = 10 + i * 105;
    for (int k = 0; k < 7; ++k) {
      // Seven angles from 0 to pi/2 in steps of pi/12; y is subtracted because bitmap y grows
      // downward, so the fan opens upward.
      const double a = k * std::numbers::pi / 12;
      const int x1 = x0 + static_cast<int>(std::lround(45 * std::cos(a)));
      const int y1 = 75 - static_cast<int>(std::lround(45 * std::sin(a)));
      Raster_Line(bm, x0, 75, x1, y1, kInk, kWeights[i], 0, false);
      Raster_Line(bm, x0 + 50, 75, x1 + 50, y1, kCyan, kWeights[i], 0, true);
    }
  }
}

void Circles(Raster_IBitmap* bm, Raster_CachedFont& label) {
  Label(bm, label, 440, 8, "circles, fills, arcs, rounded rectangles");
  const float radii[] = {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 7.0f, 12.5f};
  float x = 450;
  for (float r : radii) {
    Raster_Circle(bm, x, 40, r, kInk, 1.0f, 0, false);
    Raster_Circle(bm, x, 70, r, kInk, 1.0f, 0, true);
    // Only the two radii above 5, 7 and 12.5, pass true as the last argument.
    Raster_FillCircle(bm, x, 100, r, kCyan, 0.75f, 0, r > 5);
    // The next centre steps past the circle plus a 14-pixel gap: 2*1.5+14 = 17 after the first.
    x += 2 * r + 14;
  }
  for (int i = 0; i < 4; ++i) {
    const float cx = 470 + i * 100;
    Raster_Arc(bm, cx, 150, 22, -kPi / 3, kPi * 0.9f, kRose, kWeights[i], 0, true);
    Raster_Arc(bm, cx, 150, 14, kPi / 2, 2.2f * kPi, kInk, kWeights[i], 0, false);
    // Centred on cx, 70 wide from cx-35.
    Raster_RoundRect(bm, static_cast<int>(cx) - 35, 180, 70, 40, 10, kCyan, kWeights[i], 0, true);
  }
}

void Fills(Raster_IBitmap* bm, Raster_CachedFont& label) {
  Label(bm, label, 10, 120, "rectangles, triangles, polygons, trapezoids at 1, .75, .5, .25");
  for (int i = 0; i < 4; ++i) {
    const int x = 10 + i * 105;
    Raster_FillRect(bm, x, 145, 40, 30, kRose, kWeights[i], 0);
    Raster_DrawRect(bm, x + 45, 145, 40, 30, kInk, kWeights[i], 0);
    Raster_FillTriangle(bm, x, 230, x + 40, 185, x + 45, 235, kCyan, kWeights[i], 0);
    // A five-point outline for the convex polygon fill.
    const int px[] = {x + 55, x + 75, x + 90, x + 80, x + 55};
    const int py[] = {190, 182, 200, 232, 222};
    Raster_FillConvexPolygon(bm, px, py, 5, kInk, kWeights[i], 0);
    Raster_FillTrapezoid(bm, x + 10, x + 30, 242, x, x + 80, 262, kRose, kWeights[i], 0);
  }
}

void Blits(Raster_IBitmap* bm, Raster_CachedFont& label, Raster_IBitmap* pic) {
  Label(bm, label, 10, 275,
        "blits: copy 1/.5/.3, source alpha, add, dodge, multiply, overlay, hsv, channel");
  // Three plain copies at alphas[0..2], then one blend mode each; modes and alphas pair by index,
  // ten of each.
  const int modes[] = {0,
                       0,
                       0,
                       RASTER_BLIT_USE_ALPHA,
                       RASTER_BLIT_MODE_ADD,
                       RASTER_BLIT_MODE_DODGE,
                       RASTER_BLIT_MODE_MUL,
                       RASTER_BLIT_MODE_OVERLAY,
                       RASTER_BLIT_MODE_HSVADJ,
                       RASTER_BLIT_MODE_CHANCOPY | (1 << 2) | 2};
  const float alphas[] = {1.0f, 0.5f, 0.3f, 1.0f, 0.8f, 0.6f, 1.0f, 1.0f, 0.7f, 1.0f};
  for (int i = 0; i < 10; ++i) {
    // Pictures are 40 wide on a 50-pixel step, leaving 10-pixel gaps.
    Raster_Blit(bm, pic, 10 + i * 50, 300, nullptr, alphas[i], modes[i]);
  }
  Label(bm, label, 10, 350, "scaled (nearest, bilinear up and down, mirrored), rotated");
  // The 40x40 source is enlarged to 70x70 without a filter flag, then with bilinear, then shrunk
  // to 16x16; the negative width in the fourth call is the mirrored case from the label.
  Raster_ScaledBlit(bm, pic, 10, 375, 70, 70, 0, 0, 40, 40, 1.0f, 0);
  Raster_ScaledBlit(bm, pic, 90, 375, 70, 70, 0, 0, 40, 40, 1.0f, RASTER_BLIT_FILTER_BILINEAR);
  Raster_ScaledBlit(bm, pic, 170, 375, 16, 16, 0, 0, 40, 40, 1.0f, RASTER_BLIT_FILTER_BILINEAR);
  Raster_ScaledBlit(bm, pic, 260, 375, -60, 60, 0, 0, 40, 40, 1.0f, 0);
  for (int i = 0; i < 5; ++i) {
    // Rotations of 0, pi/6, pi/3, pi/2 and 2pi/3 for i = 0 to 4.
    Raster_RotatedBlit(bm, pic, 280 + i * 60, 380, 50, 50, 0, 0, 40, 40, i * kPi / 6, false, 1.0f,
                       RASTER_BLIT_FILTER_BILINEAR | RASTER_BLIT_USE_ALPHA, 0, 0);
  }
}

void Text(Raster_IBitmap* bm, Raster_CachedFont& label) {
  Label(bm, label, 10, 450, "text: native, cached at 1 / .75 / .5 / .25, faces and styles");
  // Forced native rendering, to compare against the cached rendering below.
  auto native = Font(18, "Monaco", FW_NORMAL, 0, RASTER_FONT_FORCENATIVE);
  native->SetTextColor(0xFFFFFFFFu);
  RECT r{10, 472, 420, 500};
  native->DrawText(bm, "Version 3.1.0  native", -1, &r, DT_NOCLIP);

  auto cached = Font(18, "Helvetica", FW_NORMAL, 0, 0);
  for (int i = 0; i < 4; ++i) {
    cached->SetTextColor(kInk);
    // The same text four times, 110 pixels apart, once at each weight.
    cached->SetCombineMode(RASTER_BLIT_MODE_COPY, kWeights[i]);
    RECT w{10 + i * 110, 500, 120 + i * 110, 530};
    cached->DrawText(bm, "Treble +6", -1, &w, DT_NOCLIP);
  }
  const struct {
    const char* face;
    int weight, italic;
  } faces[] = {{"Helvetica", FW_BOLD, 0}, {"Times", FW_NORMAL, 1}, {"Monaco", FW_BOLD, 1}};
  int y = 535;
  for (const auto& f : faces) {
    auto font = Font(20, f.face, f.weight, f.italic, 0);
    font->SetTextColor(kCyan);
    RECT line{10, y, 440, y + 28};
    font->DrawText(bm, "Baxandall shelf \xC3\xA9\xE2\x82\xAC 10 kHz", -1, &line, DT_NOCLIP);
    y += 30;
  }
  auto centred = Font(15, "Helvetica", FW_NORMAL, 0, 0);
  centred->SetTextColor(0xFFFFFFFFu);
  centred->SetBkMode(1);
  centred->SetBkColor(Raster_RGBA(80, 40, 90, 255));
  RECT box{460, 480, 880, 640};
  // Outlining the box makes the centring visible.
  Raster_DrawRect(bm, box.left, box.top, box.right - box.left, box.bottom - box.top, kInk, 1.0f, 0);
  centred->DrawText(bm, "centred in its box,\nopaque background,\ntwo more lines", -1, &box,
                    DT_CENTER | DT_VCENTER);
}

} // namespace

// Exit codes: 2 for wrong usage, 1 when the PNG cannot be written, 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: raster_scene OUT.png\n");
    return 2;
  }
  Raster_MemBitmap scene(kWidth, kHeight, 4);
  auto label = Font(12, "Helvetica", FW_NORMAL, 0, 0);
  const std::unique_ptr<Raster_MemBitmap> pic = Picture();
  // The background goes first because later sections blend over it.
  Background(&scene);
  Lines(&scene, *label);
  Circles(&scene, *label);
  Fills(&scene, *label);
  Blits(&scene, *label, pic.get());
  Text(&scene, *label);
  if (!Raster_WritePNG(argv[1], &scene)) {
    std::fprintf(stderr, "raster_scene: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
