// The drawing work an editor frame does: the background copy, knob frames
// blended over it, rotated knobs, text through the glyph cache and natively,
// and decoding an image.
#include "Raster_Blit.h"
#include "Raster_Font.h"
#include "Raster_PNG.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Editor size in pixels. Every screen, background and test image here has this size.
constexpr int kEditorW = 1096;
constexpr int kEditorH = 314;

// Busy pixels: gradients with a little texture, opaque.
void Paint(Raster_IBitmap* bm, int seed) {
  // Rows are addressed by getRowSpan, not width, since a row may be wider than the visible pixels.
  Raster_PixelValue* bits = bm->getBits();
  for (int y = 0; y < bm->getHeight(); ++y) {
    for (int x = 0; x < bm->getWidth(); ++x) {
      // The int product converts to unsigned and wraps modulo 2^32. Shifting right by 28 keeps the
      // top 4 bits, so n is 0 to 15 of texture added to the red gradient.
      const int n = (x * 7 + y * 13 + seed) * 2654435761u >> 28;
      bits[y * bm->getRowSpan() + x] =
          Raster_RGBA(x * 255 / bm->getWidth() + n, (y + seed) & 255, (x ^ y) & 255, 255);
    }
  }
}

// A knob frame: a disc of varying alpha on transparency.
std::unique_ptr<Raster_MemBitmap> Knob(int size) {
  auto knob = std::make_unique<Raster_MemBitmap>(size, size, 4);
  // c is the centre, so d is 0 there and 1 at the disc's edge.
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x - c, y - c) / c;
      // Alpha falls as 1 - d^3: d = 0.5 gives 255 * 0.875, about 223. Corners with d >= 1 are
      // fully transparent.
      const int a = d >= 1.0 ? 0 : static_cast<int>(255 * (1.0 - d * d * d));
      // At size 120, green runs from 180 down to 61 and blue from 90 up to 149, so the channels
      // stay in range.
      knob->getBits()[y * knob->getRowSpan() + x] = Raster_RGBA(200, 180 - x, 90 + y / 2, a);
    }
  }
  return knob;
}

std::unique_ptr<Raster_CachedFont> EditorFont() {
  auto font = std::make_unique<Raster_CachedFont>();
  font->SetFromHFont(CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Monaco"),
                     RASTER_FONT_OWNHFONT | RASTER_FONT_FORCENATIVE);
  return font;
}

void BM_BackgroundCopy(benchmark::State& state) {
  Raster_MemBitmap background(kEditorW, kEditorH, 4);
  Paint(&background, 1);
  Raster_SysBitmap screen(kEditorW, kEditorH);
  for (auto _ : state) {
    // No alpha flag, so this is a plain opaque copy of the whole frame.
    Raster_Blit(&screen, &background, 0, 0, nullptr, 1.0f, 0);
    benchmark::ClobberMemory();
  }
  // Four bytes per pixel over the whole editor, per iteration.
  state.SetBytesProcessed(state.iterations() * kEditorW * kEditorH * 4);
}
BENCHMARK(BM_BackgroundCopy);

void BM_AlphaBlit120(benchmark::State& state) {
  auto knob = Knob(120);
  Raster_SysBitmap screen(kEditorW, kEditorH);
  Paint(&screen, 2);
  for (auto _ : state) {
    // The 120 × 120 knob at (300, 100) lies wholly inside the screen, since 420 < 1096 and 220 <
    // 314.
    Raster_Blit(&screen, knob.get(), 300, 100, nullptr, 1.0f, RASTER_BLIT_USE_ALPHA);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 120 * 120);
}
BENCHMARK(BM_AlphaBlit120);

void BM_RotatedBilinear120(benchmark::State& state) {
  auto knob = Knob(120);
  Raster_SysBitmap screen(kEditorW, kEditorH);
  Paint(&screen, 3);
  float angle = 0.0f;
  for (auto _ : state) {
    Raster_RotatedBlit(&screen, knob.get(), 300, 100, 120, 120, 0, 0, 120, 120, angle, false, 1.0f,
                       RASTER_BLIT_USE_ALPHA | RASTER_BLIT_FILTER_BILINEAR, 0, 0);
    // The angle advances each iteration, so successive draws hit different rotations rather than
    // one repeated case.
    angle += 0.01f;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 120 * 120);
}
BENCHMARK(BM_RotatedBilinear120);

// The editor's caption, drawn the two ways a text colour's alpha selects.
void BM_Text(benchmark::State& state, bool cached) {
  auto font = EditorFont();
  Raster_SysBitmap screen(kEditorW, kEditorH);
  Paint(&screen, 4);
  font->SetTextColor(cached ? 0xFEFFFFFFu : 0xFFFFFFFFu);
  // Only the cached variant adds RASTER_DT_USEFGALPHA, alongside its alpha of 0xFE.
  const unsigned format = DT_NOCLIP | DT_CENTER | (cached ? RASTER_DT_USEFGALPHA : 0u);
  RECT r{450, 280, 650, 300};
  font->DrawText(&screen, "Version 3.1.0", -1, &r, format); // fills the cache
  for (auto _ : state) {
    // A fresh copy for each call, so every iteration draws into the same rectangle whatever
    // DrawText does to the one it is given.
    RECT rr = r;
    font->DrawText(&screen, "Version 3.1.0", -1, &rr, format);
    benchmark::ClobberMemory();
  }
  // 13 is the character count of "Version 3.1.0".
  state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK_CAPTURE(BM_Text, glyph_cache, true);
BENCHMARK_CAPTURE(BM_Text, native, false);

void BM_PngDecode(benchmark::State& state) {
  // The process id keeps concurrent runs from sharing one file.
  const std::string path = "/tmp/corvel-bench-" + std::to_string(getpid()) + ".png";
  Raster_MemBitmap image(kEditorW, kEditorH, 4);
  Paint(&image, 5);
  if (!Raster_WritePNG(path.c_str(), &image)) {
    state.SkipWithError("cannot write the test image");
    return;
  }
  // A 0 × 0 target; every iteration decodes the same file into this one bitmap.
  Raster_MemBitmap into(0, 0, 4);
  for (auto _ : state) {
    if (!Raster_LoadPNG(path.c_str(), &into)) {
      state.SkipWithError("decode failed");
      // The loop stops at the first failure, and the file is still removed below.
      break;
    }
  }
  std::remove(path.c_str());
  // Counted as pixels decoded, one full editor image per iteration.
  state.SetItemsProcessed(state.iterations() * kEditorW * kEditorH);
}
BENCHMARK(BM_PngDecode);

} // namespace

int main(int argc, char** argv) {
  // The same DejaVu faces the tests see.
  setenv("FONTCONFIG_FILE", CORVEL_BENCH_FONTCONFIG_FILE, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
