// corvel: render audio files through Corvel, list its parameters, measure
// and plot its response, write and show preset files, draw its editor. See
// CliArgs.h for the command line.
#include "CliArgs.h"
#include "Commands.h"
#include "CorvelIdentity.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  ParsedArgs parsed;
  std::string error;
  if (!ParseArgs(args, parsed, error)) {
    PrintError(error);
    return EXIT_USAGE;
  }
  switch (parsed.action) {
  case ParsedArgs::Action::Version:
    std::printf("corvel %s\n", CORVEL_VERSION);
    return FinishStdout();
  case ParsedArgs::Action::Help:
    std::fputs(HelpText(parsed.hasCommand, parsed.command), stdout);
    return FinishStdout();
  case ParsedArgs::Action::Run:
    break;
  }
  for (const std::string& w : parsed.warnings) {
    PrintWarning(w);
  }
  switch (parsed.command) {
  case CommandKind::Render:
    return RunRender(parsed.render);
  case CommandKind::Params:
    return RunParams();
  case CommandKind::Response:
    return RunResponse(parsed.response);
  case CommandKind::Preset:
    return RunPreset(parsed.preset);
  case CommandKind::Snapshot:
    return RunSnapshot(parsed.snapshot);
  }
  return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv) {
  // Caught here so the stack unwinds and a half-written output is removed.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    PrintError(std::string("failed: ") + e.what());
    return EXIT_RUNTIME_FAILURE;
  }
}
