/*
 * Draws placeholder art for every image in the editor layout and writes each one as a PNG into a
 * directory. Background images get a full-window gradient. Knob and switch images get vertical
 * strips, with frame k occupying the k-th slice of fixed height. Each image's tint comes from its
 * layout index, and its file name is the last path component of the layout name. Writing continues
 * after a failed file, and the result is false if any write failed.
 */
#include "PlaceholderArt.h"

#include "CorvelEditor.h"
#include "Raster_Blit.h"
#include "Raster_Draw.h"
#include "Raster_PNG.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Every pixel is written, so the bitmap needs no clear first. Red rises from 40 toward 79 across
// the width, and green from 44 toward 73 down the height. Blue adds a small (x+y)%7 ripple.
void PaintBackground(Raster_MemBitmap& bg) {
  for (int y = 0; y < bg.getHeight(); ++y) {
    Raster_PixelValue* row = bg.getBits() + static_cast<std::ptrdiff_t>(y) * bg.getRowSpan();
    for (int x = 0; x < bg.getWidth(); ++x) {
      row[x] = Raster_RGBA(40 + x * 40 / bg.getWidth(), 44 + y * 30 / bg.getHeight(),
                           52 + (x + y) % 7, 255);
    }
  }
}

// Frame `frame` of an n-frame knob strip, tinted by `tint`.
void PaintKnobFrame(Raster_MemBitmap& strip, int frame, int n, int tint) {
  const int s = PLACEHOLDER_KNOB_SIZE;
  const float c = static_cast<float>(s) / 2.0f;
  // Frame k covers rows k*s to k*s+s-1, so with s=96, frame 2 is centred at y=240.
  const int top = frame * s;
  const float cy = static_cast<float>(top) + c;
  // The outer disc has radius c-4 (44 at s=96). The lighter inner disc, drawn after it, has radius
  // c-14 (34).
  Raster_FillCircle(&strip, c, cy, c - 4.0f, Raster_RGBA(90 + tint, 92, 110 - tint / 2, 255), 1.0f,
                    RASTER_BLIT_MODE_COPY, true);
  Raster_FillCircle(&strip, c, cy, c - 14.0f, Raster_RGBA(150, 150 + tint / 2, 160, 255), 1.0f,
                    RASTER_BLIT_MODE_COPY, true);
  // The pointer sweeps from -135 degrees at frame 0 to +135 at the last frame. For n=5, frame 2
  // gives -135+270*2/4 = 0, which points straight up because the end's y uses -cos. A one-frame
  // strip takes 0 to avoid dividing by n-1=0.
  const double degrees = n > 1 ? -135.0 + 270.0 * frame / (n - 1) : 0.0;
  const double a = degrees * std::numbers::pi / 180.0;
  const float r = c - 8.0f;
  // Three one-pixel lines at x offsets -1, 0 and +1 make the pointer three pixels wide.
  for (int w = -1; w <= 1; ++w) {
    Raster_Line(&strip, static_cast<int>(c) + w, static_cast<int>(cy),
                static_cast<int>(c + r * std::sin(a)) + w, static_cast<int>(cy - r * std::cos(a)),
                Raster_RGBA(250, 240, 200 - frame * 4, 255), 1.0f, RASTER_BLIT_MODE_COPY, true);
  }
}

void PaintSwitchFrame(Raster_MemBitmap& strip, int frame, int tint) {
  const int w = PLACEHOLDER_SWITCH_W;
  const int h = PLACEHOLDER_SWITCH_H;
  const int top = frame * h;
  // Frame 0 is the dark "off" body and any other frame is the orange "on" body.
  const Raster_PixelValue body =
      frame ? Raster_RGBA(230, 170 + tint / 4, 40, 255) : Raster_RGBA(70, 72 + tint / 4, 80, 255);
  Raster_FillRect(&strip, 3, top + 3, w - 6, h - 6, body, 1.0f, RASTER_BLIT_MODE_COPY);
  // Softened corners: half-covered pixels around the edge.
  Raster_RoundRect(&strip, 2, top + 2, w - 5, h - 5, 4, body, 0.5f, RASTER_BLIT_MODE_COPY, true);
  // The white thumb sits 12 pixels from the left edge when off and 12 pixels from the right edge
  // when on.
  Raster_FillCircle(&strip, frame ? w - 12.0f : 12.0f, static_cast<float>(top) + h / 2.0f, 6.0f,
                    Raster_RGBA(245, 245, 245, 255), 1.0f, RASTER_BLIT_MODE_COPY, true);
}

std::string FileOf(const char* layoutName) {
  const char* slash = std::strrchr(layoutName, '/');
  return slash ? slash + 1 : layoutName;
}

} // namespace

bool WritePlaceholderArt(const std::string& dir) {
  bool ok = true;
  for (int i = 0; i < CORVEL_EDITOR_IMAGES; ++i) {
    const CorvelEditorImage& image = CORVEL_EDITOR_LAYOUT[i];
    // For example, image 3 gets tint 111 % 100 = 11.
    const int tint = (i * 37) % 100;
    std::unique_ptr<Raster_MemBitmap> bitmap;
    switch (image.kind) {
    case CorvelEditorImage::Kind::kBackground:
      bitmap = std::make_unique<Raster_MemBitmap>(CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
      PaintBackground(*bitmap);
      break;
    case CorvelEditorImage::Kind::kKnob:
      bitmap = std::make_unique<Raster_MemBitmap>(PLACEHOLDER_KNOB_SIZE,
                                                  PLACEHOLDER_KNOB_SIZE * image.frames);
      // Knob and switch strips are cleared to pixel value 0, so areas the shapes do not cover hold
      // a defined value.
      Raster_Clear(bitmap.get(), 0);
      for (int k = 0; k < image.frames; ++k) {
        PaintKnobFrame(*bitmap, k, image.frames, tint);
      }
      break;
    case CorvelEditorImage::Kind::kSwitch:
      bitmap = std::make_unique<Raster_MemBitmap>(PLACEHOLDER_SWITCH_W,
                                                  PLACEHOLDER_SWITCH_H * image.frames);
      Raster_Clear(bitmap.get(), 0);
      for (int k = 0; k < image.frames; ++k) {
        PaintSwitchFrame(*bitmap, k, tint);
      }
      break;
    }
    const std::string path = dir + "/" + FileOf(image.name);
    // The call comes before `&& ok`, so later images are still written after a failure.
    ok = Raster_WritePNG(path.c_str(), bitmap.get(), true) && ok;
  }
  return ok;
}
