// `corvel preset` and `render --preset`, run as a user runs them, and the
// preset files read as parameter assignments.
#include "CliTestSupport.h"
#include "Corvel.h"
#include "PresetAssignments.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

namespace {

// Sample rate of the noise file written as render input in the last test.
constexpr int RATE = 44100;

} // namespace

// Save takes long --set and short -s assignments together, and show prints each set parameter as a
// row that starts with its index and name.
TEST(PresetCommand, SaveThenShowAProgramAndABank) {
  TempDir dir;
  RunResult r = RunCorvel({"preset", "save", dir.Path("warm.fxp"), "--set", "Low Gain Left=16",
                           "-s", "Bypass=1", "--name", "Warm \"bus\""});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The saved program file is checked against an exact byte count.
  EXPECT_EQ(ReadBytes(dir.Path("warm.fxp")).size(), 108u);
  r = RunCorvel({"preset", "show", dir.Path("warm.fxp")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Show prints the name between quotes exactly as it was given, with its inner quotes left
  // unescaped.
  EXPECT_NE(r.out.find(": program \"Warm \"bus\"\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("      0  Low Gain Left       16  16\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     10  Bypass               1  1\n"), std::string::npos) << r.out;

  // The .fxb extension makes save write a bank: it holds one program, which is current, and
  // without --name that program shows as "-".
  r = RunCorvel({"preset", "save", dir.Path("b.fxb"), "-s", "Highpass=3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunCorvel({"preset", "show", dir.Path("b.fxb")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("bank of 1 program, current program 0\nprogram 0 \"-\" (current)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("      7  Highpass             3  3\n"), std::string::npos) << r.out;
}

// A name longer than the file's field is cut there; save says so and names
// the program as show will.
TEST(PresetCommand, SaveReportsTheNameTheFileHolds) {
  TempDir dir;
  const std::string kept = std::string(25, 'a') + "\xC3\xA9"; // 27 bytes, ending in a whole "é"
  // A program file and a bank file are each held to the same 27-byte limit.
  for (const std::string& path : {dir.Path("long.fxp"), dir.Path("long.fxb")}) {
    SCOPED_TRACE(path);
    // The saved name is kept plus a second "é", so the 27-byte cut falls between two whole
    // characters.
    const RunResult saved = RunCorvel({"preset", "save", path, "--name", kept + "\xC3\xA9 more"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // Save's own output names the cut name, the one show reads back from the file.
    EXPECT_NE(saved.out.find("\"" + kept + "\"\n"), std::string::npos) << saved.out;
    EXPECT_EQ(saved.err, "corvel: warning: --name: a program file keeps 27 bytes of a name; "
                         "saved as \"" +
                             kept + "\"\n");
    const RunResult shown = RunCorvel({"preset", "show", path});
    EXPECT_NE(shown.out.find("\"" + kept + "\""), std::string::npos) << shown.out;
  }
  // A name of exactly 27 bytes fits, so save gives no warning.
  const RunResult fits = RunCorvel({"preset", "save", dir.Path("short.fxp"), "--name", kept});
  EXPECT_EQ(fits.err, "");
}

// Files that cannot be read or are refused exit with 1, and mistakes in the command line exit with
// 2. Each message names the reason.
TEST(PresetCommand, RefusalsSayWhyAndKeepFiles) {
  TempDir dir;
  ASSERT_EQ(RunCorvel({"preset", "save", dir.Path("a.fxp")}).exitCode, 0);
  const std::string good = ReadBytes(dir.Path("a.fxp"));
  // The first 100 bytes of a good program file, so the file's size no longer matches.
  WriteBytes(dir.Path("cut.fxp"), good.substr(0, 100));
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"preset", "show", dir.Path("cut.fxp")}, 1, "refused: program file size does not match"},
      {{"preset", "show", dir.Path("none.fxp")}, 1, "cannot open"},
      {{"preset", "save", dir.Path("a.wav")}, 2, "name a program (.fxp) or bank (.fxb) file"},
      {{"preset", "load", dir.Path("a.fxp")}, 2, "expected save or show"},
      {{"preset", "show"}, 2, "expected one file name"},
      {{"render", dir.Path("o.wav"), "--preset", dir.Path("cut.fxp")}, 1, "size does not match"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunCorvel(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The render refused for the cut preset leaves no output file.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("o.wav")));
  // A save that cannot complete leaves the old file.
  const RunResult r = RunCorvel({"preset", "save", dir.Path("a.fxp"), "-s", "0=3"},
                                RunOptions().LimitFileSize(50).Ignore(SIGXFSZ));
  // The 50-byte limit is below what the save must write. With SIGXFSZ ignored, the write itself
  // fails and the process exits with 1 rather than being ended by the signal.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("write error"), std::string::npos) << r.err;
  // The old file keeps its bytes, unchanged.
  EXPECT_EQ(ReadBytes(dir.Path("a.fxp")), good);
}

// What a render starts from matches what the plug-in itself loads, for a
// program and for a bank's current program.
TEST(PresetCommand, AssignmentsMatchThePluginsOwnLoad) {
  TempDir dir;
  auto source = std::make_unique<Corvel>(IPluginInstanceInfo{});
  // One value for each parameter index from 0 to 12. Both files are written from this instance.
  const double setting[] = {3, 17, 0, 20, 1, 19, 7, 5, 2, 6, 1, 1, 0};
  for (int i = 0; i < 13; ++i) {
    source->SetParameterFromHost(i, setting[i]);
  }
  source->ModifyCurrentPreset("x");
  ASSERT_TRUE(source->SaveProgramAsFXP(dir.Path("p.fxp").c_str()));
  ASSERT_TRUE(source->SaveBankAsFXB(dir.Path("b.fxb").c_str()));
  for (const char* name : {"p.fxp", "b.fxb"}) {
    std::vector<ParamAssignment> sets;
    std::string error;
    // ReadPresetAssignments fills sets and returns false with a reason in error. The size check
    // that follows expects one assignment for each of the 13 parameters.
    ASSERT_TRUE(ReadPresetAssignments(dir.Path(name), sets, error)) << error;
    ASSERT_EQ(sets.size(), 13u);
    auto loaded = std::make_unique<Corvel>(IPluginInstanceInfo{});
    // The extension picks the plug-in's own FXP or FXB loader, and that load is the reference.
    ASSERT_TRUE(std::string(name).ends_with("fxp")
                    ? loaded->LoadProgramFromFXP(dir.Path(name).c_str())
                    : loaded->LoadBankFromFXB(dir.Path(name).c_str()));
    for (int i = 0; i < 13; ++i) {
      // Exact equality, both with the plug-in's loaded value and with the value originally set.
      EXPECT_EQ(sets[static_cast<size_t>(i)].value, loaded->GetParam(i)->Value()) << name << i;
      EXPECT_EQ(sets[static_cast<size_t>(i)].value, setting[i]) << name << i;
    }
  }
}

// The preset sets Highpass to 6 and --set then changes it to 1. A render with only the three
// direct sets must give the same samples, which shows the preset is applied first and the sets on
// top.
TEST(PresetCommand, RenderStartsFromThePresetAndSetsApplyOnTop) {
  TempDir dir;
  WriteAudio(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_DOUBLE, RATE, TestNoise(2, 4000, 0.3));
  ASSERT_EQ(RunCorvel({"preset", "save", dir.Path("p.fxp"), "-s", "High Gain Left=18", "-s",
                       "Lowpass=4", "-s", "Highpass=6"})
                .exitCode,
            0);
  RunResult r = RunCorvel({"render", dir.Path("in.wav"), dir.Path("a.wav"), "--preset",
                           dir.Path("p.fxp"), "--set", "Highpass=1", "-q"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunCorvel({"render", dir.Path("in.wav"), dir.Path("b.wav"), "-s", "High Gain Left=18", "-s",
                 "Lowpass=4", "-s", "Highpass=1", "-q"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The decoded samples must be equal exactly, with no tolerance.
  EXPECT_EQ(ReadAudioDouble(dir.Path("a.wav")), ReadAudioDouble(dir.Path("b.wav")));
}
