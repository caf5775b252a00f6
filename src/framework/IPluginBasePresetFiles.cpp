// IPluginBase: program (fxp) and bank (fxb) files.
#include "IPluginBase.h"

#include "PresetFileFormat.h"
#include "PresetFileIO.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::int32_t PLUGIN_CHUNK_MAGIC = 0x70666674;
constexpr std::int32_t PLUGIN_CHUNK_VERSION = 0x00010000;

bool Fail(std::string* pError, const std::string& error) {
  if (pError) {
    *pError = error;
  }
  return false;
}

// Everything a bank in the opaque-chunk form may change, so a chunk the
// plug-in refuses halfway can be undone.
struct PresetListSnapshot {
  // Each entry is a deep copy of one preset's flag, name and chunk bytes.
  struct Entry {
    bool initialized;
    std::string name;
    std::vector<std::uint8_t> chunk;
  };
  std::vector<Entry> entries;
  int currentIdx = 0;

  void Take(Core_PtrList<IPreset>& presets, int current) {
    entries.clear();
    for (int i = 0; i < presets.GetSize(); ++i) {
      const IPreset* p = presets.Get(i);
      const std::uint8_t* data = p->mChunk.Data();
      entries.push_back(
          {p->mInitialized, p->mName, std::vector<std::uint8_t>(data, data + p->mChunk.Size())});
    }
    currentIdx = current;
  }

  // Entries are matched to presets by index, so the preset list must have the same length as when
  // Take ran.
  void Put(Core_PtrList<IPreset>& presets) const {
    for (int i = 0; i < presets.GetSize(); ++i) {
      IPreset* p = presets.Get(i);
      const Entry& e = entries[static_cast<std::size_t>(i)];
      p->mInitialized = e.initialized;
      p->SetName(e.name.c_str());
      p->mChunk.Clear();
      p->mChunk.PutBytes(e.chunk.data(), static_cast<int>(e.chunk.size()));
    }
  }
};

} // namespace

// The chunk starts over with the magic and the version, eight bytes in all; state written after
// them is found by GetPluginVerFromChunk.
void IPluginBase::InitChunkWithPluginVer(ByteChunk* pChunk) {
  if (!pChunk) {
    return;
  }
  pChunk->Clear();
  pChunk->Put(&PLUGIN_CHUNK_MAGIC);
  pChunk->Put(&PLUGIN_CHUNK_VERSION);
}

// Without the magic at *pPos it returns 0 and leaves *pPos untouched, so a chunk without the
// header is read from where it began. With the magic, *pPos lands after the version, or goes
// negative when the version cannot be read.
int IPluginBase::GetPluginVerFromChunk(ByteChunk* pChunk, int* pPos) {
  if (!pChunk || !pPos) {
    return 0;
  }
  std::int32_t magic = 0;
  if (pChunk->Get(&magic, *pPos) < 0 || magic != PLUGIN_CHUNK_MAGIC) {
    return 0;
  }
  std::int32_t version = 0;
  *pPos = pChunk->Get(&version, *pPos + static_cast<int>(sizeof magic));
  return version;
}

// Under mMutex, writes the current state as one program. With mStateChunks set it writes an opaque
// chunk after the plug-in header; otherwise it writes each parameter's normalized value as a
// float. A failing SerializeState returns false with out left empty.
bool IPluginBase::MakeProgramFile(std::vector<std::uint8_t>& out) {
  Core_MutexLock lock(mMutex);
  out.clear();
  const PresetFileIdentity id{mUniqueID, GetEffectVersion(true)};
  const char* name = GetPresetName(mCurrentPresetIdx);
  if (mStateChunks) {
    ByteChunk chunk;
    InitChunkWithPluginVer(&chunk);
    if (!SerializeState(&chunk)) {
      return false;
    }
    AppendChunkProgram(out, id, name, NParams(),
                       {chunk.Data(), static_cast<std::size_t>(chunk.Size())});
    return true;
  }
  std::vector<float> values(static_cast<std::size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i) {
    values[static_cast<std::size_t>(i)] = static_cast<float>(GetParam(i)->GetNormalized());
  }
  AppendProgramRecord(out, id, name, values);
  return true;
}

bool IPluginBase::MakeBankFile(std::vector<std::uint8_t>& out) {
  Core_MutexLock lock(mMutex);
  out.clear();
  const PresetFileIdentity id{mUniqueID, GetEffectVersion(true)};
  AppendBankHeader(out, id, mStateChunks, NPresets(), mCurrentPresetIdx);
  if (mStateChunks) {
    ByteChunk chunk;
    InitChunkWithPluginVer(&chunk);
    if (!SerializePresets(&chunk)) {
      return false;
    }
    // The opaque chunk is stored as its byte size in big-endian 32 bits, followed by the bytes.
    AppendBigEndian32(out, static_cast<std::uint32_t>(chunk.Size()));
    out.insert(out.end(), chunk.Data(), chunk.Data() + chunk.Size());
    FinishFileSize(out, 0);
    return true;
  }
  std::vector<float> values(static_cast<std::size_t>(NParams()));
  for (int p = 0; p < NPresets(); ++p) {
    const IPreset* pPreset = mPresets.Get(p);
    for (int i = 0; i < NParams(); ++i) {
      // A preset's chunk holds one plain double per parameter; what it lacks
      // (or holds as not-a-number) is written as 0.0 would be.
      double v = 0.0;
      // Parameter i's value sits at byte i * 8 of the preset's chunk and is converted with
      // GetNormalized(v) before going out as a float.
      pPreset->mChunk.Get(&v, i * static_cast<int>(sizeof v));
      if (std::isnan(v)) {
        v = 0.0;
      }
      values[static_cast<std::size_t>(i)] = static_cast<float>(GetParam(i)->GetNormalized(v));
    }
    AppendProgramRecord(out, id, pPreset->mName, values);
  }
  FinishFileSize(out, 0);
  return true;
}

// When RestorePreset refuses idx, an index in range still becomes current. The parameters as they
// stand are then pushed to OnParamChange and to the editor.
void IPluginBase::SelectPresetAfterLoad(int idx) {
  if (!RestorePreset(idx)) {
    if (idx >= 0 && idx < NPresets()) {
      mCurrentPresetIdx = idx;
    }
    OnParamReset();
    RedrawParamControls();
  }
}

// Runs with mMutex held by LoadProgramFromBytes. The chunk form copies the file's chunk, steps
// over the plug-in header when present and snapshots the current state first. A chunk that the
// plug-in reads as 0 or negative is then undone by reading the snapshot back.
bool IPluginBase::ApplyProgramFile(std::span<const std::uint8_t> bytes, std::string& error) {
  const PresetFileTarget target{mUniqueID, NParams(), NPresets(), mStateChunks};
  ParsedProgram program;
  if (!ParseProgramFile(bytes, target, program, error)) {
    return false;
  }
  if (program.isChunk) {
    ByteChunk chunk;
    chunk.PutBytes(bytes.data() + program.chunkOffset, static_cast<int>(program.chunkSize));
    int pos = 0;
    GetPluginVerFromChunk(&chunk, &pos);
    ByteChunk before;
    SerializeState(&before);
    if (pos < 0 || UnserializeState(&chunk, pos) <= 0) {
      UnserializeState(&before, 0);
      error = "the plug-in refused the program's chunk";
      return false;
    }
  } else {
    for (int i = 0; i < NParams(); ++i) {
      GetParam(i)->SetNormalized(program.values[static_cast<std::size_t>(i)]);
    }
  }
  // The loaded values are stored into the current preset under the file's name, and that preset is
  // then selected again.
  ModifyCurrentPreset(program.name.c_str());
  SelectPresetAfterLoad(mCurrentPresetIdx);
  InformHostOfProgramChange();
  return true;
}

bool IPluginBase::ApplyBankFile(std::span<const std::uint8_t> bytes, std::string& error) {
  const PresetFileTarget target{mUniqueID, NParams(), NPresets(), mStateChunks};
  ParsedBank bank;
  if (!ParseBankFile(bytes, target, bank, error)) {
    return false;
  }
  // The opaque bank replaces every preset at once. The preset list, current index and parameter
  // state are saved first, so a refusal restores all three and redraws the editor.
  if (bank.isChunk) {
    ByteChunk chunk;
    chunk.PutBytes(bytes.data() + bank.chunkOffset, static_cast<int>(bank.chunkSize));
    int pos = 0;
    GetPluginVerFromChunk(&chunk, &pos);
    PresetListSnapshot presets;
    presets.Take(mPresets, mCurrentPresetIdx);
    ByteChunk state;
    SerializeState(&state);
    if (pos < 0 || UnserializePresets(&chunk, pos) < 0) {
      presets.Put(mPresets);
      mCurrentPresetIdx = presets.currentIdx;
      UnserializeState(&state, 0);
      RedrawParamControls();
      error = "the plug-in refused the bank's chunk";
      return false;
    }
    InformHostOfProgramChange();
    return true;
  }
  // Each program i makes preset i current, overwrites the parameters with the file's normalized
  // values and stores them back under the file's name. Afterwards the bank's current program is
  // selected.
  for (std::size_t i = 0; i < bank.programs.size(); ++i) {
    const ParsedProgram& program = bank.programs[i];
    // A stored preset that cannot be read is overwritten all the same.
    if (!RestorePreset(static_cast<int>(i))) {
      mCurrentPresetIdx = static_cast<int>(i);
    }
    for (int p = 0; p < NParams(); ++p) {
      GetParam(p)->SetNormalized(program.values[static_cast<std::size_t>(p)]);
    }
    ModifyCurrentPreset(program.name.c_str());
  }
  SelectPresetAfterLoad(bank.currentProgram);
  InformHostOfProgramChange();
  return true;
}

bool IPluginBase::LoadProgramFromBytes(std::span<const std::uint8_t> bytes, std::string* pError) {
  // The lock covers the whole apply, which takes none of its own.
  Core_MutexLock lock(mMutex);
  std::string error;
  return ApplyProgramFile(bytes, error) || Fail(pError, error);
}

bool IPluginBase::LoadBankFromBytes(std::span<const std::uint8_t> bytes, std::string* pError) {
  Core_MutexLock lock(mMutex);
  std::string error;
  return ApplyBankFile(bytes, error) || Fail(pError, error);
}

bool IPluginBase::SaveProgramAsFXP(const char* fileName, std::string* pError) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!fileName || !fileName[0]) {
    return Fail(pError, "empty file name");
  }
  // MakeProgramFile takes the mutex itself, and the file is written after it is released.
  if (!MakeProgramFile(bytes)) {
    return Fail(pError, "the plug-in could not write its state");
  }
  return WriteFileReplacing(fileName, bytes, error) || Fail(pError, error);
}

bool IPluginBase::SaveBankAsFXB(const char* fileName, std::string* pError) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!fileName || !fileName[0]) {
    return Fail(pError, "empty file name");
  }
  if (!MakeBankFile(bytes)) {
    return Fail(pError, "the plug-in could not write its presets");
  }
  return WriteFileReplacing(fileName, bytes, error) || Fail(pError, error);
}

// Reads at most MAX_PRESET_FILE_BYTES. A read error is passed on as given, while a parse error is
// prefixed with the file name.
bool IPluginBase::LoadProgramFromFXP(const char* fileName, std::string* pError) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(fileName, MAX_PRESET_FILE_BYTES, bytes, error)) {
    return Fail(pError, error);
  }
  if (!LoadProgramFromBytes(bytes, &error)) {
    return Fail(pError, std::string(fileName) + ": " + error);
  }
  return true;
}

bool IPluginBase::LoadBankFromFXB(const char* fileName, std::string* pError) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(fileName, MAX_PRESET_FILE_BYTES, bytes, error)) {
    return Fail(pError, error);
  }
  if (!LoadBankFromBytes(bytes, &error)) {
    return Fail(pError, std::string(fileName) + ": " + error);
  }
  return true;
}
