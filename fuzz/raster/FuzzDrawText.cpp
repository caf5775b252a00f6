// Arbitrary text, flags and rectangles through the drawing-context layer and
// the glyph-cached font, measured and drawn into small bitmaps.
#include "Gdi.h"
#include "Raster_Bitmap.h"
#include "Raster_Font.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kGlyphStoreBytes = 4096;

template <class T> T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  setenv("FONTCONFIG_FILE", CORVEL_FUZZ_FONTCONFIG_FILE, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fonts are made once: finding and opening a face costs far more than
  // drawing an input.
  static const HFONT plain = CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Monaco");
  static const HFONT bold = CreateFont(12, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, "Helvetica");
  static Raster_CachedFont* cached = [] {
    auto* font = new Raster_CachedFont;
    font->SetTextColor(0xC0FFFFFFu);
    // Room for a few dozen glyphs: an input with more distinct characters
    // makes the store start afresh in the middle of a text.
    font->SetGlyphStoreLimit(kGlyphStoreBytes);
    return font;
  }();
  // Every input meets an empty glyph cache, as after the font was set, so
  // what it finds reproduces from the input alone.
  cached->SetFromHFont(bold, 0);

  const auto flags = Take<std::uint32_t>(data, size);
  const auto rectBytes = Take<std::array<std::int16_t, 4>>(data, size);
  const auto countByte = Take<std::int8_t>(data, size);
  RECT r{rectBytes[0], rectBytes[1], rectBytes[2], rectBytes[3]};
  // The text is exactly the remaining bytes: counted text has no terminator
  // to stop a read that runs past its count.
  const bool terminated = countByte < 0;
  std::unique_ptr<char[]> text(new char[size + (terminated ? 1 : 0) + (size == 0 ? 1 : 0)]);
  std::memcpy(text.get(), data, size);
  if (terminated) {
    text[size] = 0;
  }
  const int count = terminated ? -1 : static_cast<int>(size);
  const char* counted = text.get();

  Raster_SysBitmap screen(64, 32);
  HDC dc = screen.getDC();
  SelectObject(dc, plain);
  SetBkMode(dc, static_cast<int>(flags >> 30));
  RECT measure = r;
  GDI_DrawText(dc, counted, count, &measure, (flags & 0xFFFF) | DT_CALCRECT);
  RECT draw = r;
  GDI_DrawText(dc, counted, count, &draw, flags & 0xFFFF);
  SelectObject(dc, GDI_NOFONT);

  Raster_MemBitmap mem(48, 24, 4);
  cached->SetCombineMode(static_cast<int>(flags >> 16) & 0x1000F, 0.7f);
  RECT glyphs = r;
  cached->DrawText(&mem, counted, count, &glyphs, flags);
  cached->DrawText(&screen, counted, count, &glyphs, flags ^ RASTER_DT_NONATIVE);
  return 0;
}
