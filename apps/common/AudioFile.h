// Audio files through libsndfile, as doubles.
//
// Reading: integer samples arrive normalised to [-1, 1) by 2^(bits-1)
// exactly (a 16-bit -32768 reads as -1.0), which is the value a host with
// float buffers gets, and float samples arrive as their exact double value.
// A NaN or infinite sample (only float files can hold one) arrives as 0 and
// is counted: one such sample would otherwise poison every later output
// sample of a recursive filter.
//
// Writing: a float file receives each double rounded to float exactly as a
// plain cast would round it. For integer files libsndfile would truncate
// toward minus infinity (and wrap around without its clipping mode), so the
// writer rounds each sample to the nearest step of the file's grid and
// clamps it to the full-scale range itself; libsndfile then stores grid
// values unchanged. A file read and written again at the same integer
// encoding keeps every sample. The writer does its own system calls, so a
// failed write says what the system said ("disk full").
#pragma once

#include "AudioSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

// Rounds samples to the grid of an integer encoding of `bits` bits and
// clamps them to [-1, 1 - 2^(1-bits)]; a NaN becomes 0.
class SampleQuantiser {
public:
  // bits 0: leaves samples alone (float and compressed encodings).
  explicit SampleQuantiser(int bits);
  // The bits of a libsndfile subtype's integer grid, 0 when it has none.
  static int GridBits(int format);
  // Returns how many samples lay beyond full scale and were clamped.
  std::uint64_t Apply(double* samples, std::size_t n) const;
  bool Active() const { return mScale != 0.0; }

private:
  double mScale = 0.0;
};

class AudioReader : public AudioSource {
public:
  AudioReader() = default;
  ~AudioReader() override;
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // False with a one-line message naming the file when it cannot be read.
  // "-" is standard input (refused when it is a terminal).
  bool Open(const std::string& path, std::string& error);

  int Channels() const override { return mChannels; }
  int SampleRate() const override { return mSampleRate; }
  std::uint64_t Frames() const override { return mFrames; }
  int Format() const override { return mFormat; }
  bool Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
            std::string& error) override;
  std::uint64_t NonFiniteSamples() const override { return mNonFinite; }

private:
  SNDFILE* mFile = nullptr;
  std::string mPath;
  int mChannels = 0;
  int mSampleRate = 0;
  std::uint64_t mFrames = 0;
  int mFormat = 0;
  std::uint64_t mNonFinite = 0;
};

// The descriptor libsndfile writes through, with the reason of the last
// failed system call kept for the message.
struct WriteTarget {
  int fd = -1;
  int lastErrno = 0;
};

class AudioWriter {
public:
  AudioWriter() = default;
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Writes into the open descriptor fd (which stays the caller's); name is
  // used in messages.
  bool Open(int fd, const std::string& name, int format, int sampleRate, int channels,
            std::string& error);
  // Writes frames of interleaved samples; integer encodings are quantised in
  // place first.
  bool Write(double* interleaved, std::uint64_t frames, std::string& error);
  // Writes float samples as a float host produced them: a float file stores
  // them unchanged; other encodings take them as Write takes doubles.
  bool WriteFloats(const float* interleaved, std::uint64_t frames, std::string& error);
  // Finishes the file (headers, sizes). False when that fails.
  bool Close(std::string& error);
  // Samples clamped to full scale so far (integer and companded encodings).
  std::uint64_t ClippedSamples() const { return mClipped; }

  // Whether libsndfile can write `format` at this rate and channel count: a
  // short trial into memory, since some limits (a codec's sample rates) show
  // only when writing starts. False with libsndfile's reason.
  static bool CanWrite(int format, int sampleRate, int channels, std::string& reason);

private:
  std::string Failure(const char* what) const;

  SNDFILE* mFile = nullptr;
  WriteTarget mTarget;
  std::string mName;
  std::uint64_t mClipped = 0;
  int mChannels = 0;
  bool mFloatSamples = false;
  bool mCompanded = false; // u-law, A-law: no grid of ours, but full scale
  SampleQuantiser mQuantiser{0};
  std::vector<double> mConverted; // WriteFloats for non-float encodings
};
