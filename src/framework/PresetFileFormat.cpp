/*
 * Reads and writes the program and bank layouts described in the header. Each parser checks in a
 * fixed order. CheckHeader first proves the header length, start magic and plug-in id, so later
 * Field reads lie inside the bytes; the format magic then picks the parameter or chunk form, and
 * CheckByteSize ties both the byte size field and the real length to what that form needs.
 * Parameter records go through ParseProgramRecord, alone for a program file or once per record of
 * a bank. The writers append each header with a zero byte size, and FinishFileSize fills it in
 * once the record or bank is complete.
 */
#include "PresetFileFormat.h"

#include "MakeFourCharCode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t CHUNK_MAGIC = MakeFourCharCode("CcnK");
constexpr std::uint32_t PROGRAM_MAGIC = MakeFourCharCode("FxCk");
constexpr std::uint32_t PROGRAM_CHUNK_MAGIC = MakeFourCharCode("FPCh");
constexpr std::uint32_t BANK_MAGIC = MakeFourCharCode("FxBk");
constexpr std::uint32_t BANK_CHUNK_MAGIC = MakeFourCharCode("FBCh");
constexpr std::uint32_t PROGRAM_FORMAT_VERSION = 1;
constexpr std::uint32_t BANK_FORMAT_VERSION = 2;

// Field offsets shared by both layouts.
constexpr std::size_t OFF_BYTE_SIZE = 4;
constexpr std::size_t OFF_FORMAT_MAGIC = 8;
constexpr std::size_t OFF_FORMAT_VERSION = 12;
constexpr std::size_t OFF_FX_ID = 16;
constexpr std::size_t OFF_FX_VERSION = 20;
constexpr std::size_t OFF_COUNT = 24; // parameters of a program, programs of a bank
constexpr std::size_t OFF_NAME = 28;
// Same offset as the name: a program puts its name here, a bank its current program index.
constexpr std::size_t OFF_CURRENT_PROGRAM = 28;
// What the byte size field does not count: the chunk magic and itself.
constexpr std::size_t SIZE_FIELD_END = 8;

// Reads four bytes at offset with no bounds check; callers must first prove offset + 4 fits, as
// CheckHeader and CheckByteSize do.
std::uint32_t Field(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return ReadBigEndian32(bytes.data() + offset);
}

// Renders a code as four characters for error messages, showing any byte outside printable ASCII
// as ?.
std::string FourCC(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>(code >> shift);
    text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return text;
}

// E.g. 10 parameters take 56 + 40 = 96 bytes, whose byte size field reads 88.
std::size_t ProgramRecordBytes(int nParams) {
  return FXP_HEADER_BYTES + 4u * static_cast<std::size_t>(nParams);
}

// The length check comes first so the magic at 0 and the id at 16 are read inside the bytes; the
// format magic and version are left to the callers because they differ between forms.
bool CheckHeader(std::span<const std::uint8_t> bytes, std::size_t headerBytes, const char* what,
                 int uniqueID, std::string& error) {
  if (bytes.size() < headerBytes) {
    error = std::string("truncated ") + what + ": " + std::to_string(bytes.size()) +
            " bytes, the header alone takes " + std::to_string(headerBytes);
    return false;
  }
  if (Field(bytes, 0) != CHUNK_MAGIC) {
    error = std::string("not a ") + what + " (no \"CcnK\" at its start)";
    return false;
  }
  if (Field(bytes, OFF_FX_ID) != static_cast<std::uint32_t>(uniqueID)) {
    error = std::string(what) + " for another plug-in (id \"" + FourCC(Field(bytes, OFF_FX_ID)) +
            "\", expected \"" + FourCC(static_cast<std::uint32_t>(uniqueID)) + "\")";
    return false;
  }
  return true;
}

bool CheckByteSize(std::span<const std::uint8_t> bytes, std::size_t expectedTotal, const char* what,
                   std::string& error) {
  const std::uint32_t byteSize = Field(bytes, OFF_BYTE_SIZE);
  // Both the real length and the header's field must agree with the layout: a 96-byte program must
  // be 96 bytes long and its field must read 88.
  if (bytes.size() != expectedTotal || byteSize != expectedTotal - SIZE_FIELD_END) {
    error = std::string(what) + " size does not match: the header counts " +
            std::to_string(byteSize) + " bytes after its size field, the layout needs " +
            std::to_string(expectedTotal - SIZE_FIELD_END) + " and the file has " +
            std::to_string(bytes.size() - SIZE_FIELD_END);
    return false;
  }
  return true;
}

// The name field must hold its terminator: a name that fills all 28 bytes
// was cut or is not a name.
bool ReadName(const std::uint8_t* field, std::string& name, std::string& error) {
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(field, 0, FXP_NAME_BYTES));
  if (!end) {
    error = "program name has no terminator";
    return false;
  }
  name.assign(reinterpret_cast<const char*>(field), static_cast<std::size_t>(end - field));
  return true;
}

// A "FxCk" record of exactly ProgramRecordBytes(nParams) bytes.
bool ParseProgramRecord(std::span<const std::uint8_t> record, const PresetFileTarget& target,
                        ParsedProgram& out, std::string& error) {
  // Start magic, byte size and id are checked by each caller before this; what remains is format,
  // version, count, name and values, and each refusal sets error.
  if (Field(record, OFF_FORMAT_MAGIC) != PROGRAM_MAGIC) {
    error = "program of format \"" + FourCC(Field(record, OFF_FORMAT_MAGIC)) +
            "\" where a parameter list (\"FxCk\") was expected";
    return false;
  }
  if (Field(record, OFF_FORMAT_VERSION) != PROGRAM_FORMAT_VERSION) {
    error = "program format version " + std::to_string(Field(record, OFF_FORMAT_VERSION)) +
            ", expected 1";
    return false;
  }
  const std::uint32_t count = Field(record, OFF_COUNT);
  if (count != static_cast<std::uint32_t>(target.nParams)) {
    error = "program of " + std::to_string(count) + " parameters, the plug-in has " +
            std::to_string(target.nParams);
    return false;
  }
  if (!ReadName(record.data() + OFF_NAME, out.name, error)) {
    return false;
  }
  out.isChunk = false;
  out.values.resize(static_cast<std::size_t>(target.nParams));
  for (std::size_t i = 0; i < out.values.size(); ++i) {
    // Each value is a big-endian field reinterpreted bit for bit as a float.
    const float v = std::bit_cast<float>(Field(record, FXP_HEADER_BYTES + 4 * i));
    if (!std::isfinite(v)) {
      error = "parameter " + std::to_string(i) + " is not a number";
      return false;
    }
    // NaN and infinities were refused above; finite values outside the range are pulled in, e.g.
    // 1.5 to 1.0 and -0.2 to 0.0.
    out.values[i] = std::clamp(v, 0.0f, 1.0f);
  }
  return true;
}

} // namespace

// Most significant byte first: 258 appends 00 00 01 02.
void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// The inverse of AppendBigEndian32; p must point to four readable bytes.
std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

bool LooksLikeBankFile(std::span<const std::uint8_t> bytes) {
  // Needs the twelve bytes up to the format magic. Only that field is looked at, so a true result
  // still needs ParseBankFile.
  if (bytes.size() < OFF_FORMAT_MAGIC + 4) {
    return false;
  }
  const std::uint32_t magic = Field(bytes, OFF_FORMAT_MAGIC);
  return magic == BANK_MAGIC || magic == BANK_CHUNK_MAGIC;
}

bool ParseProgramFile(std::span<const std::uint8_t> bytes, const PresetFileTarget& target,
                      ParsedProgram& out, std::string& error) {
  if (!CheckHeader(bytes, FXP_HEADER_BYTES, "program file", target.uniqueID, error)) {
    return false;
  }
  // The "FxCk" form goes straight to the size check and ParseProgramRecord, which checks its own
  // version; the "FPCh" form checks its version here.
  const std::uint32_t magic = Field(bytes, OFF_FORMAT_MAGIC);
  if (magic == PROGRAM_MAGIC) {
    return CheckByteSize(bytes, ProgramRecordBytes(target.nParams), "program file", error) &&
           ParseProgramRecord(bytes, target, out, error);
  }
  if (magic != PROGRAM_CHUNK_MAGIC) {
    error = "program file of unknown format \"" + FourCC(magic) + "\"";
    return false;
  }
  if (!target.doesChunks) {
    error = "program file holds an opaque chunk (\"FPCh\"); this plug-in keeps parameters";
    return false;
  }
  if (Field(bytes, OFF_FORMAT_VERSION) != PROGRAM_FORMAT_VERSION) {
    error = "program format version " + std::to_string(Field(bytes, OFF_FORMAT_VERSION)) +
            ", expected 1";
    return false;
  }
  // The chunk size field sits right after the 56-byte header, so four more bytes must exist before
  // it is read.
  if (bytes.size() < FXP_HEADER_BYTES + 4) {
    error = "truncated program file: no chunk size";
    return false;
  }
  // The total is the header, the size field and the chunk: a 100-byte chunk makes a 160-byte file
  // whose byte size reads 152.
  if (!CheckByteSize(bytes, FXP_HEADER_BYTES + 4 + Field(bytes, FXP_HEADER_BYTES), "program file",
                     error)) {
    return false;
  }
  if (!ReadName(bytes.data() + OFF_NAME, out.name, error)) {
    return false;
  }
  out.isChunk = true;
  out.values.clear();
  // The chunk is not copied: chunkOffset and chunkSize index into bytes, so the caller must read
  // it from those same bytes.
  out.chunkOffset = FXP_HEADER_BYTES + 4;
  out.chunkSize = bytes.size() - out.chunkOffset;
  return true;
}

bool ParseBankFile(std::span<const std::uint8_t> bytes, const PresetFileTarget& target,
                   ParsedBank& out, std::string& error) {
  if (!CheckHeader(bytes, FXB_HEADER_BYTES, "bank file", target.uniqueID, error)) {
    return false;
  }
  const std::uint32_t version = Field(bytes, OFF_FORMAT_VERSION);
  // Version 1 banks differ only in leaving the current program unset (zero).
  if (version != 1 && version != BANK_FORMAT_VERSION) {
    error = "bank format version " + std::to_string(version) + ", expected 2";
    return false;
  }
  const std::uint32_t nPrograms = Field(bytes, OFF_COUNT);
  const std::uint32_t current = Field(bytes, OFF_CURRENT_PROGRAM);
  // The program count is bounded here before it enters the size product below, and current must
  // name a plug-in preset even in a chunk bank.
  if (nPrograms > static_cast<std::uint32_t>(target.nPresets)) {
    error = "bank of " + std::to_string(nPrograms) + " programs, the plug-in has " +
            std::to_string(target.nPresets);
    return false;
  }
  if (current >= static_cast<std::uint32_t>(target.nPresets)) {
    error = "bank's current program " + std::to_string(current) + " is not one of the plug-in's " +
            std::to_string(target.nPresets);
    return false;
  }
  out.currentProgram = static_cast<int>(current);
  out.programs.clear();
  const std::uint32_t magic = Field(bytes, OFF_FORMAT_MAGIC);
  if (magic == BANK_MAGIC) {
    const std::size_t recordBytes = ProgramRecordBytes(target.nParams);
    // E.g. two programs of 10 parameters need 156 + 2 * 96 = 348 bytes and a byte size of 340.
    if (!CheckByteSize(bytes, FXB_HEADER_BYTES + nPrograms * recordBytes, "bank file", error)) {
      return false;
    }
    out.isChunk = false;
    out.programs.resize(nPrograms);
    for (std::uint32_t i = 0; i < nPrograms; ++i) {
      const auto record = bytes.subspan(FXB_HEADER_BYTES + i * recordBytes, recordBytes);
      std::string why;
      // Each record repeats the file-level checks that ParseProgramRecord leaves to its caller.
      // The first refused record ends the parse, with its index in the message and out.programs
      // partly filled.
      if (Field(record, 0) != CHUNK_MAGIC) {
        why = "no \"CcnK\" at its start";
      } else if (Field(record, OFF_BYTE_SIZE) != recordBytes - SIZE_FIELD_END) {
        why = "its size field counts " + std::to_string(Field(record, OFF_BYTE_SIZE)) + " bytes";
      } else if (Field(record, OFF_FX_ID) != static_cast<std::uint32_t>(target.uniqueID)) {
        why = "it is for another plug-in";
      } else {
        // Its result is not needed: every refusal in ParseProgramRecord writes a reason, so a
        // non-empty why alone marks failure.
        ParseProgramRecord(record, target, out.programs[i], why);
      }
      if (!why.empty()) {
        error = "bank program " + std::to_string(i) + ": " + why;
        return false;
      }
    }
    return true;
  }
  if (magic != BANK_CHUNK_MAGIC) {
    error = "bank file of unknown format \"" + FourCC(magic) + "\"";
    return false;
  }
  if (!target.doesChunks) {
    error = "bank file holds an opaque chunk (\"FBCh\"); this plug-in keeps parameters";
    return false;
  }
  if (bytes.size() < FXB_HEADER_BYTES + 4) {
    error = "truncated bank file: no chunk size";
    return false;
  }
  // A chunk bank is the 156-byte header, the chunk size field at 156 and then the chunk;
  // out.programs stays empty.
  if (!CheckByteSize(bytes, FXB_HEADER_BYTES + 4 + Field(bytes, FXB_HEADER_BYTES), "bank file",
                     error)) {
    return false;
  }
  out.isChunk = true;
  out.chunkOffset = FXB_HEADER_BYTES + 4;
  out.chunkSize = bytes.size() - out.chunkOffset;
  return true;
}

namespace {

// Appends the seven 32-bit fields and the 28-byte name, 56 bytes in all, with the byte size left
// zero.
void AppendProgramHeader(std::vector<std::uint8_t>& out, const PresetFileIdentity& id,
                         std::uint32_t magic, int nParams, const char* name) {
  AppendBigEndian32(out, CHUNK_MAGIC);
  AppendBigEndian32(out, 0); // byte size, fixed by FinishFileSize
  AppendBigEndian32(out, magic);
  AppendBigEndian32(out, PROGRAM_FORMAT_VERSION);
  AppendBigEndian32(out, static_cast<std::uint32_t>(id.uniqueID));
  AppendBigEndian32(out, static_cast<std::uint32_t>(id.decimalVersion));
  AppendBigEndian32(out, static_cast<std::uint32_t>(nParams));
  // At most 27 bytes and a terminator; a cut never splits a UTF-8 character.
  std::size_t n = name ? std::strlen(name) : 0;
  if (n > FXP_NAME_BYTES - 1) {
    n = FXP_NAME_BYTES - 1;
    // Backs n off continuation bytes (10xxxxxx) so the byte at n, the first one dropped, starts a
    // character. E.g. if byte 27 is the second byte of a two-byte character, n becomes 26 and that
    // whole character is left out.
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) {
      --n;
    }
  }
  const std::size_t at = out.size();
  // The zero fill supplies both the terminator and the padding.
  out.resize(at + FXP_NAME_BYTES, 0);
  if (n > 0) {
    std::memcpy(out.data() + at, name, n);
  }
}

} // namespace

void FinishFileSize(std::vector<std::uint8_t>& out, std::size_t start) {
  // Counts from start to the current end, less the magic and the size field, so it must run after
  // everything of that program or bank has been appended.
  const auto size = static_cast<std::uint32_t>(out.size() - start - SIZE_FIELD_END);
  for (int k = 0; k < 4; ++k) {
    out[start + OFF_BYTE_SIZE + static_cast<std::size_t>(k)] =
        static_cast<std::uint8_t>(size >> (24 - 8 * k));
  }
}

void AppendProgramRecord(std::vector<std::uint8_t>& out, const PresetFileIdentity& id,
                         const char* name, std::span<const float> values) {
  const std::size_t start = out.size();
  AppendProgramHeader(out, id, PROGRAM_MAGIC, static_cast<int>(values.size()), name);
  for (float v : values) {
    AppendBigEndian32(out, std::bit_cast<std::uint32_t>(v));
  }
  // Each record fills in its own size, so inside a bank the bank's size still needs a later
  // FinishFileSize from the bank's start.
  FinishFileSize(out, start);
}

void AppendChunkProgram(std::vector<std::uint8_t>& out, const PresetFileIdentity& id,
                        const char* name, int nParams, std::span<const std::uint8_t> chunk) {
  const std::size_t start = out.size();
  AppendProgramHeader(out, id, PROGRAM_CHUNK_MAGIC, nParams, name);
  // The chunk size field, then the raw chunk bytes unchanged.
  AppendBigEndian32(out, static_cast<std::uint32_t>(chunk.size()));
  out.insert(out.end(), chunk.begin(), chunk.end());
  FinishFileSize(out, start);
}

void AppendBankHeader(std::vector<std::uint8_t>& out, const PresetFileIdentity& id, bool isChunk,
                      int nPrograms, int currentProgram) {
  // Writes 32 bytes of fields, then 124 zero reserved bytes, 156 in all. The byte size stays zero
  // until FinishFileSize runs with this header's start, and the version written is always 2.
  AppendBigEndian32(out, CHUNK_MAGIC);
  AppendBigEndian32(out, 0);
  AppendBigEndian32(out, isChunk ? BANK_CHUNK_MAGIC : BANK_MAGIC);
  AppendBigEndian32(out, BANK_FORMAT_VERSION);
  AppendBigEndian32(out, static_cast<std::uint32_t>(id.uniqueID));
  AppendBigEndian32(out, static_cast<std::uint32_t>(id.decimalVersion));
  AppendBigEndian32(out, static_cast<std::uint32_t>(nPrograms));
  AppendBigEndian32(out, static_cast<std::uint32_t>(currentProgram));
  out.resize(out.size() + FXB_RESERVED_BYTES, 0);
}
