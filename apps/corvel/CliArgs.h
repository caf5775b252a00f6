// The command line of `corvel`, parsed without touching any file.
//
//   corvel render [IN] OUT [options]
//   corvel params
//   corvel response [options]
//   corvel preset save OUT.fxp|OUT.fxb [options] | corvel preset show FILE
//   corvel snapshot OUT.png [options]
//   corvel --help | --version, and --help on every command
//
// Options take their value as the next argument or after '=' (--block=256);
// "--" ends the options. Anything wrong is a usage error with a one-line
// message naming the argument.
#pragma once

#include "CorvelSampleRates.h"
#include "OutputFormat.h"
#include "ParamAssignment.h"

#include <string>
#include <vector>

enum class CommandKind { Render, Params, Response, Preset, Snapshot };

struct RenderOptions {
  std::string inPath; // empty: the built-in demo signal
  std::string outPath;
  Encoding encoding = Encoding::FromInput;
  std::vector<ParamAssignment> sets;
  std::vector<TimedAssignment> changes;
  int blockSize = 512;
  bool quiet = false;
  bool settle = true;     // --no-settle: the cold start a host's first render has
  std::string presetPath; // --preset: a program or bank file to start from
};

struct PresetOptions {
  enum class Action { Save, Show } action = Action::Show;
  std::string path;
  std::vector<ParamAssignment> sets; // save: applied to the defaults
  std::string name;                  // save: the program's name ("-" when empty)
};

struct ResponseOptions {
  std::vector<ParamAssignment> sets;
  double sampleRate = 44100.0;
  int pointsPerDecade = 10;
  std::string plotPath; // empty: no plot
};

struct SnapshotOptions {
  std::string outPath;
  std::vector<ParamAssignment> sets;
  double sampleRate = 44100.0;
  std::string imageDir; // empty: the build's image folder
};

constexpr int MAX_BLOCK_SIZE = 65536;
// The rates the effect runs at.
constexpr double MIN_RESPONSE_RATE = CORVEL_MIN_SAMPLE_RATE;
constexpr double MAX_RESPONSE_RATE = CORVEL_MAX_SAMPLE_RATE;
constexpr int MAX_POINTS_PER_DECADE = 100;

struct ParsedArgs {
  enum class Action { Run, Help, Version } action = Action::Run;
  // The command run or asked about; with Help and no command, the overview.
  bool hasCommand = false;
  CommandKind command = CommandKind::Render;
  RenderOptions render;
  ResponseOptions response;
  PresetOptions preset;
  SnapshotOptions snapshot;
  std::vector<std::string> warnings; // clamped values, to print before running
};

// args excludes the program name. False with a one-line message on a usage
// error.
bool ParseArgs(const std::vector<std::string>& args, ParsedArgs& parsed, std::string& error);

// The help text of a command, or the overview.
const char* HelpText(bool hasCommand, CommandKind command);
