// One body for the program and bank file targets: the bytes go to Corvel and
// to a plug-in that keeps chunks, each as it was built. A refused file must
// change nothing; a taken one must save and load again to the same bytes.
#pragma once

#include "FuzzPlugins.h"

#include <span>

inline void FuzzPresetFile(std::span<const std::uint8_t> bytes, bool bank) {
  static FuzzReusable<Corvel> corvel{IPluginInstanceInfo{}};
  static FuzzReusable<FuzzChunkPlugin> chunks;

  auto check = [&](auto& plug) {
    const auto load = [&](std::span<const std::uint8_t> file) {
      return bank ? plug.LoadBankFromBytes(file) : plug.LoadProgramFromBytes(file);
    };
    const auto make = [&](std::vector<std::uint8_t>& out) {
      return bank ? plug.MakeBankFile(out) : plug.MakeProgramFile(out);
    };
    if (!load(bytes)) {
      FuzzCheck(SettingsMatch(plug, plug.Built()));
    } else {
      std::vector<std::uint8_t> saved, again;
      FuzzCheck(make(saved));
      FuzzCheck(load(saved));
      FuzzCheck(make(again));
      FuzzCheck(saved == again);
    }
    plug.PutBack();
  };
  check(corvel);
  check(chunks);
}
