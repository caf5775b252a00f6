// Where a render's input comes from: a file or the built-in demo signal.
#pragma once

#include <cstdint>
#include <string>

class AudioSource {
public:
  virtual ~AudioSource() = default;
  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  // Frames announced by the source; reading may end earlier.
  virtual std::uint64_t Frames() const = 0;
  // The libsndfile format the samples are stored in (for OUT's default).
  virtual int Format() const = 0;
  // Reads up to maxFrames interleaved frames into `interleaved` and stores
  // the count in `got` (0 at the end). False with a message on a read error.
  virtual bool Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
                    std::string& error) = 0;
  // NaN and infinite samples read so far; Read hands each on as 0.
  virtual std::uint64_t NonFiniteSamples() const { return 0; }
};
