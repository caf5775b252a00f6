// The images the build drew, read back through the PNG decoder the editor
// uses: each control fits its place, knobs are see-through outside their
// disc and point where their frame says, switches light as their value says.
#include "ArtKnob.h"
#include "ArtLayout.h"
#include "ArtSwitch.h"
#include "Raster_Blit.h"
#include "Raster_PNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Raster_IBitmap> Load(const ArtImage& image) {
  const std::string path =
      std::string(CORVEL_EDITOR_IMAGE_DIR) + "/" + std::string(image.name) + ".png";
  return std::unique_ptr<Raster_IBitmap>(Raster_LoadPNG(path.c_str()));
}

struct Rect {
  int left, top, right, bottom;
  bool Overlaps(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

double Luminance(Raster_PixelValue p) {
  return 0.2126 * Raster_GETR(p) + 0.7152 * Raster_GETG(p) + 0.0722 * Raster_GETB(p);
}

// Pixel (x, y) of a frame.
Raster_PixelValue FramePixel(Raster_IBitmap* strip, const ArtImage& image, int frame, int x,
                             int y) {
  return Raster_GetPixel(strip, x, frame * image.frameHeight + y);
}

// The direction (degrees, 0 up, clockwise) in which a frame's bright pointer
// lies: the ray whose samples between two radii are brightest.
double PointerDegrees(Raster_IBitmap* strip, const ArtImage& image, int frame, double r0,
                      double r1) {
  const double cx = image.frameWidth / 2.0;
  const double cy = image.frameHeight / 2.0;
  double best = -1.0;
  double bestDegrees = 0.0;
  for (double degrees = -180.0; degrees < 180.0; degrees += 0.5) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    double sum = 0.0;
    for (double r = r0; r <= r1; r += 0.5) {
      const int x = static_cast<int>(std::floor(cx + r * std::sin(a)));
      const int y = static_cast<int>(std::floor(cy - r * std::cos(a)));
      sum += Luminance(FramePixel(strip, image, frame, x, y));
    }
    if (sum > best) {
      best = sum;
      bestDegrees = degrees;
    }
  }
  return bestDegrees;
}

TEST(ArtImages, EveryControlFitsItsPlaceWithoutOverlap) {
  std::vector<std::pair<std::string, Rect>> placed;
  // The version caption the editor writes is a control too.
  placed.push_back({"caption",
                    {ART_CAPTION_RECT.left, ART_CAPTION_RECT.top, ART_CAPTION_RECT.right,
                     ART_CAPTION_RECT.bottom}});
  for (const ArtImage& image : ART_IMAGES) {
    SCOPED_TRACE(std::string(image.name));
    const auto bitmap = Load(image);
    ASSERT_TRUE(bitmap);
    // Frames stacked top to bottom, each exactly the height the editor
    // computes by dividing.
    EXPECT_EQ(bitmap->getWidth(), image.frameWidth);
    EXPECT_EQ(bitmap->getHeight() % image.frames, 0);
    EXPECT_EQ(bitmap->getHeight() / image.frames, image.frameHeight);
    const Rect r{image.x, image.y, image.x + bitmap->getWidth(),
                 image.y + bitmap->getHeight() / image.frames};
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, ART_EDITOR_WIDTH);
    EXPECT_LE(r.bottom, ART_EDITOR_HEIGHT);
    if (image.kind == EArtKind::kBackground) {
      EXPECT_EQ(r.right - r.left, ART_EDITOR_WIDTH);
      EXPECT_EQ(r.bottom - r.top, ART_EDITOR_HEIGHT);
      continue;
    }
    for (const auto& [other, o] : placed) {
      EXPECT_FALSE(r.Overlaps(o)) << "overlaps " << other;
    }
    placed.push_back({std::string(image.name), r});
  }
}

TEST(ArtImages, KnobsAreOpaqueInTheMiddleAndClearOutsideTheirDisc) {
  for (const ArtImage& image : ART_IMAGES) {
    if (!ArtIsKnob(image)) {
      continue;
    }
    SCOPED_TRACE(std::string(image.name));
    const auto strip = Load(image);
    ASSERT_TRUE(strip);
    const double reach = ArtKnobGeometryFor(image.kind).outerRadius;
    const double cx = image.frameWidth / 2.0;
    const double cy = image.frameHeight / 2.0;
    for (int frame = 0; frame < image.frames; ++frame) {
      EXPECT_EQ(Raster_GETA(FramePixel(strip.get(), image, frame, static_cast<int>(cx),
                                       static_cast<int>(cy))),
                255);
      int seen = 0;
      for (int y = 0; y < image.frameHeight; ++y) {
        for (int x = 0; x < image.frameWidth; ++x) {
          if (ArtLength(x + 0.5 - cx, y + 0.5 - cy) > reach + 1.0 &&
              Raster_GETA(FramePixel(strip.get(), image, frame, x, y)) != 0) {
            ++seen;
          }
        }
      }
      EXPECT_EQ(seen, 0) << "frame " << frame << " has pixels beyond the knob";
    }
  }
}

TEST(ArtImages, PointersTurnFromMinus135ToPlus135) {
  for (const ArtImage& image : ART_IMAGES) {
    if (!ArtIsKnob(image)) {
      continue;
    }
    SCOPED_TRACE(std::string(image.name));
    const auto strip = Load(image);
    ASSERT_TRUE(strip);
    // Round knobs carry their pointer line on the skirt, pointer knobs along
    // the bar over the skirt.
    const double skirt = ArtKnobGeometryFor(image.kind).shadowRadius;
    const bool bar = image.kind == EArtKind::kSelectorKnob;
    const double r0 = bar ? skirt * 0.5 : skirt - 6.0;
    const double r1 = bar ? skirt - 2.0 : skirt - 3.0;
    for (int frame = 0; frame < image.frames; ++frame) {
      const double expected = -135.0 + 270.0 * frame / (image.frames - 1);
      EXPECT_NEAR(PointerDegrees(strip.get(), image, frame, r0, r1), expected, 2.0)
          << "frame " << frame;
    }
  }
}

TEST(ArtImages, SwitchesLightWhenEngaged) {
  // Bypass and oversampling light at 1; the stereo-mode switch lights in
  // mid/side, which is its 0.
  struct Case {
    EArtRole role;
    int litFrame;
  };
  const Case cases[] = {
      {EArtRole::kBypass, 1}, {EArtRole::kOversampling, 1}, {EArtRole::kMidSide, 0}};
  for (const Case& c : cases) {
    const ArtImage* found = nullptr;
    for (const ArtImage& image : ART_IMAGES) {
      if (image.role == c.role) {
        found = &image;
      }
    }
    ASSERT_TRUE(found);
    const ArtImage& image = *found;
    SCOPED_TRACE(std::string(image.name));
    const auto strip = Load(image);
    ASSERT_TRUE(strip);
    // Mean brightness over the cap.
    const ArtSwitchGeometry g = ArtSwitchGeometryFor(image);
    auto capBrightness = [&](int frame) {
      double sum = 0.0;
      int n = 0;
      for (int y = static_cast<int>(image.frameHeight / 2.0 - g.capHalfHeight + 3);
           y < image.frameHeight / 2.0 + g.capHalfHeight - 3; ++y) {
        for (int x = static_cast<int>(image.frameWidth / 2.0 - g.capHalfWidth + 3);
             x < image.frameWidth / 2.0 + g.capHalfWidth - 3; ++x) {
          sum += Luminance(FramePixel(strip.get(), image, frame, x, y));
          ++n;
        }
      }
      return sum / n;
    };
    EXPECT_GT(capBrightness(c.litFrame), 2.0 * capBrightness(1 - c.litFrame));
  }
}

TEST(ArtImages, CaptionAreaIsPlainAndDark) {
  const auto bg = Load(ART_IMAGES[0]);
  ASSERT_TRUE(bg);
  double lowest = 255.0;
  double highest = 0.0;
  for (int y = ART_CAPTION_RECT.top; y < ART_CAPTION_RECT.bottom; ++y) {
    for (int x = ART_CAPTION_RECT.left; x < ART_CAPTION_RECT.right; ++x) {
      const double l = Luminance(Raster_GetPixel(bg.get(), x, y));
      lowest = std::min(lowest, l);
      highest = std::max(highest, l);
    }
  }
  // White text needs a dark ground, and nothing there may compete with it.
  EXPECT_LT(highest, 64.0);
  EXPECT_LT(highest - lowest, 8.0);
}

} // namespace
