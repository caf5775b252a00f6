// `corvel render` run as a program: its output against a standalone Corvel
// driven directly, and what it leaves behind when it fails or is stopped.
#include "CliTestSupport.h"

#include "CorvelIdentity.h"
#include "CorvelParams.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sstream>
#include <thread>

namespace {

constexpr int RATE = 44100;
constexpr size_t FRAMES = 12000;

// Bit-for-bit equality, so -0.0 against 0.0 or NaN payloads would show too.
template <typename T>
void ExpectSameBits(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t c = 0; c < a.size(); ++c) {
    ASSERT_EQ(a[c].size(), b[c].size());
    EXPECT_EQ(std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(T)), 0) << "channel " << c;
  }
}

} // namespace

TEST(RenderCommand, OutputEqualsInProcessRenderMonoAndStereo) {
  TempDir dir;
  const std::vector<RefChange> setting = {
      {0, kLowGainL, 16}, {0, kHighGainR, 4}, {0, kHighpass, 2}};
  for (int channels : {1, 2}) {
    for (int block : {512, 100}) {
      SCOPED_TRACE(testing::Message() << channels << " channel(s), block " << block);
      const Planar in = TestNoise(channels, FRAMES, 0.5, static_cast<unsigned>(channels));
      WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, in);
      const RunResult r =
          RunCorvel({"render", dir.Path("in.wav"), dir.Path("out.wav"), "-b", std::to_string(block),
                     "-s", "Low Gain Left=16", "--set", "high gain right=4", "-s", "7=2"});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      int rate = 0, format = 0;
      const Planar out = ReadAudioDouble(dir.Path("out.wav"), &rate, &format);
      EXPECT_EQ(rate, RATE);
      EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE); // the input's encoding by default
      ExpectSameBits(out, ReferenceRender(in, RATE, block, setting));
    }
  }
}

TEST(RenderCommand, AtAppliesTheChangeBeforeThatFrame) {
  // Bypass switches at once, so the first copied sample shows where the
  // block was split; 700 and 1500 are off the 512 grid.
  TempDir dir;
  const Planar in = TestNoise(2, 4000, 0.4);
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, in);
  const RunResult r = RunCorvel({"render", dir.Path("in.wav"), dir.Path("out.wav"), "--at",
                                 "1500:Bypass=0", "--at", "700:bypass=1", "--at", "0:4=14"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Planar out = ReadAudioDouble(dir.Path("out.wav"));
  ExpectSameBits(out, ReferenceRender(in, RATE, 512, {},
                                      {{0, kOutL, 14}, {700, kBypass, 1}, {1500, kBypass, 0}}));
  EXPECT_NE(out[0][699], in[0][699]);
  EXPECT_EQ(out[0][700], in[0][700]);
  EXPECT_EQ(out[0][1499], in[0][1499]);
  EXPECT_NE(out[0][1500], in[0][1500]);
}

TEST(RenderCommand, SettlesBeforeTheFirstFrameUnlessToldNot) {
  // The same signal on both channels with the same setting on both sides:
  // once settled the two outputs agree from the first frame, while from a
  // cold start the sides glide one smoother step apart.
  TempDir dir;
  const std::vector<double> mono = TestNoise(1, 6000, 0.5, 3)[0];
  const Planar in = {mono, mono};
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, in);
  const RunResult settled = RunCorvel({"render", dir.Path("in.wav"), dir.Path("settled.wav")});
  const RunResult cold =
      RunCorvel({"render", dir.Path("in.wav"), dir.Path("cold.wav"), "--no-settle"});
  ASSERT_EQ(settled.exitCode, 0) << settled.err;
  ASSERT_EQ(cold.exitCode, 0) << cold.err;
  const Planar settledOut = ReadAudioDouble(dir.Path("settled.wav"));
  const Planar coldOut = ReadAudioDouble(dir.Path("cold.wav"));
  ExpectSameBits(settledOut, ReferenceRender(in, RATE, 512, {}, {}, Start::Settled));
  ExpectSameBits(coldOut, ReferenceRender(in, RATE, 512, {}, {}, Start::Cold));
  EXPECT_EQ(settledOut[0], settledOut[1]);
  EXPECT_NE(coldOut[0], coldOut[1]);
  // The cold start is a fade-in: its first millisecond is far below the settled level.
  double coldPeak = 0.0, settledPeak = 0.0;
  for (size_t i = 0; i < RATE / 1000; ++i) {
    coldPeak = std::max(coldPeak, std::fabs(coldOut[0][i]));
    settledPeak = std::max(settledPeak, std::fabs(settledOut[0][i]));
  }
  EXPECT_LT(coldPeak, settledPeak / 10.0);
}

TEST(RenderCommand, NonFiniteInputSamplesAreSilenceWithAWarning) {
  TempDir dir;
  Planar in = TestNoise(2, 3000, 0.5, 4);
  in[0][100] = std::nan("");
  in[1][100] = HUGE_VAL;
  in[1][2000] = -HUGE_VAL;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, RATE, in);
  for (const char* encoding : {"f32", "s16"}) {
    SCOPED_TRACE(encoding);
    const RunResult r =
        RunCorvel({"render", dir.Path("in.wav"), dir.Path("out.wav"), "--encoding", encoding});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: " + dir.Path("in.wav") + ": 3 non-finite input samples"),
              std::string::npos)
        << r.err;
    Planar silenced = ReadAudioDouble(dir.Path("in.wav"));
    silenced[0][100] = silenced[1][100] = silenced[1][2000] = 0.0;
    const Planar expected = ReferenceRender(silenced, RATE, 512, {});
    const Planar out = ReadAudioDouble(dir.Path("out.wav"));
    ASSERT_EQ(out.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
      for (size_t i = 0; i < out[c].size(); ++i) {
        const double want =
            encoding == std::string("f32")
                ? static_cast<double>(static_cast<float>(expected[c][i]))
                : std::clamp(std::nearbyint(expected[c][i] * 32768.0), -32768.0, 32767.0) / 32768.0;
        ASSERT_EQ(out[c][i], want) << c << ":" << i;
      }
    }
  }
}

TEST(RenderCommand, FloatAndIntegerFilesGiveWhatAFloatHostGets) {
  // A host with 32-bit float buffers: integer samples arrive as s / 2^(bits-1)
  // in float, the output leaves as a plain cast of the double result.
  TempDir dir;
  struct Case {
    int subtype;
    int bits; // 0: float samples
  } cases[] = {{SF_FORMAT_FLOAT, 0}, {SF_FORMAT_PCM_16, 16}, {SF_FORMAT_PCM_24, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Planar in = TestNoise(2, FRAMES, 0.9, 5);
    std::vector<std::vector<float>> hostIn(2, std::vector<float>(FRAMES));
    const double scale = c.bits ? std::ldexp(1.0, c.bits - 1) : 0.0;
    for (size_t ch = 0; ch < 2; ++ch) {
      for (size_t i = 0; i < FRAMES; ++i) {
        if (c.bits) {
          const double s = std::floor(in[ch][i] * scale);
          in[ch][i] = s / scale;
          hostIn[ch][i] = static_cast<float>(s) / static_cast<float>(scale);
        } else {
          hostIn[ch][i] = static_cast<float>(in[ch][i]);
          in[ch][i] = hostIn[ch][i];
        }
      }
    }
    WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | c.subtype, RATE, in);
    // Cold, as a host's first render.
    const RunResult r = RunCorvel({"render", dir.Path("in.wav"), dir.Path("out.wav"), "--encoding",
                                   "f32", "-s", "High Gain Left=18", "--no-settle"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectSameBits(ReadAudioFloat(dir.Path("out.wav")),
                   ReferenceRenderFloat(hostIn, RATE, 512, {{0, kHighGainL, 18}}, Start::Cold));
  }
}

TEST(RenderCommand, FloatOutputCarriesNoSubnormalsLikeAFloatHost) {
  // Doubles below the smallest normal float (here passed through by bypass)
  // reach a float host as zeros, so a float file gets zeros too.
  TempDir dir;
  const Planar in = {{1e-39, -3e-42, 0.25, 2e-38}, {5e-45, 1e-30, -1e-39, 0.0}};
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, in);
  const RunResult r = RunCorvel(
      {"render", dir.Path("in.wav"), dir.Path("out.wav"), "--encoding", "f32", "-s", "Bypass=1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::vector<float>> out = ReadAudioFloat(dir.Path("out.wav"));
  const std::vector<std::vector<float>> expected = {{0.0f, -0.0f, 0.25f, 2e-38f},
                                                    {0.0f, 1e-30f, -0.0f, 0.0f}};
  ExpectSameBits(out, expected);
}

TEST(RenderCommand, IntegerOutputRoundsToNearestAndClips) {
  TempDir dir;
  // Bypassed, a 16-bit file comes back unchanged, full-scale negative included.
  Planar in = TestNoise(2, 20000, 1.0, 9);
  for (auto& ch : in) {
    for (double& s : ch) {
      s = std::floor(s * 32768.0) / 32768.0;
    }
  }
  in[0][10] = -1.0;
  in[1][10] = 32767.0 / 32768.0;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, in);
  RunResult r = RunCorvel({"render", dir.Path("in.wav"), dir.Path("same.wav"), "-s", "Bypass=1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectSameBits(ReadAudioDouble(dir.Path("same.wav")), in);

  // Every boost on a full-scale input: each sample is the nearest 16-bit
  // step of the double result, clipped to full scale, not wrapped.
  const std::vector<std::string> boost = {"Left Out",       "Right Out",      "Low Gain Left",
                                          "Low Gain Right", "High Gain Left", "High Gain Right"};
  std::vector<std::string> args = {"render", dir.Path("in.wav"), dir.Path("loud.flac")};
  std::vector<RefChange> setting;
  for (const std::string& name : boost) {
    args.insert(args.end(), {"-s", name + "=20"});
  }
  for (int p : {kOutL, kOutR, kLowGainL, kLowGainR, kHighGainL, kHighGainR}) {
    setting.push_back({0, p, 20});
  }
  const Planar expected = ReferenceRender(in, RATE, 512, setting);
  ASSERT_GT(*std::max_element(expected[0].begin(), expected[0].end()), 1.0);
  r = RunCorvel(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("clipped"), std::string::npos) << r.err;
  const Planar out = ReadAudioDouble(dir.Path("loud.flac"));
  ASSERT_EQ(out.size(), 2u);
  for (size_t c = 0; c < 2; ++c) {
    for (size_t i = 0; i < out[c].size(); ++i) {
      const double nearest =
          std::clamp(std::nearbyint(expected[c][i] * 32768.0), -32768.0, 32767.0);
      ASSERT_EQ(out[c][i] * 32768.0, nearest) << c << ":" << i;
    }
  }

  // A u-law or A-law file ends at full scale too: a louder sample is the
  // loudest code of its sign, never another code.
  for (const int codec : {SF_FORMAT_ULAW, SF_FORMAT_ALAW}) {
    SCOPED_TRACE(codec);
    WriteAudio(dir.Path("law.wav"), SF_FORMAT_WAV | codec, RATE, in);
    Planar want = ReferenceRender(ReadAudioDouble(dir.Path("law.wav")), RATE, 512, setting);
    for (auto& ch : want) {
      for (double& s : ch) {
        s = std::clamp(s, -1.0, 1.0);
      }
    }
    WriteAudio(dir.Path("want.wav"), SF_FORMAT_WAV | codec, RATE, want);
    args[1] = dir.Path("law.wav");
    args[2] = dir.Path("law-out.wav");
    r = RunCorvel(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("clipped"), std::string::npos) << r.err;
    ExpectSameBits(ReadAudioDouble(dir.Path("law-out.wav")), ReadAudioDouble(dir.Path("want.wav")));
  }
}

TEST(RenderCommand, DemoSignalWhenThereIsNoInput) {
  TempDir dir;
  const RunResult r = RunCorvel({"render", dir.Path("demo.wav"), "-q"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  int rate = 0, format = 0;
  const Planar out = ReadAudioDouble(dir.Path("demo.wav"), &rate, &format);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].size(), 6u * 48000u);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"demo.wav"});
}

// "-" is standard input through a pipe, as other audio tools read it, even
// with a file of that name in the folder.
TEST(RenderCommand, DashReadsStandardInput) {
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, TestNoise(2, FRAMES, 0.5));
  WriteBytes(dir.Path("-"), "not the input");
  ASSERT_EQ(RunCorvel({"render", "in.wav", "named.wav", "-q"}, RunOptions().InFolder(dir.Root()))
                .exitCode,
            0);
  const RunResult r =
      RunProgram("/bin/sh", {"-c", "cat in.wav | '" CORVEL_BINARY "' render - piped.wav -q"},
                 RunOptions().InFolder(dir.Root()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir.Path("piped.wav")), ReadBytes(dir.Path("named.wav")));
}

TEST(RenderCommand, FailuresExitWithStatusAndMessageAndWriteNothing) {
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, TestNoise(2, 500, 0.5));
  WriteAudio(dir.Path("six.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, TestNoise(6, 500, 0.5));
  WriteAudio(dir.Path("in96k.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 96000,
             TestNoise(2, 500, 0.5));
  WriteBytes(dir.Path("junk.wav"), "not audio at all");
  WriteBytes(dir.Path("old.wav"), "previous output");
  // Rates the circuit model does not run at: below 8 kHz it runs away.
  WriteAudio(dir.Path("slow.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, TestNoise(2, 500, 0.5));
  WriteAudio(dir.Path("fast.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 384000,
             TestNoise(1, 500, 0.5));
  ASSERT_EQ(symlink("in.wav", dir.Path("link.wav").c_str()), 0);
  const std::string in = dir.Path("in.wav"), old = dir.Path("old.wav");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message; // part of the one-line message
  } cases[] = {
      {{"render"}, 2, "missing OUT"},
      {{"render", in, old, "--bogus"}, 2, "--bogus"},
      {{"render", in, old, "-s", "Treble=3"}, 2, "'Treble': no such parameter"},
      {{"render", in, old, "-s", "13=3"}, 2, "'13': no such parameter"},
      {{"render", in, old, "-s", "Bypass=on"}, 2, "'on' is not a number"},
      {{"render", in, old, "-s", "Bypass"}, 2, "expected PARAM=VALUE"},
      {{"render", in, old, "--at", "x:Bypass=1"}, 2, "frame 'x'"},
      {{"render", in, old, "-b", "0"}, 2, "-b '0'"},
      {{"render", in, old, "-b"}, 2, "-b: missing value"},
      {{"render", in, old, "--encoding", "s8"}, 2, "--encoding 's8'"},
      {{"render", in, dir.Path("out.mp9")}, 2, "out.mp9: unknown file type"},
      // OUT forgotten: the one name is a file the demo signal must not replace.
      {{"render", old}, 2, "old.wav: already exists; with one file name"},
      {{"render", dir.Path("link.wav"), "-q"}, 2, "link.wav: already exists"},
      {{"render", in, dir.Path("out.flac"), "--encoding", "f64"}, 2, "cannot hold f64"},
      {{"render", in, in}, 2, "is the input file"},
      {{"render", dir.Path("link.wav"), in}, 2, "is the input file"},
      {{"render", dir.Path("missing.wav"), old}, 1, "missing.wav: cannot read"},
      {{"render", dir.Path("junk.wav"), old}, 1, "junk.wav: cannot read"},
      {{"render", dir.Path("six.wav"), old}, 1, "six.wav: 6 channels"},
      {{"render", dir.Path("slow.wav"), old},
       1,
       "slow.wav: 1000 Hz is not a sample rate Corvel runs at (8000 Hz to 192000 Hz)"},
      {{"render", dir.Path("fast.wav"), old}, 1, "384000 Hz is not a sample rate Corvel runs at"},
      {{"response", "--rate", "384000"}, 2, "expected a rate from 8000 to 192000 Hz"},
      {{"render", in, dir.Path("no/such/folder/out.wav")}, 1, "out.wav: cannot create"},
      {{"render", dir.Path("in96k.wav"), dir.Path("out.mp3")},
       1,
       "out.mp3: sample rate not supported by this format: 96000 Hz"},
      {{"frobnicate"}, 2, "'frobnicate': unknown command"},
      {{}, 2, "missing command"},
  };
  const std::vector<std::string> before = dir.List();
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) {
      line += a + " ";
    }
    SCOPED_TRACE(line);
    const RunResult r = RunCorvel(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.starts_with("corvel: ")) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(ReadBytes(old), "previous output");
  }
}

// A NaN or infinite input sample is heard as silence: the file equals the
// render of the same input with zeros there, in a float and an integer
// encoding (where a NaN used to turn the rest of the file into zeros).
TEST(RenderCommand, NonFiniteInputSamplesAreHeardAsSilence) {
  TempDir dir;
  Planar zeros = TestNoise(2, FRAMES, 0.5, 3);
  Planar poisoned = zeros;
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    size_t channel, frame;
    double value;
  } bad[] = {{0, 100, std::nan("")}, {1, 5000, inf}, {0, 9000, -inf}};
  for (const auto& b : bad) {
    zeros[b.channel][b.frame] = 0.0;
    poisoned[b.channel][b.frame] = b.value;
  }
  WriteAudio(dir.Path("zeros.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, zeros);
  WriteAudio(dir.Path("poisoned.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, poisoned);
  for (const char* encoding : {"f64", "s16"}) {
    SCOPED_TRACE(encoding);
    for (const char* name : {"zeros", "poisoned"}) {
      const RunResult r = RunCorvel({"render", dir.Path(std::string(name) + ".wav"),
                                     dir.Path(std::string(name) + "-out.wav"), "--encoding",
                                     encoding, "-s", "Mid/Side=0", "-q"});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const Planar out = ReadAudioDouble(dir.Path("poisoned-out.wav"));
    for (const auto& channel : out) {
      ASSERT_TRUE(
          std::all_of(channel.begin(), channel.end(), [](double x) { return std::isfinite(x); }));
    }
    ExpectSameBits(out, ReadAudioDouble(dir.Path("zeros-out.wav")));
  }
}

// An input so large that the filters overflow gives a file without NaN or
// infinity in every encoding, and the sound returns after it.
TEST(RenderCommand, AnOverflowingInputLeavesOnlyFiniteSamples) {
  TempDir dir;
  Planar in = TestNoise(2, FRAMES, 0.5, 5);
  for (size_t i = 2000; i < 2010; ++i) {
    in[0][i] = 1e300;
    in[1][i] = -1.7e308;
  }
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, in);
  for (const char* encoding : {"f64", "f32", "s24"}) {
    SCOPED_TRACE(encoding);
    const RunResult r = RunCorvel(
        {"render", dir.Path("in.wav"), dir.Path("out.wav"), "--encoding", encoding, "-q"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Planar out = ReadAudioDouble(dir.Path("out.wav"));
    for (const auto& channel : out) {
      ASSERT_TRUE(
          std::all_of(channel.begin(), channel.end(), [](double x) { return std::isfinite(x); }));
      EXPECT_GT(std::fabs(channel.back()), 0.0) << "the sound returned";
    }
  }
}

TEST(RenderCommand, StoppedBySignalLeavesNoFileAndKeepsTheOldOutput) {
  TempDir dir;
  TempDir source;
  WriteAudio(source.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE,
             Planar(2, std::vector<double>(20 * RATE, 0.25)));
  // What a user sends (Ctrl-C, Ctrl-\, kill, a closed terminal) and what the
  // system sends (a closed pipe, a timer, a CPU limit).
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    // An input that has not ended: the render is still running when the
    // signal comes.
    const EndlessInput input(source.Path("in.pipe"), source.Path("in.wav"));
    ASSERT_TRUE(input.Ready());
    WriteBytes(dir.Path("out.wav"), "previous output");
    const std::vector<std::string> before = dir.List();
    const int pid =
        StartCorvel({"render", source.Path("in.pipe"), dir.Path("out.wav"), "-b", "64"});
    ASSERT_GT(pid, 0);
    // Wait for the temporary file to appear, then stop the render.
    ASSERT_TRUE(WaitUntil([&] { return dir.List().size() > before.size(); }));
    kill(pid, sig);
    const RunResult r = WaitCorvel(pid);
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(ReadBytes(dir.Path("out.wav")), "previous output");
  }
}

TEST(RenderCommand, FileSizeLimitEndsTheRenderAndKeepsTheOldOutput) {
  // 20 s of 16-bit stereo is 3.5 MB; the limit is met on the way. With the
  // signal at its default the limit ends the process; ignored, the write
  // fails and says why.
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE,
             Planar(2, std::vector<double>(20 * RATE, 0.25)));
  WriteBytes(dir.Path("out.wav"), "previous output");
  const std::vector<std::string> before = dir.List();
  const std::vector<std::string> args = {"render", dir.Path("in.wav"), dir.Path("out.wav")};
  RunResult r = RunCorvel(args, RunOptions().LimitFileSize(1 << 20));
  EXPECT_EQ(r.signal, SIGXFSZ);
  EXPECT_EQ(dir.List(), before);
  EXPECT_EQ(ReadBytes(dir.Path("out.wav")), "previous output");

  r = RunCorvel(args, RunOptions().LimitFileSize(1 << 20).Ignore(SIGXFSZ));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("out.wav: write error: file too large"), std::string::npos) << r.err;
  EXPECT_EQ(dir.List(), before);
  EXPECT_EQ(ReadBytes(dir.Path("out.wav")), "previous output");
}

TEST(CommandLine, HelpAndVersionGoToStdoutWithStatusZero) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"help"},
                                             {"render", "--help"},
                                             {"params", "--help"},
                                             {"response", "-h"},
                                             {"render", "--bogus", "--help"}}) {
    const RunResult r = RunCorvel(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << args[0];
    EXPECT_EQ(r.err, "");
  }
  EXPECT_NE(RunCorvel({"render", "--help"}).out.find("--at FRAME:PARAM=VALUE"), std::string::npos);
  // Output that cannot be written is a failure, whatever the command.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"params"}}) {
    const RunResult r = RunCorvel(args, RunOptions().StdoutTo("/dev/full"));
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_EQ(r.err, "corvel: stdout: write error: disk full\n");
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--version"}, {"render", "--version"}}) {
    const RunResult r = RunCorvel(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "corvel " CORVEL_VERSION "\n");
  }
}

TEST(CommandLine, ParamsListsEveryParameter) {
  const RunResult r = RunCorvel({"params"});
  ASSERT_EQ(r.exitCode, 0);
  for (int i = 0; i < kNumCorvelParams; ++i) {
    EXPECT_NE(r.out.find(CorvelParamDisplayName(i)), std::string::npos) << i;
  }
  // Index 11 is listed under the name tools use, with the model's defaults.
  std::istringstream lines(r.out);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string index, name, range, defaultValue;
    words >> index >> name >> range >> defaultValue;
    if (index == "11") {
      EXPECT_EQ(name + " " + range + " " + defaultValue, "Oversampling 0..1 0");
    } else if (index == "0") {
      std::string gain, left, label;
      std::istringstream(line) >> index >> name >> gain >> left >> range >> defaultValue >> label;
      EXPECT_EQ(range + " " + defaultValue + " " + label, "0..20 10 %");
    }
    rows += !index.empty() && std::isdigit(static_cast<unsigned char>(index[0]));
  }
  EXPECT_EQ(rows, kNumCorvelParams);
  EXPECT_EQ(RunCorvel({"params", "extra"}).exitCode, 2);
}
