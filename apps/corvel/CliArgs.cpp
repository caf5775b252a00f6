/*
 * Turns the arguments after the program name into a ParsedArgs without touching any file.
 * ParseArgs first scans for --version and --help, then gives the rest to one parser per command
 * through an ArgCursor, which splits "--opt=value" and supplies option values. Each parser fills
 * its own options struct, collects positional words and rejects anything unknown or malformed with
 * a one-line message. Parameter assignments go through ParseAssignment and ParseTimedAssignment,
 * which receive parsed.warnings to add to. HelpText maps a command to one of the fixed help texts.
 */
#include "CliArgs.h"

#include <charconv>
#include <cmath>

namespace {

// Shown when no known command is named, including for a bare "corvel --help" or "corvel help".
const char* OVERVIEW_HELP = R"(corvel: the Corvel equaliser on the command line

Usage:
  corvel render [IN] OUT [options]   put an audio file (or the built-in demo signal) through Corvel
  corvel params                      list the 13 parameters
  corvel response [options]          measure and plot the frequency response of a setting
  corvel preset save|show FILE       write a program or bank file, or show one
  corvel snapshot OUT.png [options]  draw the editor with a setting into a PNG image
  corvel COMMAND --help              options of a command
  corvel --version

Exit status: 0 done, 1 failed (files, audio), 2 usage error.
)";

// The limits stated here, 1 to 65536 frames and the four encodings, match MAX_BLOCK_SIZE and the
// messages in ParseRender, so they change together.
const char* RENDER_HELP = R"(Usage: corvel render [IN] OUT [options]

Reads IN (WAV, AIFF, FLAC, Ogg and whatever else libsndfile reads; mono or
stereo, at its own sample rate; - for standard input), puts it through
Corvel and writes OUT, its type taken from the extension. Without IN a
built-in demo signal is used (6 s at 48 kHz: tones, noise bursts, a sweep),
and OUT must not exist yet, so a forgotten OUT never replaces IN. OUT is
written under a temporary name and renamed when complete; an existing OUT is
replaced only then, and keeps its permissions.

Before the first frame the effect settles on silence until every control has
reached its setting (a few seconds of silence, not written), so OUT has the
settings from its first frame; --no-settle starts cold instead, as a plug-in
does in a host, where the controls glide from zero over about a second.
NaN and infinite input samples are treated as silence, with a warning.

Options:
  -s, --set PARAM=VALUE    set a parameter before processing (repeatable);
                           PARAM is an index 0-12 or a name from 'corvel params'
                           ("Low Gain Left", case and spaces ignored); VALUE a
                           plain value, clamped to the parameter's range
      --at FRAME:PARAM=VALUE
                           change a parameter before frame FRAME of IN
                           (repeatable); the block holding FRAME is split there
      --preset FILE        start from a program file (.fxp) or a bank file
                           (.fxb: its current program); --set and --at
                           apply on top of it
      --no-settle          start the effect cold (see above)
  -b, --block N            frames per processing call, 1-65536 (default 512)
      --encoding E         s16, s24, f32 or f64 (default: the input's; f32 for
                           the demo signal)
  -q, --quiet              no progress display
  -h, --help               this text
)";

const char* PARAMS_HELP = R"(Usage: corvel params

Lists Corvel's 13 parameters: index, name, range, default, label and what
their values mean. Every parameter takes whole steps.
)";

// The help names the range of rates.
static_assert(MIN_RESPONSE_RATE == 8000.0 && MAX_RESPONSE_RATE == 192000.0);
// The static_assert above guards only the rates; the 1-100 points range is written out here and in
// ParseResponse's message, apart from MAX_POINTS_PER_DECADE.
const char* RESPONSE_HELP = R"(Usage: corvel response [options]

Measures the whole chain's steady-state magnitude response: at each
frequency a fresh instance gets a sine of amplitude 0.001 on both inputs,
2.5 s to settle, then the gain is taken by correlation over about half a
second. Prints a table of frequency and gain (dB) for the left and right
outputs, from 10 Hz to just below half the rate.

Options:
  -s, --set PARAM=VALUE    set a parameter (repeatable), as for render
      --rate HZ            sample rate, 8000-192000 (default 44100)
      --points N           points per decade, 1-100 (default 10); 100 Hz,
                           1 kHz and 10 kHz are always measured
      --plot FILE.svg      also draw the response as an SVG plot
  -h, --help               this text
)";

const char* PRESET_HELP = R"(Usage: corvel preset save OUT [options]
       corvel preset show FILE

save writes the defaults, changed by --set, as a program file (OUT.fxp) or
as a bank file holding that one program (OUT.fxb). OUT is written under a
temporary name and renamed when complete; a failed save leaves an existing
OUT as it was.

show checks a program or bank file whole, as the plug-in does before it
loads one, and prints each program's name and every parameter's value and
display text. A file the plug-in would refuse is reported with the reason.

Options of save:
  -s, --set PARAM=VALUE    set a parameter (repeatable), as for render
      --name TEXT          the program's name (at most 27 bytes are kept;
                           default "-")
  -h, --help               this text
)";

const char* SNAPSHOT_HELP = R"(Usage: corvel snapshot OUT.png [options]

Draws Corvel's editor (1096 x 314 pixels) as a host shows it, with the
given settings, and writes the picture to OUT.png; no display is needed.
The editor's images are read from the folder the build draws them into, or
from --images DIR. OUT is written under a temporary name and renamed when
complete; an existing OUT is replaced only then, and keeps its permissions.

Options:
  -s, --set PARAM=VALUE    set a parameter (repeatable), as for render
      --rate HZ            the sample rate the effect runs at, 8000-192000
                           (default 44100)
      --images DIR         the folder holding the editor's images (BG.png,
                           LGL.png, ...)
  -h, --help               this text
)";

// Succeeds only when from_chars reads the whole text as a base-10 integer within [lo, hi]. So
// "12x", "+5", " 5" and "" all fail, and out may already hold 12 after "12x"; callers use out only
// after true. Example: "512" with 1 and 65536 gives true and 512.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= lo &&
         out <= hi;
}

// from_chars also reads exponents such as "4.41e4" and words such as "inf" and "nan". The isfinite
// test and the range keep only finite values within [lo, hi]; a failed call may still have written
// out.
bool ParseReal(const std::string& text, double lo, double hi, double& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
         std::isfinite(out) && out >= lo && out <= hi;
}

// Walks the arguments of one command, splitting "--opt=value" and finding
// option values.
class ArgCursor {
public:
  // Keeps a reference to args, so the vector must outlive the cursor; ParseArgs keeps `rest` for
  // the whole parse.
  explicit ArgCursor(const std::vector<std::string>& args) : mArgs(args) {}

  bool Done() const { return mPos >= mArgs.size(); }

  // The next argument; for "--name=value" only "--name", the value kept for Value().
  std::string Next() {
    // Only arguments longer than "--" that start with it are split, and only before "--" has ended
    // the options; "--" itself and short forms such as "-b=4" come back whole, so "-b=4" is an
    // unknown option.
    std::string arg = mArgs[mPos++];
    mInline.reset();
    if (!mOptionsEnded && arg.size() > 2 && arg.starts_with("--")) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        mInline = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    return arg;
  }

  // An inline value wins, even an empty one from "--preset=", and is used up. Otherwise the next
  // argument is taken whatever it looks like, so "--plot --quiet" makes "--quiet" the plot's file
  // name.
  bool Value(const std::string& option, std::string& value, std::string& error) {
    if (mInline) {
      value = *mInline;
      mInline.reset();
      return true;
    }
    if (Done()) {
      error = option + ": missing value";
      return false;
    }
    value = mArgs[mPos++];
    return true;
  }

  // An inline value given to an option that takes none.
  bool HasUnusedValue() const { return mInline.has_value(); }
  bool OptionsEnded() const { return mOptionsEnded; }
  void EndOptions() { mOptionsEnded = true; }

private:
  const std::vector<std::string>& mArgs;
  // Index of the next unread argument; Value moves it past a separate value.
  size_t mPos = 0;
  // The text after '=' of the argument Next last returned, kept until Value takes it or Next moves
  // on.
  std::optional<std::string> mInline;
  // Set by "--"; from then on every argument is positional.
  bool mOptionsEnded = false;
};

// A lone "-" is not an option, so it stays positional and can name standard input as IN.
bool IsOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Handles -s/--set for both commands.
bool TakeSet(ArgCursor& cursor, const std::string& arg, std::vector<ParamAssignment>& sets,
             std::vector<std::string>& warnings, std::string& error) {
  std::string value;
  if (!cursor.Value(arg, value, error)) {
    return false;
  }
  ParamAssignment a;
  if (!ParseAssignment(value, a, warnings, error)) {
    // The option is prefixed as given, "-s" or "--set", so the message names what the user typed.
    error = arg + " " + error;
    return false;
  }
  sets.push_back(a);
  return true;
}

bool ParseRender(ArgCursor& cursor, ParsedArgs& parsed, std::string& error) {
  RenderOptions& o = parsed.render;
  // Non-option words and everything after "--" are collected in order and sorted out after the
  // loop, so options may come before, between or after IN and OUT.
  std::vector<std::string> positional;
  while (!cursor.Done()) {
    const std::string arg = cursor.Next();
    if (cursor.OptionsEnded() || !IsOption(arg)) {
      positional.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      cursor.EndOptions();
    } else if (arg == "-s" || arg == "--set") {
      if (!TakeSet(cursor, arg, o.sets, parsed.warnings, error)) {
        return false;
      }
    } else if (arg == "--at") {
      TimedAssignment change;
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      if (!ParseTimedAssignment(value, change, parsed.warnings, error)) {
        error = arg + " " + error;
        return false;
      }
      o.changes.push_back(change);
    } else if (arg == "-b" || arg == "--block") {
      long long n = 0;
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      if (!ParseInt(value, 1, MAX_BLOCK_SIZE, n)) {
        error = arg + " " + Quoted(value) + ": expected a whole number from 1 to " +
                std::to_string(MAX_BLOCK_SIZE);
        return false;
      }
      o.blockSize = static_cast<int>(n);
    } else if (arg == "--encoding") {
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      const std::optional<Encoding> e = ParseEncoding(value);
      if (!e) {
        error = arg + " " + Quoted(value) + ": expected s16, s24, f32 or f64";
        return false;
      }
      o.encoding = *e;
    } else if (arg == "-q" || arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--no-settle") {
      o.settle = false;
    } else if (arg == "--preset") {
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      if (value.empty()) {
        error = arg + ": empty file name";
        return false;
      }
      o.presetPath = value;
    } else {
      error = arg + ": unknown option for render (see corvel render --help)";
      return false;
    }
    // Every option that reads a value has used up any inline one. A value left here belongs to a
    // flag, as in --quiet=1 or --no-settle=x, and is an error.
    if (cursor.HasUnusedValue()) {
      error = arg + ": takes no value";
      return false;
    }
  }
  if (positional.empty()) {
    error = "render: missing OUT (see corvel render --help)";
    return false;
  }
  if (positional.size() > 2) {
    error = "render: " + Quoted(positional[2]) + ": one input and one output at most";
    return false;
  }
  // With one word, IN stays empty, which means the demo signal. "render in.wav out.flac" gives IN
  // in.wav and OUT out.flac, while "render out.wav" gives only OUT.
  if (positional.size() == 2) {
    o.inPath = positional[0];
  }
  o.outPath = positional.back();
  // An explicit empty IN must be refused here, because an empty inPath would otherwise silently
  // select the demo signal.
  if (o.inPath.empty() && positional.size() == 2) {
    error = "render: IN is an empty name";
    return false;
  }
  if (o.outPath.empty()) {
    error = "render: OUT is an empty name";
    return false;
  }
  return true;
}

bool ParseResponse(ArgCursor& cursor, ParsedArgs& parsed, std::string& error) {
  ResponseOptions& o = parsed.response;
  while (!cursor.Done()) {
    const std::string arg = cursor.Next();
    std::string value;
    if (arg == "-s" || arg == "--set") {
      if (!TakeSet(cursor, arg, o.sets, parsed.warnings, error)) {
        return false;
      }
    } else if (arg == "--rate") {
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      // ParseReal writes straight into o.sampleRate; on failure the whole parse returns false, so
      // the partial value is never used.
      if (!ParseReal(value, MIN_RESPONSE_RATE, MAX_RESPONSE_RATE, o.sampleRate)) {
        error = arg + " " + Quoted(value) + ": expected a rate from " +
                std::to_string(static_cast<int>(MIN_RESPONSE_RATE)) + " to " +
                std::to_string(static_cast<int>(MAX_RESPONSE_RATE)) + " Hz";
        return false;
      }
    } else if (arg == "--points") {
      long long n = 0;
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      if (!ParseInt(value, 1, MAX_POINTS_PER_DECADE, n)) {
        // The 100 here is MAX_POINTS_PER_DECADE written out.
        error = arg + " " + Quoted(value) + ": expected a whole number from 1 to 100";
        return false;
      }
      o.pointsPerDecade = static_cast<int>(n);
    } else if (arg == "--plot") {
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      if (value.empty()) {
        error = arg + ": empty file name";
        return false;
      }
      // Standard output carries the table; "-" would otherwise be a file of that name.
      if (value == "-") {
        error = arg + " '-': the table goes to standard output; name an .svg file for the plot";
        return false;
      }
      o.plotPath = value;
    } else {
      // response takes no positional arguments and gives "--" no meaning, so bare words and "--"
      // both end here.
      error = Quoted(arg) + ": unknown argument for response (see corvel response --help)";
      return false;
    }
    if (cursor.HasUnusedValue()) {
      error = arg + ": takes no value";
      return false;
    }
  }
  return true;
}

bool ParsePreset(ArgCursor& cursor, ParsedArgs& parsed, std::string& error) {
  PresetOptions& o = parsed.preset;
  std::vector<std::string> positional;
  while (!cursor.Done()) {
    const std::string arg = cursor.Next();
    if (cursor.OptionsEnded() || !IsOption(arg)) {
      positional.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      cursor.EndOptions();
    } else if (arg == "-s" || arg == "--set") {
      if (!TakeSet(cursor, arg, o.sets, parsed.warnings, error)) {
        return false;
      }
    } else if (arg == "--name") {
      // The value goes straight into o.name; "--name=" leaves it empty, which save treats as no
      // name.
      if (!cursor.Value(arg, o.name, error)) {
        return false;
      }
    } else {
      error = arg + ": unknown option for preset (see corvel preset --help)";
      return false;
    }
    if (cursor.HasUnusedValue()) {
      error = arg + ": takes no value";
      return false;
    }
  }
  // The first positional word is the action wherever options stand. "preset -s 0=1 save x.fxp"
  // works, while "preset x.fxp" fails because x.fxp is neither save nor show.
  if (positional.empty() || (positional[0] != "save" && positional[0] != "show")) {
    error = "preset: expected save or show (see corvel preset --help)";
    return false;
  }
  o.action = positional[0] == "save" ? PresetOptions::Action::Save : PresetOptions::Action::Show;
  if (positional.size() != 2 || positional[1].empty()) {
    error = "preset " + positional[0] + ": expected one file name";
    return false;
  }
  o.path = positional[1];
  // An empty --name cannot be told from no --name, so "preset show F --name=" passes this check.
  if (o.action == PresetOptions::Action::Show && (!o.sets.empty() || !o.name.empty())) {
    error = "preset show: takes no --set or --name";
    return false;
  }
  // The help ties .fxp to a program file and .fxb to a bank. The test is case-sensitive, so
  // "x.FXP" is refused.
  if (o.action == PresetOptions::Action::Save && !o.path.ends_with(".fxp") &&
      !o.path.ends_with(".fxb")) {
    error = "preset save: " + Quoted(o.path) + ": name a program (.fxp) or bank (.fxb) file";
    return false;
  }
  return true;
}

// Whether the name ends in ".png", in any letter case.
bool IsPngName(const std::string& path) {
  // Under five characters there is no room for a name before ".png". Example: ".png" is refused,
  // while "a.PNG" is accepted.
  if (path.size() < 5) {
    return false;
  }
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The character before the extension must not be '/', so "out/.png", only an extension inside a
  // folder, is refused.
  return ext == ".png" && path[path.size() - 5] != '/';
}

bool ParseSnapshot(ArgCursor& cursor, ParsedArgs& parsed, std::string& error) {
  SnapshotOptions& o = parsed.snapshot;
  std::vector<std::string> positional;
  while (!cursor.Done()) {
    const std::string arg = cursor.Next();
    if (cursor.OptionsEnded() || !IsOption(arg)) {
      positional.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      cursor.EndOptions();
    } else if (arg == "-s" || arg == "--set") {
      if (!TakeSet(cursor, arg, o.sets, parsed.warnings, error)) {
        return false;
      }
    } else if (arg == "--rate") {
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      // snapshot accepts the same rate range as response.
      if (!ParseReal(value, MIN_RESPONSE_RATE, MAX_RESPONSE_RATE, o.sampleRate)) {
        error = arg + " " + Quoted(value) + ": expected a rate from " +
                std::to_string(static_cast<int>(MIN_RESPONSE_RATE)) + " to " +
                std::to_string(static_cast<int>(MAX_RESPONSE_RATE)) + " Hz";
        return false;
      }
    } else if (arg == "--images") {
      if (!cursor.Value(arg, value, error)) {
        return false;
      }
      if (value.empty()) {
        error = arg + ": empty folder name";
        return false;
      }
      o.imageDir = value;
    } else {
      error = arg + ": unknown option for snapshot (see corvel snapshot --help)";
      return false;
    }
    if (cursor.HasUnusedValue()) {
      error = arg + ": takes no value";
      return false;
    }
  }
  if (positional.empty()) {
    error = "snapshot: missing OUT.png (see corvel snapshot --help)";
    return false;
  }
  if (positional.size() > 1) {
    error = "snapshot: " + Quoted(positional[1]) + ": one output file only";
    return false;
  }
  o.outPath = positional[0];
  if (!IsPngName(o.outPath)) {
    error = "snapshot: " + Quoted(o.outPath) + ": the picture is a PNG image; name it *.png";
    return false;
  }
  return true;
}

bool ParseParams(ArgCursor& cursor, std::string& error) {
  // Any argument at all, even "--", is an error, and only the first one is named; --help never
  // reaches here, since ParseArgs handles it first.
  if (!cursor.Done()) {
    error = Quoted(cursor.Next()) + ": params takes no arguments";
    return false;
  }
  return true;
}

} // namespace

bool ParseArgs(const std::vector<std::string>& args, ParsedArgs& parsed, std::string& error) {
  // Reset first, so nothing from an earlier call survives into this one.
  parsed = ParsedArgs{};
  if (args.empty()) {
    error = "missing command (render, params, response, preset or snapshot; see corvel --help)";
    return false;
  }
  const std::string& first = args[0];
  // --help and --version win over everything else on the line, so they work
  // even next to a mistake.
  for (const std::string& a : args) {
    // The scan stops at "--", so a file literally named --help or --version after it stays a
    // positional word.
    if (a == "--") {
      break;
    }
    // --version returns at once, so it wins over --help wherever the two appear before "--".
    if (a == "--version") {
      parsed.action = ParsedArgs::Action::Version;
      return true;
    }
    // --help is only noted and the scan goes on, so a later --version still wins.
    if (a == "-h" || a == "--help") {
      parsed.action = ParsedArgs::Action::Help;
    }
  }
  if (first == "help") {
    parsed.action = ParsedArgs::Action::Help;
  }
  if (parsed.action == ParsedArgs::Action::Help) {
    // The topic is the first word, or the word after "help". "corvel render -x --help" gives
    // render's help, while "corvel --help render" and "corvel bogus --help" get the overview
    // without an error.
    const std::string& topic = first == "help" && args.size() > 1 ? args[1] : first;
    parsed.hasCommand = topic == "render" || topic == "params" || topic == "response" ||
                        topic == "preset" || topic == "snapshot";
    // Without a known command this falls to Render, which HelpText ignores because hasCommand is
    // false.
    parsed.command = topic == "params"     ? CommandKind::Params
                     : topic == "response" ? CommandKind::Response
                     : topic == "preset"   ? CommandKind::Preset
                     : topic == "snapshot" ? CommandKind::Snapshot
                                           : CommandKind::Render;
    return true;
  }
  parsed.hasCommand = true;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  ArgCursor cursor(rest);
  if (first == "render") {
    parsed.command = CommandKind::Render;
    return ParseRender(cursor, parsed, error);
  }
  if (first == "params") {
    parsed.command = CommandKind::Params;
    return ParseParams(cursor, error);
  }
  if (first == "response") {
    parsed.command = CommandKind::Response;
    return ParseResponse(cursor, parsed, error);
  }
  if (first == "preset") {
    parsed.command = CommandKind::Preset;
    return ParsePreset(cursor, parsed, error);
  }
  if (first == "snapshot") {
    parsed.command = CommandKind::Snapshot;
    return ParseSnapshot(cursor, parsed, error);
  }
  // Cleared so that a caller showing help after this error shows the overview.
  parsed.hasCommand = false;
  error = Quoted(first) +
          ": unknown command (render, params, response, preset or snapshot; see corvel --help)";
  return false;
}

const char* HelpText(bool hasCommand, CommandKind command) {
  if (!hasCommand) {
    return OVERVIEW_HELP;
  }
  switch (command) {
  case CommandKind::Render:
    return RENDER_HELP;
  case CommandKind::Params:
    return PARAMS_HELP;
  case CommandKind::Response:
    return RESPONSE_HELP;
  case CommandKind::Preset:
    return PRESET_HELP;
  case CommandKind::Snapshot:
    return SNAPSHOT_HELP;
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer; it
  // keeps every path returning a text.
  return OVERVIEW_HELP;
}
