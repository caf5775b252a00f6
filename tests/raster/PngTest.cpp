// PNG decoding: every colour type and depth, transparency and interlacing,
// and every way a file can be short or damaged.
#include "PngFixture.h"
#include "RasterTestSupport.h"
#include "Raster_Blit.h"
#include "Raster_PNG.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Adds the process id so concurrent test runs do not share files.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "corvel-png-" + std::to_string(getpid()) + "-" + name;
}

// Top row first, the order WriteTestPng returns, so the two vectors compare directly.
std::vector<Raster_PixelValue> Pixels(Raster_IBitmap& bm) {
  std::vector<Raster_PixelValue> out;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      out.push_back(Raster_GetPixel(&bm, x, y));
    }
  }
  return out;
}

// Counts open descriptors through the Linux /proc listing. The iterator's own descriptor is
// counted alike each time, so only a change between two calls matters.
int OpenFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

// Gives 52 kinds, each plain and interlaced: grey at 5 depths, grey+alpha at 2, RGB at 2, RGBA at
// 2 and palette at 4. Each type without alpha comes with and without tRNS.
std::vector<PngKind> EveryKind() {
  std::vector<PngKind> every;
  const std::pair<int, std::vector<int>> depthsOf[] = {
      {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
      {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
      {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
  };
  for (const auto& [type, depths] : depthsOf) {
    for (int depth : depths) {
      for (bool interlaced : {false, true}) {
        // Types with an alpha channel cannot carry a tRNS key, so they are built only without it.
        const bool canKey = !(type & PNG_COLOR_MASK_ALPHA);
        for (bool trns : {false, true}) {
          if (trns && !canKey) {
            continue;
          }
          PngKind s;
          s.colorType = type;
          s.bitDepth = depth;
          s.interlaced = interlaced;
          s.transparency = trns;
          every.push_back(s);
        }
      }
    }
  }
  return every;
}

// A file that decodes, and a bitmap to load into that must survive failures.
class PngDamage : public ::testing::Test {
protected:
  // One file combines a palette, sub-byte packing, Adam7 and tRNS, so damage reaches each of those
  // paths.
  void SetUp() override {
    PngKind kind;
    kind.colorType = PNG_COLOR_TYPE_PALETTE;
    kind.bitDepth = 4;
    kind.interlaced = true;
    kind.transparency = true;
    ASSERT_FALSE(WriteTestPng(mValid, kind).empty());
    mBytes = ReadFileBytes(mValid);
    // The 3x2 target filled with a marker value shows any write that a failed load leaves behind.
    mTarget.resize(3, 2);
    Raster_Clear(&mTarget, 0xCAFEBABEu);
  }
  void TearDown() override {
    std::remove(mValid.c_str());
    std::remove(mDamaged.c_str());
  }

  // Loads bytes both ways; true when both fail and the target is untouched.
  bool FailsCleanly(const std::vector<unsigned char>& bytes) {
    WriteFileBytes(mDamaged, bytes);
    Raster_IBitmap* fresh = Raster_LoadPNG(mDamaged.c_str());
    const bool freshFailed = fresh == nullptr;
    delete fresh;
    const bool intoFailed = Raster_LoadPNG(mDamaged.c_str(), &mTarget) == nullptr;
    const bool untouched = mTarget.getWidth() == 3 && mTarget.getHeight() == 2 &&
                           Pixels(mTarget) == std::vector<Raster_PixelValue>(6, 0xCAFEBABEu);
    return freshFailed && intoFailed && untouched;
  }

  std::string mValid = TempPath("valid.png");
  std::string mDamaged = TempPath("damaged.png");
  std::vector<unsigned char> mBytes;
  Raster_MemBitmap mTarget{0, 0, 4};
};

} // namespace

TEST(Png, EveryColourTypeAndDepthDecodesToItsPixels) {
  const std::string path = TempPath("kinds.png");
  for (const PngKind& kind : EveryKind()) {
    const std::vector<Raster_PixelValue> want = WriteTestPng(path, kind);
    ASSERT_FALSE(want.empty()) << Describe(kind);
    std::unique_ptr<Raster_IBitmap> bm(Raster_LoadPNG(path.c_str()));
    ASSERT_NE(bm, nullptr) << Describe(kind);
    EXPECT_EQ(bm->getWidth(), kind.width);
    EXPECT_EQ(bm->getHeight(), kind.height);
    EXPECT_EQ(bm->getRowSpan(), 8) << "rows padded to 4 pixels";
    EXPECT_EQ(Pixels(*bm), want) << Describe(kind);
  }
  std::remove(path.c_str());
}

TEST(Png, LoadsIntoAGivenBitmap) {
  const std::string path = TempPath("given.png");
  PngKind kind;
  kind.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  const std::vector<Raster_PixelValue> want = WriteTestPng(path, kind);

  // The 1x1 bitmap has to be resized to 7x5 for the load to succeed.
  Raster_SysBitmap sys(1, 1);
  EXPECT_EQ(Raster_LoadPNG(path.c_str(), &sys), &sys);
  EXPECT_EQ(Pixels(sys), want);

  // Its 7x5 size already matches, since ExactBitmap refuses any resize; Image reads top-down
  // through At.
  ExactBitmap flipped(7, 5, 0, true);
  EXPECT_EQ(Raster_LoadPNG(path.c_str(), &flipped), &flipped);
  EXPECT_EQ(flipped.Image(), want) << "rows land bottom-up in a flipped bitmap";

  ExactBitmap fixed(4, 4, 0x11111111u); // cannot be resized
  // A size mismatch with a bitmap that refuses to resize must fail with no pixel written.
  EXPECT_EQ(Raster_LoadPNG(path.c_str(), &fixed), nullptr);
  EXPECT_EQ(fixed.CountNot(0x11111111u), 0);
  std::remove(path.c_str());
}

TEST(Png, SizesPastTheLimitAreRefused) {
  const std::string path = TempPath("wide.png");
  PngKind kind;
  kind.colorType = PNG_COLOR_TYPE_GRAY;
  // One-bit grey in a single row keeps the file at the limit small.
  kind.bitDepth = 1;
  kind.height = 1;
  kind.width = RASTER_MAX_BITMAP_SIDE;
  ASSERT_FALSE(WriteTestPng(path, kind).empty());
  std::unique_ptr<Raster_IBitmap> edge(Raster_LoadPNG(path.c_str()));
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->getWidth(), RASTER_MAX_BITMAP_SIDE);

  // One past the limit still writes, so the refusal comes from the loader.
  kind.width = RASTER_MAX_BITMAP_SIDE + 1;
  ASSERT_FALSE(WriteTestPng(path, kind).empty());
  EXPECT_EQ(Raster_LoadPNG(path.c_str()), nullptr);
  std::remove(path.c_str());

  EXPECT_EQ(Raster_LoadPNG(TempPath("missing.png").c_str()), nullptr);
  EXPECT_EQ(Raster_LoadPNG(nullptr), nullptr);
  EXPECT_EQ(Raster_LoadPNG(::testing::TempDir().c_str()), nullptr) << "a folder";
}

TEST_F(PngDamage, EveryTruncationFailsCleanly) {
  // Compared only after all cuts, so a descriptor left open by any failed load shows up.
  const int filesBefore = OpenFiles();
  // Every prefix length, from an empty file up to one byte short of the whole.
  for (std::size_t n = 0; n < mBytes.size(); ++n) {
    const std::vector<unsigned char> cut(mBytes.begin(), mBytes.begin() + static_cast<long>(n));
    ASSERT_TRUE(FailsCleanly(cut)) << "cut at " << n << " of " << mBytes.size();
  }
  EXPECT_EQ(OpenFiles(), filesBefore);
  // The whole file still loads.
  EXPECT_EQ(Raster_LoadPNG(mValid.c_str(), &mTarget), &mTarget);
}

TEST_F(PngDamage, EveryFlippedBitFailsCleanly) {
  const int filesBefore = OpenFiles();
  // Each bit of the file is flipped once on a fresh copy, and every such change must be rejected.
  for (std::size_t i = 0; i < mBytes.size() * 8; ++i) {
    std::vector<unsigned char> damaged = mBytes;
    damaged[i / 8] ^= static_cast<unsigned char>(1u << (i % 8));
    ASSERT_TRUE(FailsCleanly(damaged)) << "bit " << i % 8 << " of byte " << i / 8;
  }
  EXPECT_EQ(OpenFiles(), filesBefore);
}

TEST_F(PngDamage, WarningsStayOffStderr) {
  // An invalid significant-bits chunk is a warning, not an error.
  const std::size_t afterHeader = 8 + 25; // signature, IHDR
  // A chunk with length 1, type sBIT and one data byte of 0, inserted right after IHDR.
  const unsigned char chunk[] = {0, 0, 0, 1, 's', 'B', 'I', 'T', 0};
  // The CRC covers the type and data, the five bytes from offset 4, and is appended big-endian.
  const uLong crc = crc32(crc32(0, nullptr, 0), chunk + 4, 5);
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i < mBytes.size(); ++i) {
    if (i == afterHeader) {
      for (unsigned char b : chunk) {
        bytes.push_back(b);
      }
      for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<unsigned char>((crc >> shift) & 0xFF));
      }
    }
    bytes.push_back(mBytes[i]);
  }
  WriteFileBytes(mDamaged, bytes);

  // Flushing first keeps earlier buffered output out of the capture; descriptor 2 then points at a
  // temporary file until after the load.
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);
  std::unique_ptr<Raster_IBitmap> bm(Raster_LoadPNG(mDamaged.c_str()));
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // The capture's end offset is the number of bytes written to stderr during the load.
  const off_t written = lseek(fileno(capture), 0, SEEK_END);
  std::fclose(capture);
  EXPECT_NE(bm, nullptr);
  EXPECT_EQ(written, 0);
}

TEST(Png, TheLoaderListOffersPngByExtension) {
  ASSERT_NE(Raster_ImageLoader_list, nullptr);
  const Raster_ImageLoader* png = Raster_ImageLoader_list;
  const char* list = png->get_extlist();
  // The list is pairs of null-terminated strings ended by an extra null, so the 25 compared bytes
  // include the embedded terminators.
  EXPECT_EQ(std::memcmp(list, "PNG files (*.PNG)\0*.PNG\0\0", 25), 0);

  const std::string upper = TempPath("image.PNG");
  const std::string other = TempPath("image.jpg");
  PngKind kind;
  WriteTestPng(upper, kind);
  WriteTestPng(other, kind);
  // With check set, only the .PNG name must load; without it, the .jpg name must load by content;
  // paths that go through a file must fail.
  struct Case {
    std::string name;
    bool check, loads;
  } cases[] = {{upper, true, true},
               {other, true, false},
               {other, false, true},
               {upper + "/nothing", true, false},
               {TempPath("dir.png/file"), true, false}};
  for (const Case& c : cases) {
    std::unique_ptr<Raster_IBitmap> bm(png->loadfunc(c.name.c_str(), c.check, nullptr));
    EXPECT_EQ(bm != nullptr, c.loads) << c.name;
  }
  std::remove(upper.c_str());
  std::remove(other.c_str());
}

TEST(Png, WritingAndReadingKeepEveryByte) {
  const std::string path = TempPath("round.png");
  ExactBitmap bm(19, 11);
  PaintF(bm);
  ASSERT_TRUE(Raster_WritePNG(path.c_str(), &bm));
  std::unique_ptr<Raster_IBitmap> back(Raster_LoadPNG(path.c_str()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Pixels(*back), bm.Image());

  // Pixel (0,0) lies left of the F, where PaintF gives alpha 128; after this write it must decode
  // as 255.
  ASSERT_TRUE(Raster_WritePNG(path.c_str(), &bm, false));
  back.reset(Raster_LoadPNG(path.c_str()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Raster_GETA(Raster_GetPixel(back.get(), 0, 0)), 255);
  std::remove(path.c_str());

  Raster_MemBitmap empty;
  // An empty bitmap and a missing directory must both fail; path was removed just before, so
  // neither failed write may create it.
  EXPECT_FALSE(Raster_WritePNG(path.c_str(), &empty));
  EXPECT_FALSE(Raster_WritePNG((TempPath("no-such-dir") + "/x.png").c_str(), &bm));
  EXPECT_FALSE(std::filesystem::exists(path));
}
