// `corvel-auhost render` through the AudioUnit bundle gives, for 16-bit and
// 32-bit float input files, float32 output bit-identical to `corvel render`
// with the same settings and block size, settled (each program settles the
// effect its own way) or cold.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef CORVEL_CLI
#error "CORVEL_CLI must name the corvel program"
#endif

namespace {

namespace fs = std::filesystem;

// The decoded float samples of one file, interleaved frame by frame, with its channel count and
// rate; all empty if the file could not be opened.
struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
};

// A signal with tones, steps and a passage near full scale, so that the
// preamp and every filter have work.
void WriteInput(const fs::path& path, int format, int channels, int rate, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  // ASSERT_ only returns from this void helper, so a failed open stops the write while the calling
  // test carries on and fails later.
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double t = static_cast<double>(i) / rate;
      // Each channel has its own low tone, 110 Hz plus 330 Hz per channel index (110 and 440 Hz
      // for stereo), under a shared 5 kHz tone; their peaks add up to 0.6.
      double x = 0.4 * std::sin(2.0 * M_PI * (110.0 + 330.0 * c) * t) +
                 0.2 * std::sin(2.0 * M_PI * 5000.0 * t);
      if (i > frames / 2) {
        // From the middle on, the 0.6 peak becomes 1.32, so the clamp below cuts it.
        x *= 2.2; // past full scale on the peaks
      }
      // The upper bound 1 - 1/32768 equals 32767/32768, the largest positive 16-bit sample as a
      // fraction of full scale.
      samples[static_cast<size_t>(i) * channels + c] =
          static_cast<float>(std::clamp(x, -1.0, 1.0 - 1.0 / 32768));
    }
  }
  // sf_writef_float counts frames, not samples, so its result is compared with frames.
  ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

Audio Read(const fs::path& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    return audio;
  }
  // Both programs are meant to write 32-bit float, so any other subformat fails here.
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT) << path;
  audio.channels = info.channels;
  audio.rate = info.samplerate;
  audio.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  // The frame count read back is not checked; a short read leaves the rest of the samples at zero,
  // as resize filled them.
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

int RunQuietly(const std::string& command) {
  // The output of both programs is thrown away, and callers compare only the status from
  // std::system with 0.
  return std::system((command + " > /dev/null 2>&1").c_str());
}

// Single quotes keep a path that contains spaces in one shell word.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += "'";
  return quoted;
}

// One comparison: name is both the test's name and its subdirectory; format, channels and rate
// describe the written input; block goes to --block in both programs; and each entry of sets
// becomes its own --set argument.
struct Case {
  const char* name;
  int format;
  int channels;
  int rate;
  int block;
  std::vector<std::string> sets;
  bool cold = false; // both programs without settling
};

class RenderEquality : public ::testing::TestWithParam<Case> {};

TEST_P(RenderEquality, TheAudioUnitPathMatchesTheCommandLineBitForBit) {
  const Case& c = GetParam();
  const fs::path dir = fs::path(AU_TEST_DIR) / c.name;
  fs::create_directories(dir);
  const fs::path input = dir / "in.wav";
  // The input lasts one and a half seconds: 3 * rate / 2 frames, so 66150 at 44100 Hz.
  WriteInput(input, c.format, c.channels, c.rate, 3 * c.rate / 2);
  std::string sets;
  for (const std::string& s : c.sets) {
    // Each setting is quoted because names such as Low Gain Left contain spaces.
    sets += " --set '" + s + "'";
  }
  // The same block option, with --no-settle added for a cold case, goes to both programs.
  const std::string block = " --block " + std::to_string(c.block) + (c.cold ? " --no-settle" : "");
  const fs::path reference = dir / "corvel.wav";
  const fs::path viaUnit = dir / "auhost.wav";
  // Only the reference run is asked for f32 encoding; the unit host's output is checked to be
  // float by Read instead.
  ASSERT_EQ(RunQuietly(std::string(CORVEL_CLI) + " render -q --encoding f32" + block + sets + " " +
                       Quoted(input) + " " + Quoted(reference)),
            0);
  // The unit host takes the bundle, input and output first and the options after them, unlike the
  // reference command.
  ASSERT_EQ(RunQuietly(std::string(AUHOST) + " render " + Quoted(AU_BUNDLE) + " " + Quoted(input) +
                       " " + Quoted(viaUnit) + block + sets),
            0);
  const Audio a = Read(reference);
  const Audio b = Read(viaUnit);
  ASSERT_EQ(a.channels, c.channels);
  EXPECT_EQ(b.channels, a.channels);
  EXPECT_EQ(b.rate, a.rate);
  ASSERT_EQ(b.samples.size(), a.samples.size());
  // firstDifference starts at the size, which means no difference, and the loop stops at the first
  // mismatch.
  size_t firstDifference = a.samples.size();
  for (size_t i = 0; i < a.samples.size() && firstDifference == a.samples.size(); ++i) {
    // Comparing bytes rather than values makes -0.0 and 0.0 differ and lets identical NaN bit
    // patterns match, so equality is bit for bit.
    if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(float)) != 0) {
      firstDifference = i;
    }
  }
  EXPECT_EQ(firstDifference, a.samples.size()) << "first differing sample";
}

// Both programs refuse a file at a rate the effect does not run at, say so,
// and write nothing.
TEST(RenderRates, BothProgramsRefuseARateOutsideTheEffectsRange) {
  const fs::path dir = fs::path(AU_TEST_DIR) / "rates";
  fs::create_directories(dir);
  // One rate lies below and one above the rates the effect accepts.
  for (int rate : {1000, 384000}) {
    SCOPED_TRACE(rate);
    const fs::path input = dir / ("in" + std::to_string(rate) + ".wav");
    const fs::path output = dir / "out.wav";
    WriteInput(input, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, 2000);
    // The output is removed first so that its absence afterwards shows that the refusing program
    // wrote nothing.
    fs::remove(output);
    for (const std::string& program : {std::string(CORVEL_CLI) + " render -q",
                                       std::string(AUHOST) + " render " + Quoted(AU_BUNDLE)}) {
      SCOPED_TRACE(program);
      // 2>&1 sends the error message from standard error into the pipe, where it can be searched.
      const std::string command = program + " " + Quoted(input) + " " + Quoted(output) + " 2>&1";
      FILE* pipe = popen(command.c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string message;
      char chunk[256];
      while (std::fgets(chunk, sizeof chunk, pipe)) {
        message += chunk;
      }
      const int status = pclose(pipe);
      // A refusal must be a normal exit with status 1, not a crash or some other code.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << message;
      // The message must name the rejected rate, for example "1000 Hz".
      EXPECT_NE(message.find(std::to_string(rate) + " Hz"), std::string::npos) << message;
      EXPECT_FALSE(fs::exists(output));
    }
  }
}

// The cases cover both input formats, mono and stereo, rates from 44.1 to 96 kHz, blocks from 64
// to 1024, cold and settled runs, and settings given by name in mixed case or by number.
INSTANTIATE_TEST_SUITE_P(Inputs, RenderEquality,
                         ::testing::Values(Case{"pcm16_stereo_block137",
                                                SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                2,
                                                44100,
                                                137,
                                                {"Low Gain Left=16", "high gain right=3", "12=0",
                                                 "Highpass=3", "lowpass=5", "Left Out=14"}},
                                           Case{"float_mono_block512_cold",
                                                SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                1,
                                                48000,
                                                512,
                                                {"Right Out=4", "7=2", "Low Freq=6", "High Freq=2"},
                                                true},
                                           Case{"float_stereo_oversampled_block64",
                                                SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                2,
                                                96000,
                                                64,
                                                {"Oversampling=1", "0=20", "1=0"}},
                                           Case{"pcm16_stereo_defaults_block1024",
                                                SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                2,
                                                48000,
                                                1024,
                                                {}}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // The case name becomes the test's name suffix, so it may hold only
                           // letters, digits and underscores.
                           return std::string(param.param.name);
                         });

} // namespace
