// One body for the program and bank file targets: the bytes go to a fresh
// Corvel and to a plug-in that keeps chunks. A refused file must change
// nothing; a taken one must save and load again to the same bytes.
#pragma once

#include "FuzzPlugins.h"

#include <memory>
#include <span>

inline void FuzzPresetFile(std::span<const std::uint8_t> bytes, bool bank) {
  auto load = [bank](IPluginBase& plug, std::span<const std::uint8_t> file) {
    return bank ? plug.LoadBankFromBytes(file) : plug.LoadProgramFromBytes(file);
  };
  auto make = [bank](IPluginBase& plug, std::vector<std::uint8_t>& out) {
    return bank ? plug.MakeBankFile(out) : plug.MakeProgramFile(out);
  };
  std::unique_ptr<IPluginBase> plugs[] = {std::make_unique<Corvel>(IPluginInstanceInfo{}),
                                          std::make_unique<FuzzChunkPlugin>()};
  for (auto& plug : plugs) {
    const FuzzSettings before = SettingsOf(*plug);
    if (!load(*plug, bytes)) {
      FuzzCheck(SettingsOf(*plug) == before);
      continue;
    }
    std::vector<std::uint8_t> saved, again;
    FuzzCheck(make(*plug, saved));
    FuzzCheck(load(*plug, saved));
    FuzzCheck(make(*plug, again));
    FuzzCheck(saved == again);
  }
}
