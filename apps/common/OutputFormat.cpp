/*
 * Maps an output path's extension to a libsndfile container and picks the sample subtype for it.
 * An explicit encoding must fit the container or is refused. Without one, a compressed container
 * takes its single codec, and any other keeps the input's sample encoding when it can, else the
 * first of float, 24-bit and 16-bit that fits. ChooseOutputFormat checks only with
 * sf_format_check; CheckOutputWritable follows it with trial writes into memory, where a codec's
 * rate limits show.
 */
#include "OutputFormat.h"

#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

struct ContainerExtension {
  const char* extension;
  int container;
  int codec; // the one encoding of a compressed container, 0 for sample containers
};

// Lookup is by exact lowercase extension; "wave" and "aifc" map to the same containers as "wav"
// and "aiff". KnownExtensions is a separate hand-written string and does not follow this table.
constexpr std::array<ContainerExtension, 13> CONTAINERS = {{
    {"wav", SF_FORMAT_WAV, 0},
    {"wave", SF_FORMAT_WAV, 0},
    {"aif", SF_FORMAT_AIFF, 0},
    {"aiff", SF_FORMAT_AIFF, 0},
    {"aifc", SF_FORMAT_AIFF, 0},
    {"flac", SF_FORMAT_FLAC, 0},
    {"caf", SF_FORMAT_CAF, 0},
    {"w64", SF_FORMAT_W64, 0},
    {"rf64", SF_FORMAT_RF64, 0},
    {"au", SF_FORMAT_AU, 0},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
}};

// FromInput gives 0, but ChooseOutputFormat handles FromInput before calling this, so the 0 is
// never combined with a container.
int SubtypeOf(Encoding encoding) {
  switch (encoding) {
  case Encoding::S16:
    return SF_FORMAT_PCM_16;
  case Encoding::S24:
    return SF_FORMAT_PCM_24;
  case Encoding::F32:
    return SF_FORMAT_FLOAT;
  case Encoding::F64:
    return SF_FORMAT_DOUBLE;
  case Encoding::FromInput:
    break;
  }
  return 0;
}

// Codec subtypes such as Vorbis and MP3 are not sample encodings, so ChooseOutputFormat never
// carries them over from the input into a sample container.
bool IsSampleEncoding(int subtype) {
  switch (subtype) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_PCM_16:
  case SF_FORMAT_PCM_24:
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return true;
  default:
    return false;
  }
}

// sf_format_check only judges the container, subtype, channel and rate combination, without
// opening anything.
bool Fits(int format, int channels, int sampleRate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) == SF_TRUE;
}

// The dot must fall after the last slash: "take.2/out" gives "", "Song.WAV" gives "wav", and "a."
// gives "", which matches no container.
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

// Only the four lowercase names EncodingName returns are accepted; FromInput has no parsable name.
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
  case Encoding::S16:
    return "s16";
  case Encoding::S24:
    return "s24";
  case Encoding::F32:
    return "f32";
  case Encoding::F64:
    return "f64";
  case Encoding::FromInput:
    break;
  }
  return "the input's";
}

namespace {

const ContainerExtension* FindContainer(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  for (const ContainerExtension& c : CONTAINERS) {
    if (ext == c.extension) {
      return &c;
    }
  }
  return nullptr;
}

} // namespace

int ContainerForPath(const std::string& path) {
  const ContainerExtension* c = FindContainer(path);
  return c ? c->container : 0;
}

const char* KnownExtensions() {
  return ".wav, .aif, .aiff, .flac, .caf, .w64, .rf64, .au, .ogg, .oga, .mp3";
}

// Masking with SF_FORMAT_SUBMASK lets a full format value be passed in; both 8-bit PCM forms print
// as "8-bit".
std::string SubtypeName(int subtype) {
  switch (subtype & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
    return "8-bit";
  case SF_FORMAT_PCM_16:
    return "s16";
  case SF_FORMAT_PCM_24:
    return "s24";
  case SF_FORMAT_PCM_32:
    return "s32";
  case SF_FORMAT_FLOAT:
    return "f32";
  case SF_FORMAT_DOUBLE:
    return "f64";
  case SF_FORMAT_VORBIS:
    return "vorbis";
  case SF_FORMAT_MPEG_LAYER_III:
    return "mp3";
  default:
    return "encoded";
  }
}

bool ChooseOutputFormat(const std::string& outPath, Encoding encoding, int inputFormat,
                        int channels, int sampleRate, OutputFormatChoice& choice,
                        std::string& error) {
  const ContainerExtension* found = FindContainer(outPath);
  if (!found) {
    error = outPath + ": unknown file type; use one of " + KnownExtensions();
    return false;
  }
  const int container = found->container;
  if (encoding != Encoding::FromInput) {
    const int format = container | SubtypeOf(encoding);
    if (!Fits(format, channels, sampleRate)) {
      error = outPath + ": this file type cannot hold " + EncodingName(encoding) + " samples";
      return false;
    }
    choice = {format, ""};
    return true;
  }
  const int inputSubtype = inputFormat & SF_FORMAT_SUBMASK;
  // A compressed container has one encoding; the others keep the input's
  // sample encoding when they can (a codec the input came in is no sample
  // encoding), else the most precise they hold.
  const std::vector<int> candidates =
      found->codec ? std::vector<int>{found->codec}
                   : std::vector<int>{IsSampleEncoding(inputSubtype) ? inputSubtype : 0,
                                      SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16};
  // Example: an f64 input written to .flac skips its own subtype and float, which FLAC cannot
  // hold, and takes PCM_24 with the note "cannot hold the input's f64 samples; writing s24". A
  // Vorbis input to .wav gives a leading 0, skipped, then float.
  for (int subtype : candidates) {
    if (subtype != 0 && Fits(container | subtype, channels, sampleRate)) {
      choice = {container | subtype, ""};
      // A compressed container gets no note even when its codec differs from the input's encoding.
      if (subtype != inputSubtype && !found->codec) {
        choice.note = IsSampleEncoding(inputSubtype)
                          ? outPath + " cannot hold the input's " + SubtypeName(inputSubtype) +
                                " samples; writing " + SubtypeName(subtype)
                          : outPath + ": the input is " + SubtypeName(inputSubtype) + "; writing " +
                                SubtypeName(subtype) + " samples";
      }
      return true;
    }
  }
  // Reached when every candidate fails, so the channel count or rate is what the container
  // refuses.
  error = outPath + ": cannot write " + std::to_string(channels) + " channel(s) at " +
          std::to_string(sampleRate) + " Hz in this file type";
  return false;
}

bool CheckOutputWritable(const std::string& outPath, int format, int channels, int sampleRate,
                         std::string& error) {
  std::string reason;
  if (AudioWriter::CanWrite(format, sampleRate, channels, reason)) {
    return true;
  }
  // A codec that takes this audio at a common rate refuses the rate itself.
  std::string ignored;
  // If the same format and channels succeed at 48000 Hz, the requested rate is taken as the cause;
  // otherwise the first trial's libsndfile reason is reported.
  if (AudioWriter::CanWrite(format, 48000, channels, ignored)) {
    error = outPath + ": sample rate not supported by this format: " + std::to_string(sampleRate) +
            " Hz";
  } else {
    error = outPath + ": cannot write this format: " + reason;
  }
  return false;
}
