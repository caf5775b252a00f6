// The argument parser and parameter references, called directly.
#include "CliArgs.h"
#include "CorvelParams.h"

#include <gtest/gtest.h>

namespace {

// Without an error pointer, a failed parse fails the test. With one, the message is stored, or ""
// on success, for the test to check. The parsed value is returned either way.
ParsedArgs Parse(std::vector<std::string> args, std::string* error = nullptr) {
  ParsedArgs parsed;
  std::string e;
  const bool ok = ParseArgs(args, parsed, e);
  if (error) {
    *error = ok ? "" : e;
  } else {
    EXPECT_TRUE(ok) << e;
  }
  return parsed;
}

} // namespace

// Names match ignoring case, spaces, dashes and underscores, but only whole names match: "Low
// Gain" and "Gain" find nothing. Indices run 0 to 12, so 13 and -1 fail.
TEST(ParamReference, IndexOrNameIgnoringCaseSpacesAndDashes) {
  struct Case {
    const char* ref;
    int index; // -1: no such parameter
  } cases[] = {
      {"0", 0},
      {"12", 12},
      {"13", -1},
      {"-1", -1},
      {"Low Gain Left", 0},
      {"low gain left", 0},
      {"LOW-GAIN_LEFT", 0},
      {"lowgainleft", 0},
      {"Right Out", 5},
      {"Mid/Side", 12},
      {"mid/side", 12},
      {"Oversampling", 11},
      {"", -1},
      {"Low Gain", -1},
      {"Gain", -1},
      {" ", -1},
  };
  for (const Case& c : cases) {
    const std::optional<int> found = FindParam(c.ref);
    EXPECT_EQ(found.value_or(-1), c.index) << c.ref;
  }
}

// A number outside a parameter's range is clamped with a warning (25 becomes 20, -3 becomes 0). A
// fraction on a stepped parameter is kept, with a warning that 0 is used. Text that is not a plain
// finite number with at most one sign is an error.
TEST(ParamReference, ValuesAreClampedWithAWarningAndMustBeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int index;
    double value;
    const char* warning; // part of the warning, "" for none
  } cases[] = {
      {"Low Gain Left=16", true, 0, 16, ""},
      {"Low Gain Left=25", true, 0, 20, "outside 0..20; using 20"},
      {"lowpass=-3", true, 6, 0, "outside 0..7; using 0"},
      {"Oversampling=+1", true, 11, 1, ""},
      {"10=0.5", true, 10, 0.5, "not a whole step; the effect uses 0"},
      {"Bypass=1e0", true, 10, 1, ""},
      {"Bypass=", false, 0, 0, ""},
      {"Bypass=one", false, 0, 0, ""},
      {"Bypass=nan", false, 0, 0, ""},
      {"Bypass=inf", false, 0, 0, ""},
      {"Bypass=1x", false, 0, 0, ""},
      {"Bypass=+-1", false, 0, 0, ""},
      {"Bypass=++1", false, 0, 0, ""},
      {"=1", false, 0, 0, ""},
      {"Bypass", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    ParamAssignment a;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_EQ(ParseAssignment(c.text, a, warnings, error), c.ok) << c.text << " " << error;
    if (!c.ok) {
      // Every error must quote the argument, so it has to contain a single quote.
      EXPECT_NE(error.find('\''), std::string::npos) << "names the argument: " << error;
      continue;
    }
    EXPECT_EQ(a.index, c.index) << c.text;
    EXPECT_EQ(a.value, c.value) << c.text;
    if (*c.warning) {
      ASSERT_EQ(warnings.size(), 1u) << c.text;
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << c.text;
    }
  }
}

TEST(CliArgs, RenderOptions) {
  // Options and names are mixed: the first name is the input, the second the output, and sets keep
  // their command-line order.
  const ParsedArgs p = Parse({"render", "in.flac", "-s", "Bypass=1", "--block=64", "out.wav",
                              "--at", "100:Low Freq=3", "--encoding", "s24", "-q", "--set=3=4"});
  ASSERT_EQ(p.action, ParsedArgs::Action::Run);
  ASSERT_EQ(p.command, CommandKind::Render);
  const RenderOptions& o = p.render;
  EXPECT_EQ(o.inPath, "in.flac");
  EXPECT_EQ(o.outPath, "out.wav");
  EXPECT_EQ(o.blockSize, 64);
  EXPECT_EQ(o.encoding, Encoding::S24);
  EXPECT_TRUE(o.quiet);
  ASSERT_EQ(o.sets.size(), 2u);
  EXPECT_EQ(o.sets[0].index, kBypass);
  EXPECT_EQ(o.sets[1].index, 3);
  EXPECT_EQ(o.sets[1].value, 4);
  ASSERT_EQ(o.changes.size(), 1u);
  // --at takes FRAME:ASSIGNMENT, here frame 100.
  EXPECT_EQ(o.changes[0].frame, 100u);
  EXPECT_EQ(o.changes[0].change.index, kLowFreq);

  // A single name is the output; the input is then empty, with block size 512 and the input's own
  // encoding as defaults.
  const ParsedArgs demo = Parse({"render", "out.wav"});
  EXPECT_EQ(demo.render.inPath, "");
  EXPECT_EQ(demo.render.blockSize, 512);
  EXPECT_EQ(demo.render.encoding, Encoding::FromInput);
  // After "--" a name that looks like an option is a file.
  EXPECT_EQ(Parse({"render", "--", "-in.wav", "-out.wav"}).render.inPath, "-in.wav");
}

TEST(CliArgs, ResponseOptionsAndLimits) {
  const ParsedArgs p = Parse(
      {"response", "--rate", "48000", "--points", "3", "--plot", "r.svg", "-s", "Highpass=2"});
  EXPECT_EQ(p.command, CommandKind::Response);
  EXPECT_EQ(p.response.sampleRate, 48000.0);
  EXPECT_EQ(p.response.pointsPerDecade, 3);
  EXPECT_EQ(p.response.plotPath, "r.svg");
  EXPECT_EQ(p.response.sets.size(), 1u);

  // Each must fail: a rate or point count out of range, a rate with a suffix, --plot with no name
  // or with "-", a stray name for response, three names for render, a value on -q, a block of
  // 65537, and an argument to params.
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{"response", "--rate", "100"},
                                             {"response", "--rate", "44.1k"},
                                             {"response", "--points", "0"},
                                             {"response", "--points", "101"},
                                             {"response", "--plot"},
                                             {"response", "--plot", "-"},
                                             {"response", "file.wav"},
                                             {"render", "a.wav", "b.wav", "c.wav"},
                                             {"render", "-q=1", "out.wav"},
                                             {"render", "--block", "65537", "out.wav"},
                                             {"params", "x"}}) {
    std::string error;
    Parse(bad, &error);
    // bad[1] labels the failing case; a parse that succeeded leaves error empty.
    EXPECT_FALSE(error.empty()) << bad[1];
  }
}

TEST(CliArgs, SnapshotOptions) {
  const ParsedArgs p = Parse({"snapshot", "--images", "art", "Editor.PNG", "-s", "Bypass=1",
                              "--rate=96000", "--set", "Low Freq=3"});
  ASSERT_EQ(p.command, CommandKind::Snapshot);
  EXPECT_EQ(p.snapshot.outPath, "Editor.PNG");
  EXPECT_EQ(p.snapshot.imageDir, "art");
  EXPECT_EQ(p.snapshot.sampleRate, 96000.0);
  ASSERT_EQ(p.snapshot.sets.size(), 2u);
  EXPECT_EQ(p.snapshot.sets[1].index, kLowFreq);
  // The image folder defaults to empty, and help followed by a command name selects that command.
  EXPECT_EQ(Parse({"snapshot", "out.png"}).snapshot.imageDir, "");
  EXPECT_EQ(Parse({"help", "snapshot"}).command, CommandKind::Snapshot);

  // A snapshot needs exactly one .png name with something before the extension (Editor.PNG passes
  // despite its case), a valid rate, a non-empty image folder and known parameters; --block is not
  // a snapshot option.
  for (std::vector<std::string> bad :
       std::vector<std::vector<std::string>>{{"snapshot"},
                                             {"snapshot", "out.jpg"},
                                             {"snapshot", ".png"},
                                             {"snapshot", "dir/.png"},
                                             {"snapshot", "a.png", "b.png"},
                                             {"snapshot", "a.png", "--rate", "10"},
                                             {"snapshot", "a.png", "--images", ""},
                                             {"snapshot", "a.png", "--images"},
                                             {"snapshot", "a.png", "--set", "Nope=1"},
                                             {"snapshot", "a.png", "--block", "64"}}) {
    std::string error;
    Parse(bad, &error);
    EXPECT_FALSE(error.empty()) << bad.back();
  }
}

TEST(CliArgs, HelpAndVersionWinOverTheRest) {
  std::string error;
  // An unknown option before --help is no error: help wins and keeps the command it follows, so
  // the render help text is chosen.
  ParsedArgs p = Parse({"render", "--no-such", "--help"}, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(p.action, ParsedArgs::Action::Help);
  EXPECT_TRUE(p.hasCommand);
  EXPECT_STREQ(HelpText(p.hasCommand, p.command), HelpText(true, CommandKind::Render));

  p = Parse({"help", "response"});
  EXPECT_EQ(p.action, ParsedArgs::Action::Help);
  EXPECT_EQ(p.command, CommandKind::Response);

  p = Parse({"--help"});
  EXPECT_FALSE(p.hasCommand);
  EXPECT_EQ(Parse({"response", "--version"}).action, ParsedArgs::Action::Version);
  // After "--" they are file names.
  EXPECT_EQ(Parse({"render", "--", "--help"}).render.outPath, "--help");
}

// Only settings that differ from the defaults are named, each once with its last value (16 then 12
// gives 12), in parameter order rather than the order given. Low Gain Left=10 and Mid/Side=1 count
// as defaults.
TEST(ParamSetting, DescribesOnlyWhatDiffersFromTheDefaults) {
  EXPECT_EQ(DescribeSetting({}), "defaults");
  EXPECT_EQ(DescribeSetting({{kLowGainL, 10}, {kMidSide, 1}}), "defaults");
  EXPECT_EQ(DescribeSetting({{kHighFreq, 3}, {kLowGainL, 16}, {kLowGainL, 12}}),
            "Low Gain Left=12, High Freq=3");
  EXPECT_EQ(DescribeSetting({{kOversampling, 1}}), "Oversampling=1");
}
