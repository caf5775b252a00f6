#include "AudioFile.h"

#include "FlushDenormals.h"

#include <sndfile.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

// libsndfile messages can span lines; errors here are one line.
std::string OneLine(const char* text) {
  std::string s = text ? text : "unknown error";
  for (char& c : s) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  while (!s.empty() && s.back() == ' ') {
    s.pop_back();
  }
  return s;
}

} // namespace

SampleQuantiser::SampleQuantiser(int bits) : mScale(bits > 0 ? std::ldexp(1.0, bits - 1) : 0.0) {}

int SampleQuantiser::GridBits(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
    return 8;
  case SF_FORMAT_PCM_16:
    return 16;
  case SF_FORMAT_PCM_24:
    return 24;
  case SF_FORMAT_PCM_32:
    return 32;
  default:
    return 0;
  }
}

std::uint64_t SampleQuantiser::Apply(double* samples, std::size_t n) const {
  if (!Active()) {
    return 0;
  }
  // Adding and removing 1.5 * 2^52 leaves v rounded to the nearest integer,
  // ties to even, for |v| < 2^51: nearbyint without the library call. Larger
  // values stay beyond the range and are clamped below. It relies on strict
  // floating-point evaluation, which the build enforces.
  constexpr double ROUNDER = 6755399441055744.0;
  const double lowest = -mScale;
  const double highest = mScale - 1.0;
  const double step = 1.0 / mScale;
  std::uint64_t clipped = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double q = (samples[i] * mScale + ROUNDER) - ROUNDER;
    if (q < lowest) {
      q = lowest;
      ++clipped;
    } else if (q > highest) {
      q = highest;
      ++clipped;
    } else if (std::isnan(q)) {
      q = 0.0;
    }
    samples[i] = q * step; // exact: a power-of-two scale
  }
  return clipped;
}

AudioReader::~AudioReader() {
  if (mFile) {
    sf_close(mFile);
  }
}

bool AudioReader::Open(const std::string& path, std::string& error) {
  // The system's reason reads better than the library's wrapping of it.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = path + ": cannot read: is a folder";
    return false;
  }
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) {
    error = path + ": cannot read: " + OneLine(sf_strerror(nullptr));
    return false;
  }
  mPath = path;
  // Integer samples scaled by 2^(bits-1), the same values a float host sees.
  sf_command(mFile, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  mChannels = info.channels;
  mSampleRate = info.samplerate;
  mFrames = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
  mFormat = info.format;
  return true;
}

bool AudioReader::Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
                       std::string& error) {
  const sf_count_t n = sf_readf_double(mFile, interleaved, static_cast<sf_count_t>(maxFrames));
  got = n > 0 ? static_cast<std::uint64_t>(n) : 0;
  if (got < maxFrames && sf_error(mFile) != SF_ERR_NO_ERROR) {
    error = mPath + ": read error: " + OneLine(sf_strerror(mFile));
    return false;
  }
  return true;
}

AudioWriter::~AudioWriter() {
  if (mFile) {
    sf_close(mFile);
  }
}

bool AudioWriter::Open(int fd, const std::string& name, int format, int sampleRate, int channels,
                       std::string& error) {
  SF_INFO info{};
  info.format = format;
  info.samplerate = sampleRate;
  info.channels = channels;
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!mFile) {
    error = name + ": cannot write: " + OneLine(sf_strerror(nullptr));
    return false;
  }
  mName = name;
  mChannels = channels;
  mQuantiser = SampleQuantiser(SampleQuantiser::GridBits(format));
  mFloatSamples = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
  sf_command(mFile, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  // Integer files: libsndfile's clipping mode is also the one that scales by
  // 2^(bits-1), so grid values pass unchanged. Float files: no clipping, a
  // float file carries samples beyond full scale.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, mQuantiser.Active() ? SF_TRUE : SF_FALSE);
  return true;
}

namespace {

// Rounds samples to single precision the way a host's float buffers receive
// them: with results below the smallest normal float flushed to zero, as the
// plug-in's render road does, and beyond the float range the largest float of
// the sign (never an infinity).
void RoundToHostFloats(double* samples, std::size_t n) {
  const ScopedFlushDenormals flushDenormals;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = samples[i];
    const double limited = x > FLT_MAX ? FLT_MAX : (x < -FLT_MAX ? -FLT_MAX : x);
    samples[i] = static_cast<double>(static_cast<float>(limited));
  }
}

} // namespace

bool AudioWriter::Write(double* interleaved, std::uint64_t frames, std::string& error) {
  const auto samples = static_cast<std::size_t>(frames * static_cast<std::uint64_t>(mChannels));
  mClipped += mQuantiser.Apply(interleaved, samples);
  if (mFloatSamples) {
    RoundToHostFloats(interleaved, samples);
  }
  const sf_count_t n = sf_writef_double(mFile, interleaved, static_cast<sf_count_t>(frames));
  if (n != static_cast<sf_count_t>(frames)) {
    error = mName + ": write error: " + OneLine(sf_strerror(mFile));
    return false;
  }
  return true;
}

bool AudioWriter::Close(std::string& error) {
  if (!mFile) {
    return true;
  }
  // Headers are finished here; a full disk can show only now.
  sf_write_sync(mFile);
  const int status = sf_error(mFile);
  const std::string message = OneLine(sf_strerror(mFile));
  const int closeStatus = sf_close(mFile);
  mFile = nullptr;
  if (status != SF_ERR_NO_ERROR || closeStatus != 0) {
    error = mName + ": write error: " + message;
    return false;
  }
  return true;
}
