// IPreset: one preset of the plug-in's preset list, and the free functions
// over such a list.
#pragma once

#include "ByteChunk.h"
#include "Core_PtrList.h"

constexpr int MAX_PRESET_NAME_LEN = 256;

struct IPreset {
  IPreset();

  bool mInitialized = false;
  char mName[MAX_PRESET_NAME_LEN]; // "empty" until made
  ByteChunk mChunk;                // the state as SerializeState wrote it

  void SetName(const char* name);
};

// The first preset not yet holding a state, or null.
IPreset* GetNextUninitializedPreset(const Core_PtrList<IPreset>* pPresets);

// "user preset N", N = 1 + the number of presets whose name contains
// "user preset". out holds MAX_PRESET_NAME_LEN chars.
void MakeDefaultUserPresetName(const Core_PtrList<IPreset>* pPresets, char* out);
