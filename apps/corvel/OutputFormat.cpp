/*
 * Chooses how an output file is written with libsndfile: a container taken from the path's
 * extension, plus a sample subtype that sf_format_check accepts for the channel count and rate. It
 * also converts encodings to and from their names. An explicit encoding is used as given or fails.
 * With FromInput, the input's subtype is tried first, then float, 24-bit, 16-bit and Vorbis, and a
 * note is added when the result differs from the input.
 */
#include "OutputFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct ContainerExtension {
  const char* extension;
  int container;
};

// Several extensions map to one container. Lookup is an exact match on the lowercased extension.
constexpr std::array<ContainerExtension, 12> CONTAINERS = {{
    {"wav", SF_FORMAT_WAV},   {"wave", SF_FORMAT_WAV}, {"aif", SF_FORMAT_AIFF},
    {"aiff", SF_FORMAT_AIFF}, {"aifc", SF_FORMAT_AIFF}, {"flac", SF_FORMAT_FLAC},
    {"ogg", SF_FORMAT_OGG},   {"oga", SF_FORMAT_OGG},   {"caf", SF_FORMAT_CAF},
    {"w64", SF_FORMAT_W64},   {"rf64", SF_FORMAT_RF64}, {"au", SF_FORMAT_AU},
}};

int SubtypeOf(Encoding encoding) {
  switch (encoding) {
  case Encoding::S16: return SF_FORMAT_PCM_16;
  case Encoding::S24: return SF_FORMAT_PCM_24;
  case Encoding::F32: return SF_FORMAT_FLOAT;
  case Encoding::F64: return SF_FORMAT_DOUBLE;
  case Encoding::FromInput: break;
  }
  // FromInput has no subtype of its own. ChooseOutputFormat calls this only for explicit
  // encodings.
  return 0;
}

bool Fits(int format, int channels, int sampleRate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) == SF_TRUE;
}

// A dot before the last slash belongs to a directory, so "out.d/mix" gives "" while "Mix.WAV"
// gives "wav". A trailing dot gives "", which matches no container.
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

} // namespace

// Matches only the exact lowercase names EncodingName returns; FromInput has no name to parse.
std::optional<Encoding> ParseEncoding(std::string_view text) {
  for (Encoding e : {Encoding::S16, Encoding::S24, Encoding::F32, Encoding::F64}) {
    if (text == EncodingName(e)) {
      return e;
    }
  }
  return std::nullopt;
}

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
  case Encoding::S16: return "s16";
  case Encoding::S24: return "s24";
  case Encoding::F32: return "f32";
  case Encoding::F64: return "f64";
  case Encoding::FromInput: break;
  }
  // Used in place of a name in messages about FromInput.
  return "the input's";
}

int ContainerForPath(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  for (const ContainerExtension& c : CONTAINERS) {
    if (ext == c.extension) {
      return c.container;
    }
  }
  return 0;
}

const char* KnownExtensions() {
  return ".wav, .aif, .aiff, .flac, .ogg, .oga, .caf, .w64, .rf64, .au";
}

std::string SubtypeName(int subtype) {
  // The mask drops the container bits, so a full format value can be passed.
  switch (subtype & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8: return "8-bit";
  case SF_FORMAT_PCM_16: return "s16";
  case SF_FORMAT_PCM_24: return "s24";
  case SF_FORMAT_PCM_32: return "s32";
  case SF_FORMAT_FLOAT: return "f32";
  case SF_FORMAT_DOUBLE: return "f64";
  case SF_FORMAT_VORBIS: return "vorbis";
  default: return "encoded";
  }
}

bool ChooseOutputFormat(const std::string& outPath, Encoding encoding, int inputFormat,
                        int channels, int sampleRate, OutputFormatChoice& choice,
                        std::string& error) {
  const int container = ContainerForPath(outPath);
  if (container == 0) {
    error = outPath + ": unknown file type; use one of " + KnownExtensions();
    return false;
  }
  if (encoding != Encoding::FromInput) {
    const int format = container | SubtypeOf(encoding);
    if (!Fits(format, channels, sampleRate)) {
      error = "--encoding " + std::string(EncodingName(encoding)) + ": " + outPath +
              " cannot hold " + EncodingName(encoding) + " samples";
      return false;
    }
    choice = {format, ""};
    return true;
  }
  const int inputSubtype = inputFormat & SF_FORMAT_SUBMASK;
  // A subtype of 0 is skipped. For example, a Vorbis input written to .wav fails the check with
  // Vorbis, then passes with float, so the choice is WAV float with a note "cannot hold the
  // input's vorbis samples; writing f32".
  for (int subtype : {inputSubtype, int{SF_FORMAT_FLOAT}, int{SF_FORMAT_PCM_24},
                      int{SF_FORMAT_PCM_16}, int{SF_FORMAT_VORBIS}}) {
    if (subtype != 0 && Fits(container | subtype, channels, sampleRate)) {
      choice = {container | subtype, ""};
      if (subtype != inputSubtype) {
        choice.note = outPath + " cannot hold the input's " + SubtypeName(inputSubtype) +
                      " samples; writing " + SubtypeName(subtype);
      }
      return true;
    }
  }
  // Reached only when every candidate failed sf_format_check for this container, channel count and
  // rate.
  error = outPath + ": cannot write " + std::to_string(channels) + " channel(s) at " +
          std::to_string(sampleRate) + " Hz in this file type";
  return false;
}
