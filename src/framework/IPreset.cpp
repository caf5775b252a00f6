/*
 * Presets start named "empty", SetName stores a name through CopyFixedText, and the free helpers
 * find the first uninitialized preset and number new user preset names.
 */
#include "IPreset.h"

#include "FixedText.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kUserPresetName = "user preset";
}

IPreset::IPreset() {
  SetName("empty");
}

void IPreset::SetName(const char* name) {
  CopyFixedText(mName, name);
}

IPreset* GetNextUninitializedPreset(const Core_PtrList<IPreset>* pPresets) {
  if (!pPresets) {
    return nullptr;
  }
  for (int i = 0; i < pPresets->GetSize(); ++i) {
    IPreset* pPreset = pPresets->Get(i);
    if (!pPreset->mInitialized) {
      return pPreset;
    }
  }
  return nullptr;
}

void MakeDefaultUserPresetName(const Core_PtrList<IPreset>* pPresets, char* out) {
  int nUser = 0;
  for (int i = 0; pPresets && i < pPresets->GetSize(); ++i) {
    // Any name containing the text counts, so "user preset 1" and "user preset 2" yield "user
    // preset 3".
    if (std::strstr(pPresets->Get(i)->mName, kUserPresetName)) {
      ++nUser;
    }
  }
  std::snprintf(out, MAX_PRESET_NAME_LEN, "%s %d", kUserPresetName, nUser + 1);
}
