// `corvel preset save` and `corvel preset show`: program and bank files
// through the plug-in's own loading and saving.
#include "Commands.h"
#include "Corvel.h"
#include "PresetFileFormat.h"
#include "PresetFileIO.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

namespace {

std::string PrintedName(const char* name) {
  return std::string("\"") + name + "\"";
}

// One line per parameter: index, name, plain value and what the plug-in
// displays for it.
void PrintParameters(Corvel& plug) {
  std::printf("  index  name             value  display\n");
  for (int i = 0; i < plug.NParams(); ++i) {
    const IParam& p = *plug.GetParam(i);
    char display[64] = {};
    p.GetDisplayForHost(display);
    std::printf("  %5d  %-15s  %5s  %s\n", i, CorvelParamDisplayName(i),
                FormatValue(p.Value()).c_str(), display);
  }
}

// The name as a program record holds it: a long one is cut to fit its field.
std::string NameAsStored(const char* name) {
  std::vector<std::uint8_t> record;
  AppendProgramRecord(record, PresetFileIdentity{}, name, {});
  const char* field =
      reinterpret_cast<const char*>(record.data() + FXP_HEADER_BYTES - FXP_NAME_BYTES);
  return std::string(field, strnlen(field, FXP_NAME_BYTES));
}

int SavePreset(const PresetOptions& options) {
  auto plug = std::make_unique<Corvel>(IPluginInstanceInfo{});
  for (const ParamAssignment& a : options.sets) {
    plug->SetParameterFromHost(a.index, a.value);
  }
  // The setting becomes the current preset: a bank holds stored presets.
  plug->ModifyCurrentPreset(options.name.empty() ? nullptr : options.name.c_str());
  std::string error;
  const bool bank = options.path.ends_with(".fxb");
  const bool saved = bank ? plug->SaveBankAsFXB(options.path.c_str(), &error)
                          : plug->SaveProgramAsFXP(options.path.c_str(), &error);
  if (!saved) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  // Say what the file holds, not what was asked for.
  const std::string stored = NameAsStored(plug->GetPresetName(0));
  if (stored != plug->GetPresetName(0)) {
    PrintWarning("--name: a program file keeps " + std::to_string(FXP_NAME_BYTES - 1) +
                 " bytes of a name; saved as " + PrintedName(stored.c_str()));
  }
  std::printf("%s: %s %s\n", options.path.c_str(), bank ? "bank with the program" : "program",
              PrintedName(stored.c_str()).c_str());
  return FinishStdout();
}

int ShowPreset(const PresetOptions& options) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(options.path.c_str(), MAX_PRESET_FILE_BYTES, bytes, error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  auto plug = std::make_unique<Corvel>(IPluginInstanceInfo{});
  const bool bank = LooksLikeBankFile(bytes);
  const bool loaded =
      bank ? plug->LoadBankFromBytes(bytes, &error) : plug->LoadProgramFromBytes(bytes, &error);
  if (!loaded) {
    PrintError(options.path + ": refused: " + error);
    return EXIT_RUNTIME_FAILURE;
  }
  if (!bank) {
    std::printf("%s: program %s\n", options.path.c_str(),
                PrintedName(plug->GetPresetName(plug->GetCurrentPresetIdx())).c_str());
    PrintParameters(*plug);
    return FinishStdout();
  }
  // The bank was checked whole, so its count is one the plug-in holds.
  const int nPrograms = static_cast<int>(ReadBigEndian32(bytes.data() + 24));
  const int current = plug->GetCurrentPresetIdx();
  std::printf("%s: bank of %d program%s, current program %d\n", options.path.c_str(), nPrograms,
              nPrograms == 1 ? "" : "s", current);
  for (int i = 0; i < nPrograms; ++i) {
    plug->RestorePreset(i);
    std::printf("program %d %s%s\n", i, PrintedName(plug->GetPresetName(i)).c_str(),
                i == current ? " (current)" : "");
    PrintParameters(*plug);
  }
  return FinishStdout();
}

} // namespace

int RunPreset(const PresetOptions& options) {
  return options.action == PresetOptions::Action::Save ? SavePreset(options) : ShowPreset(options);
}
