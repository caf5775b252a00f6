// What OUT is written as: the container from its extension, the sample
// encoding from --encoding or else from the input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Encoding { FromInput, S16, S24, F32, F64 };

// "s16", "s24", "f32", "f64"; nothing for anything else.
std::optional<Encoding> ParseEncoding(std::string_view text);
const char* EncodingName(Encoding encoding);

// The libsndfile container (SF_FORMAT_WAV, ...) for a file name's
// extension, compared without regard to case; 0 when unknown.
int ContainerForPath(const std::string& path);
// The extensions ContainerForPath knows, for messages.
const char* KnownExtensions();

// The short name of a libsndfile sample subtype ("s16", "f32", "vorbis").
std::string SubtypeName(int subtype);

struct OutputFormatChoice {
  int format = 0;   // container | subtype, checked with sf_format_check
  std::string note; // set when the input's encoding could not be kept
};

// Chooses OUT's format. With an explicit encoding the container must hold it,
// else it is a usage error ("OUT: this file type cannot hold f64 samples"). With FromInput a
// compressed container (.ogg Vorbis, .mp3) takes its codec; the others keep the input's subtype
// when they hold it, otherwise the first of f32, s24, s16 they hold, and a note says so. Returns
// false with a one-line message when no format fits.
bool ChooseOutputFormat(const std::string& outPath, Encoding encoding, int inputFormat,
                        int channels, int sampleRate, OutputFormatChoice& choice,
                        std::string& error);

// Whether libsndfile will write `format` with this audio: some containers and
// codecs take only certain sample rates, which shows only when writing
// starts. False with a one-line message ("OUT: sample rate not supported by
// this format: 96000 Hz") before any file is made.
bool CheckOutputWritable(const std::string& outPath, int format, int channels, int sampleRate,
                         std::string& error);
