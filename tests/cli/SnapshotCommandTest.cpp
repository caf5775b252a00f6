// corvel snapshot as a user runs it: the picture it writes, and what it
// refuses.
#include "CliTestSupport.h"
#include "CorvelEditor.h"
#include "CorvelParams.h"
#include "PlaceholderArt.h"
#include "Raster_PNG.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Reads the file as raw bytes, so the refusal test can check that an existing file still holds
// exactly what it held before the run.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Pixels whose colour (alpha aside) differs within the rectangle.
int ColourDifferences(Raster_IBitmap* a, Raster_IBitmap* b, const IRECT& r) {
  // Adds one for each pixel in the half-open rectangle, columns L up to R and rows T up to B,
  // whose low 24 bits differ; the top byte of each pixel value is masked off and never counts.
  int n = 0;
  for (int y = r.T; y < r.B; ++y) {
    for (int x = r.L; x < r.R; ++x) {
      const Raster_PixelValue pa = Raster_Row(a, a->getBits(), y)[x];
      const Raster_PixelValue pb = Raster_Row(b, b->getBits(), y)[x];
      n += (pa & 0xFFFFFFu) != (pb & 0xFFFFFFu);
    }
  }
  return n;
}

// Runs the command as a user would, then redraws the editor in-process with the same setting and
// rate; the written PNG must match that picture pixel for pixel.
TEST(SnapshotCommand, WritesTheEditorWithTheSettingsGiven) {
  TempDir dir;
  ASSERT_TRUE(WritePlaceholderArt(dir.Root()));
  const std::string out = dir.Path("editor.png");
  const RunResult r =
      RunCorvel({"snapshot", out, "--images", dir.Root(), "--set", "High Freq=7", "--rate=48000"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::unique_ptr<Raster_IBitmap> written(Raster_LoadPNG(out.c_str()));
  ASSERT_TRUE(written);
  ASSERT_EQ(written->getWidth(), CORVEL_EDITOR_WIDTH);
  ASSERT_EQ(written->getHeight(), CORVEL_EDITOR_HEIGHT);

  const IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  // The defaults picture uses no settings and 44100 Hz, so the later comparison also shows that
  // the rate alone changes nothing outside the knob.
  const EditorPicture asked = DrawEditorPicture({{kHighFreq, 7.0}}, 48000.0, dir.Root());
  const EditorPicture defaults = DrawEditorPicture({}, 44100.0, dir.Root());
  ASSERT_TRUE(asked.missingImages.empty());
  EXPECT_EQ(ColourDifferences(written.get(), asked.pixels.get(), whole), 0);
  // The setting shows on the high-frequency knob, and only there.
  const CorvelEditorImage& hf = CORVEL_EDITOR_LAYOUT[6];
  // Layout entry 6 is taken as the high-frequency knob, covering a square of PLACEHOLDER_KNOB_SIZE
  // from its top-left corner.
  const IRECT knob(hf.x, hf.y, hf.x + PLACEHOLDER_KNOB_SIZE, hf.y + PLACEHOLDER_KNOB_SIZE);
  EXPECT_GT(ColourDifferences(written.get(), defaults.pixels.get(), knob), 0);
  // Equal counts over the whole picture and over the knob mean that every differing pixel lies
  // inside the knob.
  EXPECT_EQ(ColourDifferences(written.get(), defaults.pixels.get(), whole),
            ColourDifferences(written.get(), defaults.pixels.get(), knob));
}

TEST(SnapshotCommand, ImagesThatAreNotThereFailAndLeaveTheOutputAlone) {
  TempDir dir;
  const std::string out = dir.Path("editor.png");
  { std::ofstream(out) << "keep me"; }
  // The images directory does not exist, so the error must name the missing BG.png and the option
  // that chose the directory.
  const RunResult r = RunCorvel({"snapshot", out, "--images", dir.Path("nothing-here")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("BG.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--images"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(out), "keep me");
  // Only the original file remains, so the failed run left no partial or temporary output behind.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"editor.png"});

  // This call, with a .bmp path and no --images, exits with 2, unlike the missing-image failure;
  // it still writes nothing.
  const RunResult usage = RunCorvel({"snapshot", dir.Path("editor.bmp")});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"editor.png"});
}

} // namespace
