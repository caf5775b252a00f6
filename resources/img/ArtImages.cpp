/*
 * Renders each editor image as a vertical strip of frames, choosing the drawing by the image's
 * kind. The preview takes the rendered strips, indexed as ART_IMAGES is, and composes them. The
 * background is copied whole, each control's default frame is laid at its position weighted by
 * alpha, and the caption is drawn last.
 */
#include "ArtImages.h"

#include "ArtKnob.h"
#include "ArtPanel.h"
#include "ArtSwitch.h"
#include "Raster_Blit.h"
#include "Raster_Font.h"

std::unique_ptr<Raster_MemBitmap> ArtRenderImage(const ArtImage& image) {
  // Frame k starts at row k × frameHeight; with a frameHeight of 80, frame 3 starts at row 240.
  auto strip =
      std::make_unique<Raster_MemBitmap>(image.frameWidth, image.frameHeight * image.frames, 4);
  for (int frame = 0; frame < image.frames; ++frame) {
    const int y = frame * image.frameHeight;
    switch (image.kind) {
    // The background does not change with the frame, so every frame repeats the same panel.
    case EArtKind::kBackground:
      ArtDrawPanel().WriteTo(strip.get(), y);
      break;
    case EArtKind::kSwitch:
      ArtDrawSwitchFrame(image, frame).WriteTo(strip.get(), y);
      break;
    // Every kind other than background and switch goes to the knob drawing, which picks the
    // pointer or round knob itself.
    default:
      ArtDrawKnobFrame(image, frame).WriteTo(strip.get(), y);
      break;
    }
  }
  return strip;
}

std::unique_ptr<Raster_MemBitmap> ArtRenderPreview(Raster_IBitmap* const* images) {
  auto preview = std::make_unique<Raster_MemBitmap>(ART_EDITOR_WIDTH, ART_EDITOR_HEIGHT, 4);
  // images[i] must be the rendering of ART_IMAGES[i], with at least as many entries.
  for (std::size_t i = 0; i < ART_IMAGES.size(); ++i) {
    const ArtImage& image = ART_IMAGES[i];
    if (image.kind == EArtKind::kBackground) {
      Raster_Blit(preview.get(), images[i], 0, 0, nullptr, 1.0f, RASTER_BLIT_MODE_COPY);
      continue;
    }
    // The source rectangle is one frame of the strip, the one at the control's default setting.
    const int frame = ArtDefaultFrame(image);
    Raster_Blit(preview.get(), images[i], image.x, image.y, 0, frame * image.frameHeight,
                image.frameWidth, image.frameHeight, 1.0f,
                RASTER_BLIT_MODE_COPY | RASTER_BLIT_USE_ALPHA);
  }
  // The caption the editor writes: 14 pixels, white, centred in its box.
  Raster_CachedFont caption;
  caption.SetFromHFont(CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Monaco"),
                       RASTER_FONT_OWNHFONT);
  caption.SetTextColor(0xFFFFFFFFu);
  caption.SetCombineMode(RASTER_BLIT_MODE_COPY, 1.0f);
  RECT box{ART_CAPTION_RECT.left, ART_CAPTION_RECT.top, ART_CAPTION_RECT.right,
           ART_CAPTION_RECT.bottom};
  caption.DrawText(preview.get(), "Version 3.1.0", -1, &box, DT_CENTER | DT_NOCLIP);
  return preview;
}
