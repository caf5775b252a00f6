// One chunk of a render's audio: interleaved as files have it, and as lanes
// for the effect (a mono chunk is its own lane).
#pragma once

#include "AudioSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Receives processed chunks as interleaved frames; may modify them. False
// with a message stops the render.
using AudioSink =
    std::function<bool(double* interleaved, std::uint64_t frames, std::string& error)>;

class AudioChunk {
public:
  AudioChunk(int channels, std::uint64_t capacity);

  std::uint64_t Frames() const { return mFrames; }
  double* Lane(int channel);

  // Reads up to the capacity; Frames() is 0 at the end of the source.
  bool ReadFrom(AudioSource& source, std::string& error);
  bool WriteTo(const AudioSink& sink, std::string& error);

private:
  int mChannels;
  std::uint64_t mCapacity;
  std::vector<double> mInterleaved;
  std::vector<double> mLeft, mRight;
  std::uint64_t mFrames = 0;
};
