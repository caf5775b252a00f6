// `corvel-auhost` run as a program: it never loses the user's files, and it
// says what is wrong with a bundle, a setting or an input.
#include "CliTestSupport.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Sample rate of every test input file.
constexpr int RATE = 48000;

// Runs the program at AUHOST with the given arguments and options.
RunResult RunAUHost(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return RunProgram(AUHOST, args, options);
}

} // namespace

// Each pair names the input and the output as the same file: through "./", an absolute path, a
// symbolic link on either side, and a hard link. Each run must exit 2 with a message naming the
// output as it was given, leave the input's bytes unchanged and create no file.
TEST(AUHostRender, RefusesAnOutputThatIsTheInputHoweverItIsNamed) {
  TempDir dir;
  WriteAudio(dir.Path("take.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, TestNoise(2, 2000, 0.5));
  // The link target is relative, so it resolves inside the temporary folder.
  ASSERT_EQ(symlink("take.wav", dir.Path("link.wav").c_str()), 0);
  ASSERT_EQ(link(dir.Path("take.wav").c_str(), dir.Path("hard.wav").c_str()), 0);
  const std::string take = ReadBytes(dir.Path("take.wav"));
  const std::vector<std::string> before = dir.List();
  const std::pair<std::string, std::string> spellings[] = {
      {"./take.wav", "take.wav"}, {"take.wav", dir.Path("take.wav")}, {"take.wav", "link.wav"},
      {"link.wav", "take.wav"},   {"hard.wav", "take.wav"},
  };
  for (const auto& [in, out] : spellings) {
    SCOPED_TRACE(in + " " + out);
    const RunResult r =
        RunAUHost({"render", AU_BUNDLE, in, out}, RunOptions().InFolder(dir.Root()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "corvel-auhost: " + out + ": is the input file; write the output to another file\n");
    EXPECT_EQ(ReadBytes(dir.Path("take.wav")), take);
    EXPECT_EQ(dir.List(), before);
  }
}

TEST(AUHostRender, AnInterruptedRenderLeavesTheOldOutputAndNoOtherFile) {
  TempDir dir;
  TempDir source;
  WriteAudio(source.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE,
             Planar(2, std::vector<double>(20 * RATE, 0.25)));
  // SIGPIPE is tested along with the termination signals. Each must end the process by that
  // signal, leave no extra file and keep the old output intact.
  for (int sig : {SIGTERM, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(strsignal(sig));
    // An input that has not ended: the render is still running when the
    // signal comes.
    const EndlessInput input(source.Path("in.pipe"), source.Path("in.wav"));
    ASSERT_TRUE(input.Ready());
    WriteBytes(dir.Path("out.wav"), "previous output");
    const std::vector<std::string> before = dir.List();
    const int pid = StartProgram(
        AUHOST, {"render", AU_BUNDLE, source.Path("in.pipe"), dir.Path("out.wav"), "-b", "64"});
    ASSERT_GT(pid, 0);
    // Stop it once it has begun to write, wherever it writes.
    ASSERT_TRUE(WaitUntil([&] {
      return dir.List() != before || ReadBytes(dir.Path("out.wav")) != "previous output";
    }));
    kill(pid, sig);
    const RunResult r = WaitProgram(pid);
    // The process must die by the signal itself rather than exit with a status.
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(ReadBytes(dir.Path("out.wav")), "previous output");
  }
}

TEST(AUHostRender, FailedWriteLeavesTheOldOutputAndSaysWhy) {
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE,
             Planar(2, std::vector<double>(10 * RATE, 0.25)));
  WriteBytes(dir.Path("out.wav"), "previous output");
  // The folder listing before the run; no extra file may remain after it.
  const std::vector<std::string> before = dir.List();
  const RunResult r =
      RunAUHost({"render", AU_BUNDLE, dir.Path("in.wav"), dir.Path("out.wav"), "--no-settle"},
                RunOptions().LimitFileSize(1 << 20).Ignore(SIGXFSZ));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("out.wav: write error: file too large"), std::string::npos) << r.err;
  EXPECT_EQ(dir.List(), before);
  EXPECT_EQ(ReadBytes(dir.Path("out.wav")), "previous output");
}

TEST(AUHostRender, WarnsAboutSettingsAndInputsAsCorvelDoes) {
  TempDir dir;
  Planar in = TestNoise(2, 3000, 0.5);
  // One NaN and one negative infinity, one per channel, which gives the count of 2 in the warning.
  in[0][10] = std::nan("");
  in[1][20] = -HUGE_VAL;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, RATE, in);
  // 25 is above the 0..20 range of Low Gain Left, and parameter 7 is given by index with a
  // fractional value.
  RunResult r = RunAUHost({"render", AU_BUNDLE, dir.Path("in.wav"), dir.Path("out.wav"), "-s",
                           "Low Gain Left=25", "--set", "7=2.5", "--no-settle"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: Low Gain Left=25 is outside 0..20; using 20"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("warning: Highpass=2.5 is not a whole step"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("warning: " + dir.Path("in.wav") + ": 2 non-finite input samples"),
            std::string::npos)
      << r.err;
  // The non-finite inputs must not reach the output.
  for (const std::vector<float>& channel : ReadAudioFloat(dir.Path("out.wav"))) {
    for (float s : channel) {
      ASSERT_TRUE(std::isfinite(s));
    }
  }

  // A folder given as the input is a read failure with exit 1, not a usage error.
  r = RunAUHost({"render", AU_BUNDLE, dir.Root(), dir.Path("out2.wav")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "corvel-auhost: " + dir.Root() + ": cannot read: is a folder\n");
}

TEST(AUHostRender, FileNamesAsCommandLineToolsTakeThem) {
  TempDir dir;
  WriteAudio(dir.Path("take.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, TestNoise(2, 2000, 0.5));
  const std::string take = ReadBytes(dir.Path("take.wav"));
  const RunOptions inDir = RunOptions().InFolder(dir.Root());
  // OUT forgotten: the sweep never replaces the file named.
  RunResult r = RunAUHost({"render", AU_BUNDLE, "take.wav"}, inDir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "corvel-auhost: take.wav: already exists; with one file name, render writes "
            "the sweep there (give IN and OUT to render a file, or remove take.wav first)\n");
  EXPECT_EQ(ReadBytes(dir.Path("take.wav")), take);

  ASSERT_EQ(
      RunAUHost({"render", AU_BUNDLE, "take.wav", "named.wav", "--no-settle"}, inDir).exitCode, 0);
  // "-" is standard input; after "--" a name starting with '-' is a file.
  // (Samples are compared, not bytes: a float file's header holds the time
  // it was written.)
  r = RunProgram(
      "/bin/sh",
      {"-c", "cat take.wav | '" AUHOST "' render '" AU_BUNDLE "' - piped.wav --no-settle"}, inDir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAudioFloat(dir.Path("piped.wav")), ReadAudioFloat(dir.Path("named.wav")));
  WriteBytes(dir.Path("-dash.wav"), take);
  // The options come before "--" here, and both names after it start with '-'.
  r = RunAUHost({"render", AU_BUNDLE, "--no-settle", "--", "-dash.wav", "-out.wav"}, inDir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAudioFloat(dir.Path("-out.wav")), ReadAudioFloat(dir.Path("named.wav")));
  // Long options take their value after '=' too.
  ASSERT_EQ(RunAUHost({"render", AU_BUNDLE, "take.wav", "split.wav", "--no-settle", "--block", "64",
                       "--set", "Left Out=3"},
                      inDir)
                .exitCode,
            0);
  r = RunAUHost({"render", AU_BUNDLE, "take.wav", "joined.wav", "--no-settle", "--block=64",
                 "--set=Left Out=3"},
                inDir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAudioFloat(dir.Path("joined.wav")), ReadAudioFloat(dir.Path("split.wav")));
  // The setting must change the output; otherwise the equality above would hold even if both forms
  // ignored it.
  EXPECT_NE(ReadAudioFloat(dir.Path("joined.wav")), ReadAudioFloat(dir.Path("named.wav")));
}

// Each usage error must exit 2 with the program's prefix and the given message, and no case may
// write a file into the folder.
TEST(AUHostCommand, UsageErrorsExitWithStatusTwoAndSayWhat) {
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, RATE, TestNoise(2, 500, 0.5));
  const std::string in = dir.Path("in.wav"), out = dir.Path("out.wav");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"validate", ""}, "validate takes one BUNDLE"},
      {{"show", ""}, "show takes one BUNDLE"},
      {{"render", "", in, out}, "BUNDLE, IN and OUT must be names"},
      {{"render", AU_BUNDLE, "", out}, "BUNDLE, IN and OUT must be names"},
      {{"render", AU_BUNDLE, in, out, "--bogus"}, "unknown option --bogus"},
      {{"render", AU_BUNDLE, in, out, "--no-settle=1"}, "--no-settle takes no value"},
      {{"render", AU_BUNDLE, in, out, "--block="}, "the block size must be a whole number"},
      {{"render", AU_BUNDLE, in, out, "-s", "Bypass=+-1"}, "is not a number"},
      {{"render", AU_BUNDLE, "--", in, out, "--no-settle"}, "render takes BUNDLE"},
  };
  const std::vector<std::string> before = dir.List();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = RunAUHost(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.starts_with("corvel-auhost: ")) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(dir.List(), before);
  }
}

TEST(AUHostBundle, SaysWhatMakesAFolderNoBundle) {
  TempDir dir;
  const std::filesystem::path root = dir.Root();
  std::filesystem::create_directories(root / "empty.component");
  std::filesystem::create_directories(root / "malformed.component/Contents");
  WriteBytes(dir.Path("malformed.component/Contents/Info.plist"), "<plist><dict><key>a</key>");
  std::filesystem::create_directories(root / "array.component/Contents");
  WriteBytes(dir.Path("array.component/Contents/Info.plist"), "<plist><array/></plist>");
  WriteBytes(dir.Path("file.component"), "");
  // An empty folder, malformed XML, a plist whose top level is an array, and a plain file each get
  // an exact message and exit 1; a missing path gets the system's error text.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.component", ": No such file or directory"},
      {"file.component", ": not a bundle (a bundle is a folder holding Contents/Info.plist)"},
      {"empty.component", ": not a bundle: it has no Contents/Info.plist"},
      {"malformed.component", "/Contents/Info.plist: malformed: not a well-formed XML property "
                              "list"},
      {"array.component", "/Contents/Info.plist: malformed: its top level is not a dictionary"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    const RunResult r = RunAUHost({"validate", dir.Path(name)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "corvel-auhost: " + dir.Path(name) + message + "\n");
  }

  // An Info.plist saved with a UTF-8 byte-order mark is a good one.
  const std::filesystem::path bom = root / "bom.component";
  // A copy of the real bundle gets the mark prepended; with one file name, render writes the sweep
  // there, and that must succeed.
  std::filesystem::copy(AU_BUNDLE, bom, std::filesystem::copy_options::recursive);
  const std::string plist = (bom / "Contents/Info.plist").string();
  WriteBytes(plist, "\xEF\xBB\xBF" + ReadBytes(plist));
  const RunResult r =
      RunAUHost({"render", bom.string(), dir.Path("sweep.wav"), "--no-settle", "-b", "4096"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(AUHostCommand, OutputThatCannotBeWrittenIsAFailure) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"validate", AU_BUNDLE}}) {
    SCOPED_TRACE(args[0]);
    // /dev/full fails every write for lack of space, so stdout cannot be written. Both the help
    // text and validate's report must turn this into exit 1 and a message on stderr.
    const RunResult r = RunAUHost(args, RunOptions().StdoutTo("/dev/full"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "corvel-auhost: stdout: write error: disk full\n");
  }
}

TEST(AUHostRender, StartsFromAPresetFileAsCorvelDoes) {
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, RATE, TestNoise(2, 3000, 0.4));
  ASSERT_EQ(
      RunCorvel({"preset", "save", dir.Path("p.fxb"), "-s", "Low Freq=5", "-s", "Right Out=3"})
          .exitCode,
      0);
  RunResult r = RunAUHost({"render", AU_BUNDLE, dir.Path("in.wav"), dir.Path("a.wav"), "--preset",
                           dir.Path("p.fxb"), "-s", "Mid/Side=0", "--no-settle"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunAUHost({"render", AU_BUNDLE, dir.Path("in.wav"), dir.Path("b.wav"), "-s", "Low Freq=5",
                 "-s", "Right Out=3", "-s", "Mid/Side=0", "--no-settle"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadAudioFloat(dir.Path("a.wav")), ReadAudioFloat(dir.Path("b.wav")));

  // Four bytes only, too short for a program file, so the render must fail with exit 1.
  WriteBytes(dir.Path("bad.fxp"), "CcnK");
  r = RunAUHost({"render", AU_BUNDLE, dir.Path("c.wav"), "--preset", dir.Path("bad.fxp")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("truncated program file"), std::string::npos) << r.err;
}
