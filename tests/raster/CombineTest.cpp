// Every combine operation, with and without source alpha, at the weights
// with fast paths and at an arbitrary one, over every (destination, source)
// value pair of each channel, against the plain formulas.
#include "CombineOracle.h"
#include "RasterTestSupport.h"
#include "Raster_Blit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const char* const kOps[] = {"copy", "add", "dodge", "multiply", "overlay", "hsv"};

std::vector<float> Weights() {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> any(0.01f, 0.99f);
  return {1.0f, 0.75f, 0.5f, 0.25f, any(rng)};
}

// Destination pixel (x, y) pairs channel values x and y with the source's:
// B x with y, G y with x, R x with (x + y) mod 256, so each channel meets
// all 65536 pairs.
Raster_PixelValue DestAt(int x, int y) {
  return Raster_RGBA(x, y, x, (x * 7 + y) & 0xFF);
}
Raster_PixelValue SourceAt(int x, int y, int alpha) {
  return Raster_RGBA((x + y) & 0xFF, x, y, alpha);
}

std::string Describe(int op, int mode, float alpha, int sa) {
  return std::string(kOps[op]) + (mode & RASTER_BLIT_USE_ALPHA ? "+srcalpha" : "") + " weight " +
         std::to_string(alpha) + " alpha " + std::to_string(sa);
}

} // namespace

TEST(Combine, BlitsMatchTheFormulasForEveryChannelPair) {
  ExactBitmap dst(256, 256);
  ExactBitmap src(256, 256);
  for (int op = 0; op < 6; ++op) {
    for (int mode : {op, op | RASTER_BLIT_USE_ALPHA}) {
      for (float alpha : Weights()) {
        for (int sa : {0, 1, 127, 254, 255}) {
          for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
              dst.At(x, y) = DestAt(x, y);
              src.At(x, y) = SourceAt(x, y, sa);
            }
          }
          Raster_Blit(&dst, &src, 0, 0, nullptr, alpha, mode);
          int wrong = 0;
          for (int y = 0; y < 256 && wrong < 3; ++y) {
            for (int x = 0; x < 256 && wrong < 3; ++x) {
              const Raster_PixelValue want =
                  OracleBlit(DestAt(x, y), SourceAt(x, y, sa), alpha, mode);
              if (dst.At(x, y) != want) {
                ++wrong;
                ADD_FAILURE() << Describe(op, mode, alpha, sa) << " at " << x << "," << y
                              << std::hex << ": got " << dst.At(x, y) << " want " << want;
              }
            }
          }
        }
      }
    }
  }
}

TEST(Combine, FillsMatchTheFormulasForEveryChannelPair) {
  // Row s is filled with one colour whose channels are s (B), 255 - s (G)
  // and s ^ 0x5A (R); the row's pixels hold every destination value.
  ExactBitmap dst(256, 256);
  auto colourOf = [](int s, int a) { return Raster_RGBA(s ^ 0x5A, 255 - s, s, a); };
  auto destOf = [](int x) { return Raster_RGBA(255 - x, x, x, x); };
  for (int op = 0; op < 6; ++op) {
    for (int mode : {op, op | RASTER_BLIT_USE_ALPHA}) {
      for (float alpha : Weights()) {
        for (int ca : {0, 1, 127, 254, 255}) {
          for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
              dst.At(x, y) = destOf(x);
            }
            Raster_FillRect(&dst, 0, y, 256, 1, colourOf(y, ca), alpha, mode);
          }
          int wrong = 0;
          for (int y = 0; y < 256 && wrong < 3; ++y) {
            for (int x = 0; x < 256 && wrong < 3; ++x) {
              const Raster_PixelValue want = OracleFill(destOf(x), colourOf(y, ca), alpha, mode);
              if (dst.At(x, y) != want) {
                ++wrong;
                ADD_FAILURE() << Describe(op, mode, alpha, ca) << " fill at " << x << "," << y
                              << std::hex << ": got " << dst.At(x, y) << " want " << want;
              }
            }
          }
        }
      }
    }
  }
}
