#include "AudioFile.h"

#include "FlushDenormals.h"
#include "IoErrors.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libsndfile messages can span lines and come as "Error : text."; errors
// here are one line of plain text.
std::string LibraryMessage(const char* text) {
  std::string s = text ? text : "unknown error";
  for (char& c : s) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  for (const char* prefix : {"Error : ", "System error : "}) {
    if (s.starts_with(prefix)) {
      s.erase(0, std::strlen(prefix));
    }
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) {
    s.pop_back();
  }
  return s.empty() ? "unknown error" : s;
}

// libsndfile's input and output through a descriptor of ours: it would
// otherwise keep the system's reason for a failed write to itself.
sf_count_t TargetLength(void* user) {
  struct stat st {};
  return fstat(static_cast<WriteTarget*>(user)->fd, &st) == 0 ? st.st_size : -1;
}

sf_count_t TargetSeek(sf_count_t offset, int whence, void* user) {
  auto* target = static_cast<WriteTarget*>(user);
  const off_t pos = lseek(target->fd, offset, whence);
  if (pos < 0) {
    target->lastErrno = errno;
  }
  return pos;
}

sf_count_t TargetTell(void* user) {
  return lseek(static_cast<WriteTarget*>(user)->fd, 0, SEEK_CUR);
}

sf_count_t TargetRead(void* ptr, sf_count_t count, void* user) {
  auto* target = static_cast<WriteTarget*>(user);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n =
        read(target->fd, static_cast<char*>(ptr) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n < 0) {
        target->lastErrno = errno;
      }
      break;
    }
    done += n;
  }
  return done;
}

sf_count_t TargetWrite(const void* ptr, sf_count_t count, void* user) {
  auto* target = static_cast<WriteTarget*>(user);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n =
        write(target->fd, static_cast<const char*>(ptr) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      target->lastErrno = n < 0 ? errno : ENOSPC;
      break;
    }
    done += n;
  }
  return done;
}

SF_VIRTUAL_IO TARGET_IO = {TargetLength, TargetSeek, TargetRead, TargetWrite, TargetTell};

// A file in memory, for trial writes.
struct MemoryFile {
  std::string bytes;
  sf_count_t pos = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? file->pos
                                               : static_cast<sf_count_t>(file->bytes.size());
  if (base + offset < 0) {
    return -1;
  }
  file->pos = base + offset;
  return file->pos;
}

sf_count_t MemoryTell(void* user) {
  return static_cast<MemoryFile*>(user)->pos;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  const sf_count_t n = std::clamp<sf_count_t>(size - file->pos, 0, count);
  if (n == 0) {
    return 0;
  }
  std::memcpy(ptr, file->bytes.data() + file->pos, static_cast<size_t>(n));
  file->pos += n;
  return n;
}

sf_count_t MemoryWrite(const void* ptr, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto end = static_cast<size_t>(file->pos + count);
  if (end > file->bytes.size()) {
    file->bytes.resize(end);
  }
  std::memcpy(file->bytes.data() + file->pos, ptr, static_cast<size_t>(count));
  file->pos += count;
  return count;
}

SF_VIRTUAL_IO MEMORY_IO = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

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
  // libsndfile reads "-" as standard input, whatever files the folder holds.
  const bool standardInput = path == "-";
  if (standardInput && isatty(STDIN_FILENO) == 1) {
    error = "-: standard input is a terminal; pipe audio into it or name a file";
    return false;
  }
  // The system's reason reads better than the library's wrapping of it.
  struct stat st {};
  if (!standardInput && stat(path.c_str(), &st) != 0) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  if (!standardInput && S_ISDIR(st.st_mode)) {
    error = path + ": cannot read: is a folder";
    return false;
  }
  SF_INFO info{};
  mFile = sf_open(path.c_str(), SFM_READ, &info);
  if (!mFile) {
    error = path + ": cannot read: " + LibraryMessage(sf_strerror(nullptr));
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
    error = mPath + ": read error: " + LibraryMessage(sf_strerror(mFile));
    return false;
  }
  const std::size_t samples = static_cast<std::size_t>(got) * static_cast<std::size_t>(mChannels);
  for (std::size_t i = 0; i < samples; ++i) {
    if (!std::isfinite(interleaved[i])) {
      interleaved[i] = 0.0;
      ++mNonFinite;
    }
  }
  return true;
}

AudioWriter::~AudioWriter() {
  if (mFile) {
    sf_close(mFile);
  }
}

std::string AudioWriter::Failure(const char* what) const {
  const std::string reason = mTarget.lastErrno != 0 ? DescribeIoError(mTarget.lastErrno)
                                                    : LibraryMessage(sf_strerror(mFile));
  return mName + ": " + what + ": " + reason;
}

bool AudioWriter::Open(int fd, const std::string& name, int format, int sampleRate, int channels,
                       std::string& error) {
  SF_INFO info{};
  info.format = format;
  info.samplerate = sampleRate;
  info.channels = channels;
  mName = name;
  mTarget = WriteTarget{fd, 0};
  mFile = sf_open_virtual(&TARGET_IO, SFM_WRITE, &info, &mTarget);
  if (!mFile) {
    error = Failure("cannot write");
    return false;
  }
  mChannels = channels;
  mQuantiser = SampleQuantiser(SampleQuantiser::GridBits(format));
  mFloatSamples = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
  mCompanded = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_ULAW ||
               (format & SF_FORMAT_SUBMASK) == SF_FORMAT_ALAW;
  sf_command(mFile, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  sf_command(mFile, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  // Integer files: libsndfile's clipping mode is also the one that scales by
  // 2^(bits-1), so grid values pass unchanged. Float files: no clipping, a
  // float file carries samples beyond full scale.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, mQuantiser.Active() ? SF_TRUE : SF_FALSE);
  return true;
}

namespace {

// Companded encodings end at full scale, and libsndfile does not clamp
// beyond it: a louder sample would come out as another, wrong code.
std::uint64_t ClampToFullScale(double* samples, std::size_t n) {
  std::uint64_t clipped = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (samples[i] > 1.0) {
      samples[i] = 1.0;
      ++clipped;
    } else if (samples[i] < -1.0) {
      samples[i] = -1.0;
      ++clipped;
    }
  }
  return clipped;
}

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
  if (mCompanded) {
    mClipped += ClampToFullScale(interleaved, samples);
  }
  if (mFloatSamples) {
    RoundToHostFloats(interleaved, samples);
  }
  const sf_count_t n = sf_writef_double(mFile, interleaved, static_cast<sf_count_t>(frames));
  if (n != static_cast<sf_count_t>(frames)) {
    error = Failure("write error");
    return false;
  }
  return true;
}

bool AudioWriter::WriteFloats(const float* interleaved, std::uint64_t frames, std::string& error) {
  const auto samples = static_cast<std::size_t>(frames * static_cast<std::uint64_t>(mChannels));
  if (!mFloatSamples) {
    mConverted.assign(interleaved, interleaved + samples);
    return Write(mConverted.data(), frames, error);
  }
  const sf_count_t n = sf_writef_float(mFile, interleaved, static_cast<sf_count_t>(frames));
  if (n != static_cast<sf_count_t>(frames)) {
    error = Failure("write error");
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
  const std::string message = Failure("write error");
  const int closeStatus = sf_close(mFile);
  mFile = nullptr;
  if (status != SF_ERR_NO_ERROR || closeStatus != 0 || mTarget.lastErrno != 0) {
    error = mTarget.lastErrno != 0 ? mName + ": write error: " + DescribeIoError(mTarget.lastErrno)
                                   : message;
    return false;
  }
  return true;
}

namespace {

// MPEG audio is defined at these rates only. libsndfile refuses the others
// too, but keeps its encoder's memory when it does, so they are not tried.
bool MpegTakesRate(int sampleRate) {
  constexpr int RATES[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  return std::find(std::begin(RATES), std::end(RATES), sampleRate) != std::end(RATES);
}

} // namespace

bool AudioWriter::CanWrite(int format, int sampleRate, int channels, std::string& reason) {
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && !MpegTakesRate(sampleRate)) {
    reason = "MPEG audio takes 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000 Hz";
    return false;
  }
  SF_INFO info{};
  info.format = format;
  info.samplerate = sampleRate;
  info.channels = channels;
  MemoryFile memory;
  SNDFILE* file = sf_open_virtual(&MEMORY_IO, SFM_WRITE, &info, &memory);
  if (!file) {
    reason = LibraryMessage(sf_strerror(nullptr));
    return false;
  }
  // Enough frames for a codec to start encoding.
  constexpr sf_count_t TRIAL_FRAMES = 1024;
  const std::vector<double> silence(static_cast<size_t>(TRIAL_FRAMES * channels), 0.0);
  const bool wrote = sf_writef_double(file, silence.data(), TRIAL_FRAMES) == TRIAL_FRAMES;
  if (!wrote) {
    reason = LibraryMessage(sf_strerror(file));
  }
  sf_close(file);
  return wrote;
}
