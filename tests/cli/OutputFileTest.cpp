// Choosing OUT's format, quantising to integer encodings, and the
// temporary-then-rename output file.
#include "AudioFile.h"
#include "CliTestSupport.h"
#include "OutputFormat.h"
#include "SafeOutputFile.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OutputFormat, ExtensionGivesTheContainerAndTheInputTheEncoding) {
  // The cases show that the extension picks the container regardless of case ("a.WAV") and that
  // only the last path component counts ("dir.x/a.aiff"). FromInput keeps the input's encoding
  // when the container takes it; otherwise it falls back with a note, so float into FLAC becomes
  // PCM 24 and MP3 into WAV becomes float. Names without an extension, with an unknown one, or
  // whose last component has none are refused.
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
    // Every case uses two channels at 44100 Hz.
    const bool ok = ChooseOutputFormat(c.out, c.encoding, c.inputFormat, 2, 44100, choice, error);
    EXPECT_EQ(ok, c.expected != 0) << c.out << " " << error;
    if (ok) {
      EXPECT_EQ(choice.format, c.expected) << c.out;
      // A note is present exactly when the input's encoding could not be kept.
      EXPECT_EQ(!choice.note.empty(), c.note) << c.out << " " << choice.note;
    } else {
      // A refusal must always come with a message.
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(SampleQuantiser, RoundsToTheNearestStepAndClampsToFullScale) {
  // One step of a 16-bit grid.
  const double lsb = 1.0 / 32768.0;
  double samples[] = {0.3 * lsb,    0.7 * lsb, -0.7 * lsb, 2.5 * lsb, 3.5 * lsb,
                      -0.5 * lsb,   -1.0,      1.0,        -1.5,      7.0,
                      std::nan(""), 0.25,      1e300,      -HUGE_VAL, 32767.4 * lsb};
  // 0.3 and 0.7 steps round to 0 and 1; 2.5 and 3.5 go to 2 and 4, so ties go to the even step;
  // -0.5 goes to 0. Full scale 1.0 becomes 1-lsb because 32767 is the top step; NaN becomes 0.
  const double expected[] = {0.0,  lsb,       -lsb, 2.0 * lsb, 4.0 * lsb, 0.0,  -1.0,     1.0 - lsb,
                             -1.0, 1.0 - lsb, 0.0,  0.25,      1.0 - lsb, -1.0, 1.0 - lsb};
  // The 5 matches the samples pushed to full scale: 1.0, -1.5, 7.0, 1e300 and -HUGE_VAL. -1.0 is
  // in range, and NaN becoming 0 is not counted.
  EXPECT_EQ(SampleQuantiser(16).Apply(samples, std::size(samples)), 5u);
  for (size_t i = 0; i < std::size(samples); ++i) {
    EXPECT_EQ(samples[i], expected[i]) << i;
  }
  double untouched[] = {1.5, 1e-9};
  // With zero bits there is no grid: samples stay as they are, even beyond full scale, and nothing
  // is counted.
  EXPECT_EQ(SampleQuantiser(0).Apply(untouched, 2), 0u);
  EXPECT_EQ(untouched[0], 1.5);
  // The grid depth comes from the PCM subformat; a float subformat gives 0, so float output is not
  // quantised.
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
  // Destroying the object without Commit removes the temporary and leaves the destination as it
  // was.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"out.svg"});
  EXPECT_EQ(ReadBytes(dest), "old");

  SafeOutputFile file;
  std::string error;
  ASSERT_TRUE(file.Create(dest, error)) << error;
  ASSERT_EQ(write(file.Fd(), "new", 3), 3);
  ASSERT_TRUE(file.Commit(error)) << error;
  // Commit replaces the destination with the temporary, leaving a single name in the folder.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"out.svg"});
  EXPECT_EQ(ReadBytes(dest), "new");

  SafeOutputFile folder;
  EXPECT_FALSE(folder.Create(dir.Root(), error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  // A pipe would be replaced by a plain file rather than written to.
  ASSERT_EQ(mkfifo(dir.Path("pipe.wav").c_str(), 0600), 0);
  // A FIFO at the destination must be refused, because committing would swap it for a regular
  // file.
  SafeOutputFile pipe;
  EXPECT_FALSE(pipe.Create(dir.Path("pipe.wav"), error));
  EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
}

TEST(SafeOutputFile, ReplacedFileKeepsItsMode) {
  TempDir dir;
  // A known umask makes the new-file mode predictable; the old mask is restored at the end.
  const mode_t mask = umask(022);
  // Read-only and executable modes must carry over to the replacement too.
  for (mode_t mode : {0600, 0640, 0444, 0755}) {
    SCOPED_TRACE(mode);
    const std::string dest = dir.Path("out.wav");
    WriteBytes(dest, "old");
    ASSERT_EQ(chmod(dest.c_str(), mode), 0);
    SafeOutputFile file;
    std::string error;
    ASSERT_TRUE(file.Create(dest, error)) << error;
    ASSERT_TRUE(file.Commit(error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(dest.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  // A new file gets what the umask leaves.
  SafeOutputFile file;
  std::string error;
  ASSERT_TRUE(file.Create(dir.Path("new.wav"), error)) << error;
  ASSERT_TRUE(file.Commit(error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(dir.Path("new.wav").c_str(), &st), 0);
  // 0666 with the 022 mask removed gives 0644.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  umask(mask);
}

TEST(SafeOutputFile, NamesUpToTheLimitOfTheFileSystemWork) {
  TempDir dir;
  // The limit of the file system holding the folder; these cases need at least 255.
  const long nameMax = pathconf(dir.Root().c_str(), _PC_NAME_MAX);
  ASSERT_GE(nameMax, 255);
  // The temporary name adds a leading dot and a 14-character suffix, 15 bytes in all, so each of
  // these names must be shortened to keep the temporary within 255 bytes.
  for (size_t length : {240, 245, 250, 255}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'a') + ".wav";
    SafeOutputFile file;
    std::string error;
    ASSERT_TRUE(file.Create(dir.Path(name), error)) << error;
    EXPECT_LE(file.TemporaryPath().size() - dir.Root().size() - 1, 255u);
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(dir.List(), std::vector<std::string>{name});
    unlink(dir.Path(name).c_str());
  }
  SafeOutputFile tooLong;
  std::string error;
  // A name over the limit is refused before anything is created, which the empty folder confirms.
  EXPECT_FALSE(tooLong.Create(dir.Path(std::string(static_cast<size_t>(nameMax) + 1, 'a')), error));
  EXPECT_NE(error.find("file name too long"), std::string::npos) << error;
  EXPECT_TRUE(dir.List().empty());
  // A shortened name is cut between characters, not inside one.
  const std::string accented = ".\xC3\xA9" + std::string(240, 'x');
  // 120 bytes, two two-byte characters and 140 more bytes: 264 bytes in all.
  const std::string twoByte = std::string(120, 'a') + "\xC3\xA9\xC3\xA9" + std::string(140, 'b');
  for (const std::string& name : {accented, twoByte}) {
    const std::string temp = TemporaryNameFor(name, 255);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(temp.ends_with(".corvel-XXXXXX"));
    // Strips the dot and the suffix. What is left must be a prefix of the name, and the next byte
    // must not be a UTF-8 continuation byte (10xxxxxx), so no character is split.
    const std::string kept = temp.substr(1, temp.size() - 15);
    EXPECT_EQ(kept, name.substr(0, kept.size()));
    EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << kept.size();
  }
  // A short name is kept whole between the dot and the suffix.
  EXPECT_EQ(TemporaryNameFor("a.wav", 255), ".a.wav.corvel-XXXXXX");
  // A limit of 10 leaves no room even for the dot and the suffix, so the result is empty.
  EXPECT_EQ(TemporaryNameFor("a.wav", 10), "");
}

TEST(AudioWriter, WriteErrorsSayWhatTheSystemSaid) {
  // Every write to /dev/full fails as on a full disk.
  const int fd = open("/dev/full", O_WRONLY);
  // Writes to /dev/full fail as if the disk were full.
  ASSERT_GE(fd, 0);
  AudioWriter writer;
  std::string error;
  // Open may already fail if the header is written at once; either way ok ends false.
  bool ok = writer.Open(fd, "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, error);
  if (ok) {
    std::vector<double> frames(2 * 65536, 0.25);
    // 65536 stereo frames, 131072 interleaved doubles, enough to reach the device through any
    // buffering.
    ok = writer.Write(frames.data(), 65536, error) && writer.Close(error);
  }
  close(fd);
  EXPECT_FALSE(ok);
  // Whether the header or the first samples meet the full disk is libsndfile's affair.
  EXPECT_TRUE(error.starts_with("out.wav: ")) << error;
  // The message starts with the name given to Open, not the descriptor, and ends with the system's
  // wording for a full disk.
  EXPECT_TRUE(error.ends_with(": disk full")) << error;
}

TEST(OutputFormat, SampleRatesAFormatCannotTakeAreRefusedBeforeWriting) {
  struct Case {
    int format;
    int rate;
    bool ok;
  } cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, true},
      {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000, true},
      {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 96000, false},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 192000, true},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 700000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " at " << c.rate);
    std::string error;
    // MP3 is checked to take 48000 Hz but not 96000, and FLAC 192000 but not 700000. No file is
    // needed; "out.x" appears only in the message.
    EXPECT_EQ(CheckOutputWritable("out.x", c.format, 2, c.rate, error), c.ok);
    if (!c.ok) {
      EXPECT_EQ(error, "out.x: sample rate not supported by this format: " +
                           std::to_string(c.rate) + " Hz");
    }
  }
}
