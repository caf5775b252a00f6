// Program files (fxp) and bank files (fxb): their byte layouts, written and
// checked without any plug-in instance, so a file can be validated whole
// before a single setting changes.
//
// Every header field and every parameter value is big-endian; parameter
// values are normalized single-precision floats. A plug-in's own chunk (the
// opaque-chunk forms) keeps its native byte order.
//
//   program: "CcnK" byteSize "FxCk"|"FPCh" version=1 fxID fxVersion numParams name[28]
//            then numParams floats ("FxCk") or chunkSize and the chunk ("FPCh")
//   bank:    "CcnK" byteSize "FxBk"|"FBCh" version=2 fxID fxVersion numPrograms
//            currentProgram reserved[124]
//            then numPrograms "FxCk" program records ("FxBk") or chunkSize and
//            the chunk ("FBCh")
//
// The parsers refuse anything they cannot take whole: a wrong magic, version
// or plug-in id, a byte size that is not the file's length, a parameter
// count that is not the plug-in's, a name with no terminator, a value that
// is not a finite number, a bank with more programs than the plug-in has
// presets or a current program outside them. Values outside 0..1 are
// clamped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The fixed sizes of the two layouts.
constexpr int FXP_HEADER_BYTES = 56;    // up to and including the name
constexpr int FXP_NAME_BYTES = 28;      // name and its terminator
constexpr int FXB_HEADER_BYTES = 156;   // up to and including the reserved bytes
constexpr int FXB_RESERVED_BYTES = 124; // zero when written
// Larger files are refused before they are read: a program or bank of any
// plug-in built on this framework is a few kilobytes at most.
constexpr std::size_t MAX_PRESET_FILE_BYTES = 16u << 20;

// What a file must match to be taken.
struct PresetFileTarget {
  int uniqueID = 0;
  int nParams = 0;
  int nPresets = 0;        // banks only
  bool doesChunks = false; // whether the opaque-chunk forms are accepted
};

// One program of a file, already checked.
struct ParsedProgram {
  std::string name;          // may be empty
  std::vector<float> values; // normalized, finite, inside 0..1 ("FxCk")
  bool isChunk = false;      // "FPCh": the state is in chunkOffset/chunkSize
  std::size_t chunkOffset = 0;
  std::size_t chunkSize = 0;
};

struct ParsedBank {
  int currentProgram = 0;
  std::vector<ParsedProgram> programs; // "FxBk"
  bool isChunk = false;                // "FBCh": the preset list is in the chunk
  std::size_t chunkOffset = 0;
  std::size_t chunkSize = 0;
};

// Whether the bytes start like a bank file ("FxBk" or "FBCh" at byte 8), so
// a tool can tell a bank from a program before parsing either.
bool LooksLikeBankFile(std::span<const std::uint8_t> bytes);

// False with a one-line reason, and out unspecified, when the file is
// refused.
bool ParseProgramFile(std::span<const std::uint8_t> bytes, const PresetFileTarget& target,
                      ParsedProgram& out, std::string& error);
bool ParseBankFile(std::span<const std::uint8_t> bytes, const PresetFileTarget& target,
                   ParsedBank& out, std::string& error);

// What the writers put in the header besides the values.
struct PresetFileIdentity {
  int uniqueID = 0;
  int decimalVersion = 0; // major * 10000 + minor * 100 + bugfix
};

// Appends a program in its "FxCk" form: the name cut to 27 bytes (at a
// character boundary) and zero-padded, then one big-endian float per value.
void AppendProgramRecord(std::vector<std::uint8_t>& out, const PresetFileIdentity& id,
                         const char* name, std::span<const float> values);
// Appends a program in its "FPCh" form around a chunk.
void AppendChunkProgram(std::vector<std::uint8_t>& out, const PresetFileIdentity& id,
                        const char* name, int nParams, std::span<const std::uint8_t> chunk);
// Appends a bank header; for "FxBk" the program records follow, appended by
// the caller, and the byte size is fixed by FinishBank.
void AppendBankHeader(std::vector<std::uint8_t>& out, const PresetFileIdentity& id, bool isChunk,
                      int nPrograms, int currentProgram);
// Writes the byte size of a bank or program that starts at `start` of out.
void FinishFileSize(std::vector<std::uint8_t>& out, std::size_t start);

// Big-endian 32-bit fields.
void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value);
std::uint32_t ReadBigEndian32(const std::uint8_t* p);
