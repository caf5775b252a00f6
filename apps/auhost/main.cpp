// corvel-auhost: a host for Corvel's AudioUnit bundle.
//
//   corvel-auhost validate BUNDLE
//   corvel-auhost render BUNDLE [IN] OUT [-s|--set PARAM=VALUE]... [-b|--block N]
//
// Exit status: 0 success, 1 a failed check or render, 2 a usage error.
#include "AUHostBundle.h"
#include "CheckReport.h"
#include "RenderFile.h"
#include "Validator.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxBlock = 65536;

const char* const kUsage =
    "usage: corvel-auhost validate BUNDLE\n"
    "       corvel-auhost render BUNDLE [IN] OUT [options]\n"
    "\n"
    "validate  loads the bundle as a host does, registers its component from its\n"
    "          Info.plist and runs the validation sequence: one line per check,\n"
    "          then \"N passed, N failed\"; exits 1 when a check fails.\n"
    "render    renders IN (or, without it, a two-second stereo sweep at 48 kHz)\n"
    "          through the unit into OUT as 32-bit float (.wav, .aif, .aiff, .caf, .w64).\n"
    "\n"
    "options of render:\n"
    "  -s, --set PARAM=VALUE  set a parameter before processing (repeatable); PARAM\n"
    "                         is an index 0-12 or a parameter name, any case\n"
    "  -b, --block N          frames per render call, 1-65536 (default 512)\n";

int Usage(const std::string& message) {
  if (!message.empty()) {
    std::fprintf(stderr, "corvel-auhost: %s\n", message.c_str());
  }
  std::fputs(kUsage, stderr);
  return 2;
}

int Validate(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    return Usage("validate takes one BUNDLE");
  }
  AUHostBundle bundle;
  std::string error;
  if (!LoadAUBundle(args[0], bundle, error)) {
    std::fprintf(stderr, "corvel-auhost: %s\n", error.c_str());
    return 1;
  }
  CheckReport report(stdout);
  return RunValidation(bundle, report) == 0 ? 0 : 1;
}

int Render(const std::vector<std::string>& args) {
  RenderOptions options;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "-s" || arg == "--set") {
      if (!hasValue) {
        return Usage(arg + " needs PARAM=VALUE");
      }
      ParamSet set;
      std::string error;
      if (!ParseParamSet(args[++i], set, error)) {
        return Usage(error);
      }
      options.sets.push_back(set);
    } else if (arg == "-b" || arg == "--block") {
      if (!hasValue) {
        return Usage(arg + " needs a number of frames");
      }
      const std::string& text = args[++i];
      int n = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxBlock) {
        return Usage("the block size must be a whole number from 1 to 65536");
      }
      options.blockSize = n;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) {
    return Usage("render takes BUNDLE, an optional IN, and OUT");
  }
  options.bundle = positional.front();
  options.output = positional.back();
  if (positional.size() == 3) {
    options.input = positional[1];
    if (options.input == options.output) {
      return Usage("IN and OUT are the same file");
    }
  }
  std::string error;
  if (!RenderFile(options, error)) {
    std::fprintf(stderr, "corvel-auhost: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage("");
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The host names its own bundle, as a host application's bundle has one.
  CorvelMacSetMainBundleIdentifier(CFSTR("com.duskfield.corvel-auhost"));
  if (command == "validate") {
    return Validate(args);
  }
  if (command == "render") {
    return Render(args);
  }
  return Usage("unknown command " + command);
}
