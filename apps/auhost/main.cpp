// corvel-auhost: a host for Corvel's AudioUnit bundle.
//
//   corvel-auhost validate BUNDLE
//   corvel-auhost render BUNDLE [IN] OUT [-s|--set PARAM=VALUE]... [--preset FILE]
//                        [-b|--block N] [--no-settle]
//
// Exit status: 0 success, 1 a failed check, render or output, 2 a usage error.
#include "AUHostBundle.h"
#include "CheckReport.h"
#include "IoErrors.h"
#include "ParamAssignment.h"
#include "PresetAssignments.h"
#include "RenderFile.h"
#include "SafeOutputFile.h"
#include "ShowEditor.h"
#include "Validator.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Upper bound for --block, matching the range the usage text states.
constexpr int kMaxBlock = 65536;

// Goes to stdout when help is asked and to stderr after a usage error.
const char* const kUsage =
    "usage: corvel-auhost validate BUNDLE\n"
    "       corvel-auhost render BUNDLE [IN] OUT [options]\n"
    "       corvel-auhost show BUNDLE [--seconds N]\n"
    "\n"
    "validate  loads the bundle as a host does, registers its component from its\n"
    "          Info.plist and runs the validation sequence: one line per check,\n"
    "          then \"N passed, N failed\"; exits 1 when a check fails.\n"
    "render    renders IN (- for standard input; without IN, a two-second stereo\n"
    "          sweep at 48 kHz) through the unit into OUT as 32-bit float (.wav,\n"
    "          .aif, .aiff, .caf, .w64, .rf64, .au). OUT is written under a\n"
    "          temporary name and renamed when complete; an existing OUT is\n"
    "          replaced only then, and keeps its permissions. OUT may not be IN,\n"
    "          and without IN it may not exist yet. Before the first frame the\n"
    "          unit renders 8 s of silence (not written), the longest its controls\n"
    "          take to glide to their settings, so OUT has them from its first\n"
    "          frame.\n"
    "show      opens the unit's editor as a host does (the CocoaUI property, the view\n"
    "          factory class found by name, uiViewForAudioUnit) in a window on the\n"
    "          X display, until the window is closed or, with --seconds, for N s;\n"
    "          --dispose-first disposes of the unit before removing its view, the\n"
    "          order a careless host may take.\n"
    "\n"
    "Options take their value as the next argument or after '=' (--block=256);\n"
    "a \"--\" ends the options: what follows is a file name.\n"
    "\n"
    "options of render:\n"
    "  -s, --set PARAM=VALUE  set a parameter before processing (repeatable); PARAM\n"
    "                         is an index 0-12 or a parameter name, any case; VALUE\n"
    "                         is clamped to the parameter's range with a warning\n"
    "      --preset FILE      start from a program file (.fxp) or a bank file (.fxb:\n"
    "                         its current program); --set applies on top of it\n"
    "  -b, --block N          frames per render call, 1-65536 (default 512)\n"
    "      --no-settle        start the unit cold, as in a host, where the controls\n"
    "                         glide from zero over about a second\n";

void PrintError(const std::string& message) {
  std::fprintf(stderr, "corvel-auhost: %s\n", message.c_str());
}

void PrintWarning(const std::string& message) {
  std::fprintf(stderr, "corvel-auhost: warning: %s\n", message.c_str());
}

// Prints the message, if any, and the usage to stderr; 2 is the exit status for usage errors.
int Usage(const std::string& message) {
  if (!message.empty()) {
    PrintError(message);
  }
  std::fputs(kUsage, stderr);
  return 2;
}

// 0, or 1 with a message when what was printed on stdout did not all reach it.
int FinishStdout(int status) {
  std::string error;
  if (!FinishOutput(stdout, "stdout", error)) {
    PrintError(error);
    return 1;
  }
  return status;
}

// Takes exactly one non-empty BUNDLE; a load failure exits 1 before any check runs.
int Validate(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty()) {
    return Usage("validate takes one BUNDLE");
  }
  AUHostBundle bundle;
  std::string error;
  if (!LoadAUBundle(args[0], bundle, error)) {
    PrintError(error);
    return 1;
  }
  CheckReport report(stdout);
  // The failed count becomes 0 or 1, since an exit status keeps only 8 bits and 256 failures would
  // read as success.
  return FinishStdout(RunValidation(bundle, report) == 0 ? 0 : 1);
}

// Parses options and positional names, refuses an OUT that would overwrite IN or, without IN, an
// existing file, puts preset values ahead of --set, then renders.
int Render(const std::vector<std::string>& args) {
  RenderOptions options;
  std::vector<std::string> positional;
  std::vector<std::string> warnings;
  std::string presetPath;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // "--block=256" as well as "--block 256", as corvel takes them.
    std::optional<std::string> inlineValue;
    // Only long options split at the first '=': "--set=gain=0.5" becomes option --set with value
    // "gain=0.5"; short options and names after "--" stay whole.
    if (!optionsEnded && arg.starts_with("--") && arg.find('=') != std::string::npos) {
      inlineValue = arg.substr(arg.find('=') + 1);
      arg.resize(arg.find('='));
    }
    std::string value;
    // Takes the inline value if there is one, else consumes the next argument by advancing i;
    // clearing inlineValue marks it used for the check after the chain.
    const auto takeValue = [&] {
      if (inlineValue) {
        value = *inlineValue;
        inlineValue.reset();
        return true;
      }
      if (i + 1 < args.size()) {
        value = args[++i];
        return true;
      }
      return false;
    };
    if (optionsEnded) {
      positional.push_back(arg);
    } else if (arg == "--") {
      // What follows is a file name even when it starts with '-'.
      optionsEnded = true;
    } else if (arg == "-s" || arg == "--set") {
      if (!takeValue()) {
        return Usage(arg + " needs PARAM=VALUE");
      }
      ParamAssignment set;
      std::string error;
      if (!ParseAssignment(value, set, warnings, error)) {
        return Usage(arg + " " + error);
      }
      options.sets.push_back(set);
    } else if (arg == "-b" || arg == "--block") {
      if (!takeValue()) {
        return Usage(arg + " needs a number of frames");
      }
      int n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars refuses a leading '+' or space, the end test refuses trailing text such as
      // "256x", and the range test refuses 0 and negatives.
      if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > kMaxBlock) {
        return Usage("the block size must be a whole number from 1 to 65536");
      }
      options.blockSize = n;
    } else if (arg == "--no-settle") {
      options.settle = false;
    } else if (arg == "--preset") {
      if (!takeValue() || value.empty()) {
        return Usage(arg + " needs a program or bank file");
      }
      presetPath = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
    // An inline value that no branch consumed, as in "--no-settle=1", is a usage error.
    if (inlineValue) {
      return Usage(arg + " takes no value");
    }
  }
  // Two names are BUNDLE and OUT; three put IN between them.
  if (positional.size() < 2 || positional.size() > 3) {
    return Usage("render takes BUNDLE, an optional IN, and OUT");
  }
  options.bundle = positional.front();
  options.output = positional.back();
  if (positional.size() == 3) {
    options.input = positional[1];
  }
  if (options.bundle.empty() || options.output.empty() ||
      (positional.size() == 3 && options.input.empty())) {
    return Usage("BUNDLE, IN and OUT must be names");
  }
  // Warnings from parsing --set are printed only once the whole command line has parsed.
  for (const std::string& w : warnings) {
    PrintWarning(w);
  }
  // `render BUNDLE take.wav`, OUT forgotten, would put the sweep over the
  // recording the user meant to render.
  if (options.input.empty() && PathExists(options.output)) {
    PrintError(options.output +
               ": already exists; with one file name, render writes the sweep there (give IN "
               "and OUT to render a file, or remove " +
               options.output + " first)");
    // Exit 2 here and for IN equal to OUT below: these refusals count as usage errors.
    return 2;
  }
  // However they are spelled: writing OUT would destroy IN.
  if (!options.input.empty() && SameFile(options.input, options.output)) {
    PrintError(options.output + ": is the input file; write the output to another file");
    return 2;
  }
  std::string error;
  // The preset file's values first; --set applies on top of them.
  if (!presetPath.empty()) {
    std::vector<ParamAssignment> preset;
    if (!ReadPresetAssignments(presetPath, preset, error)) {
      PrintError(error);
      return 1;
    }
    options.sets.insert(options.sets.begin(), preset.begin(), preset.end());
  }
  RenderOutcome outcome;
  const bool rendered = RenderFile(options, outcome, error);
  // RenderFile's warnings are printed whether or not it succeeded; usageError then picks exit 2
  // over 1.
  for (const std::string& w : outcome.warnings) {
    PrintWarning(w);
  }
  if (!rendered) {
    PrintError(error);
    return outcome.usageError ? 2 : 1;
  }
  // The summary goes to stdout, whose writes are checked before exiting 0.
  std::printf("%s\n", outcome.summary.c_str());
  return FinishStdout(0);
}

} // namespace

// Parses --seconds, --dispose-first and one BUNDLE, loads the bundle and opens the editor; a
// failure in either step exits 1.
int Show(const std::vector<std::string>& args) {
  ShowOptions options;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--seconds" || arg.starts_with("--seconds=")) {
      // inlineValue is true for the "--seconds=N" spelling; the bare spelling needs a following
      // argument.
      const bool inlineValue = arg != "--seconds";
      if (!inlineValue && i + 1 >= args.size()) {
        return Usage("--seconds needs a number of seconds from 0 to 86400");
      }
      const std::string text = inlineValue ? arg.substr(arg.find('=') + 1) : args[++i];
      char* end = nullptr;
      const double seconds = std::strtod(text.c_str(), &end);
      // strtod must consume all of a non-empty text and give a value above 0 and at most 86400;
      // NaN fails both comparisons and is refused too.
      if (end == text.c_str() || *end != '\0' || !(seconds > 0.0 && seconds <= 86400.0)) {
        return Usage("--seconds needs a number of seconds from 0 to 86400");
      }
      options.seconds = seconds;
    } else if (arg == "--dispose-first") {
      options.disposeFirst = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1 || positional[0].empty()) {
    return Usage("show takes one BUNDLE");
  }
  AUHostBundle bundle;
  std::string error;
  if (!LoadAUBundle(positional[0], bundle, error)) {
    PrintError(error);
    return 1;
  }
  if (ShowEditor(bundle, options, error) != 0) {
    PrintError(error);
    return 1;
  }
  return FinishStdout(0);
}

// Dispatches on the first argument; with no command only the usage is printed, with exit status 2.
int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage("");
  }
  const std::string command = argv[1];
  // args drops the program name and the command.
  const std::vector<std::string> args(argv + 2, argv + argc);
  // Names after "--" are files, whatever they look like.
  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  // -h or --help anywhere before "--" prints the usage to stdout and exits 0, whatever the
  // command.
  const bool helpAsked = std::find_if(args.begin(), optionsEnd, [](const std::string& a) {
                           return a == "-h" || a == "--help";
                         }) != optionsEnd;
  if (command == "-h" || command == "--help" || command == "help" || helpAsked) {
    std::fputs(kUsage, stdout);
    return FinishStdout(0);
  }
  // The host names its own bundle, as a host application's bundle has one.
  CorvelMacSetMainBundleIdentifier(CFSTR("com.duskfield.corvel-auhost"));
  if (command == "validate") {
    return Validate(args);
  }
  if (command == "render") {
    return Render(args);
  }
  if (command == "show") {
    return Show(args);
  }
  return Usage("unknown command " + command);
}
