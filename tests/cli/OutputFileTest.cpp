// Choosing OUT's format, quantising to integer encodings, and the
// temporary-then-rename output file.
#include "AudioFile.h"
#include "CliTestSupport.h"
#include "OutputFormat.h"
#include "SafeOutputFile.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

TEST(OutputFormat, ExtensionGivesTheContainerAndTheInputTheEncoding) {
  struct Case {
    const char* out;
    Encoding encoding;
    int inputFormat;
    int expected; // 0: usage error
    bool note;    // the input's encoding could not be kept
  } cases[] = {
      {"a.wav", Encoding::FromInput, SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
       SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
      {"a.WAV", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
       SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false},
      {"dir.x/a.aiff", Encoding::F32, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
      {"a.flac", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true},
      {"a.flac", Encoding::S16, SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
       false},
      {"a.flac", Encoding::F32, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, false},
      {"a.ogg", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"a.wav", Encoding::FromInput, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
       SF_FORMAT_WAV | SF_FORMAT_FLOAT, true},
      {"a.mp3", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
       SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
      {"a.ogg", Encoding::S16, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false},
      {"a.mp9", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false},
      {"wav", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false},
      {"x.wav/out", Encoding::FromInput, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false},
  };
  for (const Case& c : cases) {
    OutputFormatChoice choice;
    std::string error;
    const bool ok = ChooseOutputFormat(c.out, c.encoding, c.inputFormat, 2, 44100, choice, error);
    EXPECT_EQ(ok, c.expected != 0) << c.out << " " << error;
    if (ok) {
      EXPECT_EQ(choice.format, c.expected) << c.out;
      EXPECT_EQ(!choice.note.empty(), c.note) << c.out << " " << choice.note;
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(SampleQuantiser, RoundsToTheNearestStepAndClampsToFullScale) {
  const double lsb = 1.0 / 32768.0;
  double samples[] = {0.3 * lsb,    0.7 * lsb, -0.7 * lsb, 2.5 * lsb, 3.5 * lsb,
                      -0.5 * lsb,   -1.0,      1.0,        -1.5,      7.0,
                      std::nan(""), 0.25,      1e300,      -HUGE_VAL, 32767.4 * lsb};
  const double expected[] = {0.0,  lsb,       -lsb, 2.0 * lsb, 4.0 * lsb, 0.0,  -1.0,     1.0 - lsb,
                             -1.0, 1.0 - lsb, 0.0,  0.25,      1.0 - lsb, -1.0, 1.0 - lsb};
  EXPECT_EQ(SampleQuantiser(16).Apply(samples, std::size(samples)), 5u);
  for (size_t i = 0; i < std::size(samples); ++i) {
    EXPECT_EQ(samples[i], expected[i]) << i;
  }
  double untouched[] = {1.5, 1e-9};
  EXPECT_EQ(SampleQuantiser(0).Apply(untouched, 2), 0u);
  EXPECT_EQ(untouched[0], 1.5);
  EXPECT_EQ(SampleQuantiser::GridBits(SF_FORMAT_FLAC | SF_FORMAT_PCM_24), 24);
  EXPECT_EQ(SampleQuantiser::GridBits(SF_FORMAT_WAV | SF_FORMAT_FLOAT), 0);
}

TEST(SafeOutputFile, DestinationChangesOnlyOnCommit) {
  TempDir dir;
  const std::string dest = dir.Path("out.svg");
  WriteBytes(dest, "old");
  {
    SafeOutputFile file;
    std::string error;
    ASSERT_TRUE(file.Create(dest, error)) << error;
    ASSERT_EQ(write(file.Fd(), "new", 3), 3);
    EXPECT_EQ(dir.List().size(), 2u); // the temporary sits beside it
    EXPECT_EQ(ReadBytes(dest), "old");
  } // dropped without Commit
  EXPECT_EQ(dir.List(), std::vector<std::string>{"out.svg"});
  EXPECT_EQ(ReadBytes(dest), "old");

  SafeOutputFile file;
  std::string error;
  ASSERT_TRUE(file.Create(dest, error)) << error;
  ASSERT_EQ(write(file.Fd(), "new", 3), 3);
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(dir.List(), std::vector<std::string>{"out.svg"});
  EXPECT_EQ(ReadBytes(dest), "new");

  SafeOutputFile folder;
  EXPECT_FALSE(folder.Create(dir.Root(), error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}
