// IPluginBase: text dumps of the settings and presets, for pasting into an
// effect's constructor as built-in presets.
#include "IPluginBase.h"

#include "Base64.h"
#include "PresetFileIO.h"

#include <charconv>

namespace {

// Stores the message when pError is given and always returns false, so a failed step can end a
// caller with one return.
bool Fail(std::string* pError, const std::string& error) {
  if (pError) {
    *pError = error;
  }
  return false;
}

bool WriteText(const char* fileName, const std::string& text, std::string* pError) {
  std::string error;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  return WriteFileReplacing(fileName, {data, text.size()}, error) || Fail(pError, error);
}

// The text as the body of a C string literal. Octal escapes take exactly
// three digits, so a digit that follows one is never read into it.
std::string EscapeForCString(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += '\\';
      out += static_cast<char>('0' + ((c >> 6) & 7));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// "%.6f" without the locale's decimal separator.
std::string FixedSix(double value) {
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  // Any to_chars failure falls back to zero printed the same way.
  return ec == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

std::string BlobCall(const char* name, const ByteChunk& chunk) {
  // Builds one pasteable line from the escaped name, the Base64 of the chunk's bytes and the
  // chunk's size in bytes before encoding.
  return "MakePresetFromBlob(\"" + EscapeForCString(name) + "\", \"" +
         EncodeBase64(chunk.Data(), static_cast<std::size_t>(chunk.Size())) + "\", " +
         std::to_string(chunk.Size()) + ");\n";
}

} // namespace

// Writes one MakePresetFromNamedParams call holding the parameter count and, for each parameter,
// its enum name and current value. Bools are written as true or false at a 0.5 threshold, ints and
// enums as integers, and others with six decimals. paramEnumNames must hold a name for each
// parameter; a null or empty one stops the dump before any file is written.
bool IPluginBase::DumpPresetSrcCode(const char* fileName, const char* const* paramEnumNames,
                                    std::string* pError) {
  if (!fileName || !fileName[0]) {
    return Fail(pError, "empty file name");
  }
  std::string text;
  {
    // Values are gathered under the mutex so they come from one moment; the file is written after
    // the lock is released.
    Core_MutexLock lock(mMutex);
    text = "  MakePresetFromNamedParams(\"name\", " + std::to_string(NParams());
    for (int i = 0; i < NParams(); ++i) {
      const char* name = paramEnumNames ? paramEnumNames[i] : nullptr;
      if (!name || !name[0]) {
        return Fail(pError, "no name for parameter " + std::to_string(i));
      }
      const IParam* pParam = GetParam(i);
      std::string value;
      switch (pParam->Type()) {
      case IParam::kTypeBool:
        value = pParam->Value() >= 0.5 ? "true" : "false";
        break;
      case IParam::kTypeInt:
      case IParam::kTypeEnum:
        value = std::to_string(pParam->Int());
        break;
      default:
        value = FixedSix(pParam->Value());
        break;
      }
      text += ",\n    " + std::string(name) + ", " + value;
    }
    text += ");\n";
  }
  return WriteText(fileName, text, pError);
}

bool IPluginBase::DumpPresetBlob(const char* fileName, std::string* pError) {
  if (!fileName || !fileName[0]) {
    return Fail(pError, "empty file name");
  }
  std::string text;
  {
    Core_MutexLock lock(mMutex);
    // The current preset index must name a stored preset, or nothing is written.
    const IPreset* pPreset = mPresets.Get(mCurrentPresetIdx);
    if (!pPreset) {
      return Fail(pError, "no current preset to dump");
    }
    // The developer names the preset in the pasted call.
    text = BlobCall("name", pPreset->mChunk);
  }
  return WriteText(fileName, text, pError);
}

bool IPluginBase::DumpBankBlob(const char* fileName, std::string* pError) {
  if (!fileName || !fileName[0]) {
    return Fail(pError, "empty file name");
  }
  std::string text;
  {
    Core_MutexLock lock(mMutex);
    for (int i = 0; i < NPresets(); ++i) {
      const IPreset* pPreset = mPresets.Get(i);
      // Writes one call per preset, each under the preset's stored name.
      text += BlobCall(pPreset->mName, pPreset->mChunk);
    }
  }
  return WriteText(fileName, text, pError);
}
