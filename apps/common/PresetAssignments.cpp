/*
 * Reads a program or bank file, up to MAX_PRESET_FILE_BYTES, and parses it against Corvel's id,
 * parameter count and single preset. It then turns the chosen program's normalized values into one
 * plain assignment for each parameter.
 */
#include "PresetAssignments.h"

#include "CorvelIdentity.h"
#include "CorvelParams.h"
#include "MakeFourCharCode.h"
#include "PresetFileFormat.h"
#include "PresetFileIO.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace {

// Corvel keeps its parameters (no chunk) and one preset.
constexpr int CORVEL_PRESETS = 1;

} // namespace

bool ReadPresetAssignments(const std::string& path, std::vector<ParamAssignment>& out,
                           std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path.c_str(), MAX_PRESET_FILE_BYTES, bytes, error)) {
    return false;
  }
  const PresetFileTarget target{MakeFourCharCode(CORVEL_UNIQUE_ID), kNumCorvelParams,
                                CORVEL_PRESETS, false};
  ParsedProgram program;
  bool parsed = false;
  if (LooksLikeBankFile(bytes)) {
    ParsedBank bank;
    parsed = ParseBankFile(bytes, target, bank, error);
    // When currentProgram is outside the bank's programs, program stays empty and the defaults
    // below are used.
    if (parsed && static_cast<std::size_t>(bank.currentProgram) < bank.programs.size()) {
      program = bank.programs[static_cast<std::size_t>(bank.currentProgram)];
    }
  } else {
    parsed = ParseProgramFile(bytes, target, program, error);
  }
  if (!parsed) {
    // The parser's message gets the path in front of it, so the caller's message names the file.
    error = path + ": " + error;
    return false;
  }
  out.clear();
  for (int i = 0; i < kNumCorvelParams; ++i) {
    const CorvelParamInfo& info = CORVEL_PARAMS[static_cast<std::size_t>(i)];
    // An uninitialised parameter keeps the range 0..1 and the default 0.
    const double lo = info.initialised ? info.minValue : 0.0;
    const double hi = info.initialised ? info.maxValue : 1.0;
    double value = info.initialised ? info.defaultValue : 0.0;
    // With no values, each parameter takes its default, or 0 when uninitialised.
    if (!program.values.empty()) {
      const double n = program.values[static_cast<std::size_t>(i)];
      // Adding 0.5 before flooring rounds halves upward. For example, a range of 0..20 with n =
      // 0.76 gives 15.2 + 0.5 = 15.7, which floors to 15.
      value = std::floor(lo + (hi - lo) * n + 0.5);
    }
    out.push_back({i, value});
  }
  return true;
}
