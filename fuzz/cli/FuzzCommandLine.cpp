// Arbitrary command lines for corvel: the bytes split at each zero byte into
// arguments, parsed as the program parses its own. Each argument is also
// taken as a --set and an --at value alone.
#include "CliArgs.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  ParsedArgs parsed;
  std::string error;
  ParseArgs(args, parsed, error);
  std::vector<std::string> warnings;
  for (const std::string& arg : args) {
    ParamAssignment set;
    ParseAssignment(arg, set, warnings, error);
    TimedAssignment at;
    ParseTimedAssignment(arg, at, warnings, error);
  }
  return 0;
}
