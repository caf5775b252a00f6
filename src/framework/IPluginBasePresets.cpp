// IPluginBase: the preset list, its serialisation and the ways presets are
// made and restored.
#include "IPluginBase.h"

#include "Base64.h"
#include "Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// The marker MakePresetFromNamedParams leaves in slots no pair wrote.
constexpr double kUnsetPresetValue = 9.999e-8;

} // namespace

// Writes each preset in list order as name, initialized flag and, only when initialized, its state
// bytes; UnserializePresets reads this same sequence, so the two must change together.
bool IPluginBase::SerializePresets(ByteChunk* pChunk) {
  if (!pChunk) {
    return false;
  }
  for (int i = 0; i < NPresets(); ++i) {
    IPreset* pPreset = mPresets.Get(i);
    pChunk->PutString(pPreset->mName);
    pChunk->PutBool(pPreset->mInitialized);
    // Stops with false when Append reports zero or less, with the earlier presets already in
    // pChunk.
    if (pPreset->mInitialized && pChunk->Append(&pPreset->mChunk) <= 0) {
      return false;
    }
    Trace(TRACE_LOC, "%d %s", i, pPreset->mName);
  }
  return true;
}

// Returns the position after the last read, -1 for a null chunk, or the negative position of a
// failed read, which also ends the loop.
int IPluginBase::UnserializePresets(ByteChunk* pChunk, int startPos) {
  if (!pChunk) {
    return -1;
  }
  Core_String name;
  int pos = startPos;
  for (int i = 0; i < NPresets() && pos >= 0; ++i) {
    IPreset* pPreset = mPresets.Get(i);
    pos = pChunk->GetString(&name, pos);
    pPreset->SetName(name.Get());

    // Starts from the present flag so a skipped read leaves it unchanged.
    bool initialized = pPreset->mInitialized;
    pos = pos >= 0 ? pChunk->GetBool(&initialized, pos) : -1;
    pPreset->mInitialized = initialized;

    if (pPreset->mInitialized) {
      // Loads the preset into the live plug-in itself, so after the loop the plug-in holds the
      // last initialized preset read.
      pos = UnserializeState(pChunk, pos);
      // Rebuild the preset from what the plug-in accepted, not from the input.
      if (pos > 0) {
        pPreset->mChunk.Clear();
        SerializeState(&pPreset->mChunk);
      }
    }
    Trace(TRACE_LOC, "%d %s", i, pPreset->mName);
  }
  // Puts the plug-in back to the current preset, undoing the loop's loads.
  RestorePreset(mCurrentPresetIdx);
  return pos;
}

const char* IPluginBase::GetPresetName(int idx) const {
  const IPreset* pPreset = mPresets.Get(idx);
  return pPreset ? pPreset->mName : "";
}

// An initialized slot is loaded into the plug-in; a free one is filled from the current settings
// under a new user preset name. Only on success does idx become current and the host get told.
bool IPluginBase::RestorePreset(int idx) {
  IPreset* pPreset = mPresets.Get(idx);
  if (!pPreset) {
    return false;
  }
  if (!pPreset->mInitialized) {
    // Capture the present settings into the empty slot. A slot a preset list
    // marked empty may still hold its old bytes: a state appended to them
    // would be read back wrong, and shift every preset saved after it.
    char name[MAX_PRESET_NAME_LEN];
    MakeDefaultUserPresetName(&mPresets, name);
    pPreset->mInitialized = true;
    pPreset->SetName(name);
    pPreset->mChunk.Clear();
    if (!SerializeState(&pPreset->mChunk)) {
      return false;
    }
  } else if (UnserializeState(&pPreset->mChunk, 0) <= 0) {
    return false;
  }
  mCurrentPresetIdx = idx;
  PresetsChangedByHost();
  RedrawParamControls();
  return true;
}

// The first exact name match wins; null, empty or unknown names give false.
bool IPluginBase::RestorePreset(const char* name) {
  if (!name || !name[0]) {
    return false;
  }
  for (int i = 0; i < NPresets(); ++i) {
    if (std::strcmp(mPresets.Get(i)->mName, name) == 0) {
      return RestorePreset(i);
    }
  }
  return false;
}

// A null or empty name keeps the preset's old name.
void IPluginBase::ModifyCurrentPreset(const char* name) {
  IPreset* pPreset = mPresets.Get(mCurrentPresetIdx);
  if (!pPreset) {
    return;
  }
  pPreset->mChunk.Clear();
  SerializeState(&pPreset->mChunk);
  if (name && name[0]) {
    pPreset->SetName(name);
  }
  Trace(TRACE_LOC, "%d %s", mCurrentPresetIdx, pPreset->mName);
}

// Null when no slot is free, which each caller treats as nothing to do; otherwise the slot is
// marked initialized with an empty chunk for the caller to fill.
IPreset* IPluginBase::TakeNextUninitializedPreset(const char* name) {
  IPreset* pPreset = GetNextUninitializedPreset(&mPresets);
  if (pPreset) {
    pPreset->mInitialized = true;
    pPreset->SetName(name ? name : "Empty");
    pPreset->mChunk.Clear(); // stale bytes of a slot marked empty, as above
  }
  return pPreset;
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets) {
  for (int i = 0; i < nPresets; ++i) {
    if (IPreset* pPreset = TakeNextUninitializedPreset(name)) {
      SerializeState(&pPreset->mChunk);
    }
  }
}

// One variadic value per parameter in index order: bool, int and enum parameters must be passed as
// int, all others as double, since va_arg must name the promoted type passed; each is stored as a
// double.
void IPluginBase::MakePreset(const char* name, ...) {
  IPreset* pPreset = TakeNextUninitializedPreset(name);
  if (!pPreset) {
    return;
  }
  va_list vp;
  va_start(vp, name);
  for (int i = 0; i < NParams(); ++i) {
    IParam::EParamType type = GetParam(i)->Type();
    double v = (type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum)
                   ? static_cast<double>(va_arg(vp, int))
                   : va_arg(vp, double);
    pPreset->mChunk.Put(&v);
  }
  va_end(vp);
}

// Pairs of parameter index and value follow, typed as in MakePreset. E.g. with 3 parameters and
// one pair (2, 0.5), slots 0 and 1 take the parameters' current values and slot 2 stores 0.5.
void IPluginBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...) {
  IPreset* pPreset = TakeNextUninitializedPreset(name);
  if (!pPreset) {
    return;
  }
  std::vector<double> values(static_cast<size_t>(NParams()), kUnsetPresetValue);
  va_list vp;
  va_start(vp, nParamsNamed);
  for (int k = 0; k < nParamsNamed; ++k) {
    int idx = va_arg(vp, int);
    const IParam* pParam = GetParam(idx);
    if (!pParam) {
      // The type of the value that follows is unknown: stop reading pairs.
      break;
    }
    IParam::EParamType type = pParam->Type();
    values[static_cast<size_t>(idx)] =
        (type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum)
            ? static_cast<double>(va_arg(vp, int))
            : va_arg(vp, double);
  }
  va_end(vp);
  for (int i = 0; i < NParams(); ++i) {
    double v = values[static_cast<size_t>(i)];
    if (v == kUnsetPresetValue) {
      v = GetParam(i)->Value();
    }
    pPreset->mChunk.Put(&v);
  }
}

void IPluginBase::MakePresetFromChunk(const char* name, ByteChunk* pChunk) {
  if (IPreset* pPreset = TakeNextUninitializedPreset(name)) {
    pPreset->mChunk.Append(pChunk);
  }
}

// A zero or negative sizeOfChunk skips decoding and gives a preset with an empty state.
void IPluginBase::MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk) {
  ByteChunk decoded;
  decoded.Resize(std::max(sizeOfChunk, 0));
  if (decoded.Size() > 0) {
    DecodeBase64(blob, decoded.Data(), decoded.Size());
  }
  MakePresetFromChunk(name, &decoded);
}

// Loops NPresets times so every free slot gets the current state, named "Empty".
void IPluginBase::EnsureDefaultPreset() {
  for (int i = 0; i < NPresets(); ++i) {
    if (IPreset* pPreset = TakeNextUninitializedPreset("Empty")) {
      SerializeState(&pPreset->mChunk);
    }
  }
}

void IPluginBase::PruneUninitializedPresets() {
  // Walks backward, so deleting slot i never shifts a slot not yet checked.
  for (int i = NPresets() - 1; i >= 0; --i) {
    if (!mPresets.Get(i)->mInitialized) {
      mPresets.Delete(i, true);
    }
  }
}
