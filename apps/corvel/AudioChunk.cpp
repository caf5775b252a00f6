/*
 * Holds one chunk of audio in two forms: interleaved frames for the source and sink, and separate
 * lanes for the effect. A stereo chunk copies between the two forms on read and write.
 */
#include "AudioChunk.h"

// The lanes are allocated only for stereo. A mono chunk uses its interleaved buffer as its single
// lane.
AudioChunk::AudioChunk(int channels, std::uint64_t capacity)
    : mChannels(channels), mCapacity(capacity),
      mInterleaved(capacity * static_cast<std::uint64_t>(channels)),
      mLeft(channels == 2 ? capacity : 0), mRight(channels == 2 ? capacity : 0) {}

double* AudioChunk::Lane(int channel) {
  if (mChannels == 1) {
    return mInterleaved.data();
  }
  return channel == 0 ? mLeft.data() : mRight.data();
}

bool AudioChunk::ReadFrom(AudioSource& source, std::string& error) {
  mFrames = 0;
  if (!source.Read(mInterleaved.data(), mCapacity, mFrames, error)) {
    return false;
  }
  if (mChannels == 2) {
    // Stereo frames are split into the lanes; only the frames actually read are copied.
    for (std::uint64_t i = 0; i < mFrames; ++i) {
      mLeft[i] = mInterleaved[2 * i];
      mRight[i] = mInterleaved[2 * i + 1];
    }
  }
  return true;
}

bool AudioChunk::WriteTo(const AudioSink& sink, std::string& error) {
  // The lanes are woven back into interleaved order, so the sink receives what the effect left in
  // the lanes.
  if (mChannels == 2) {
    for (std::uint64_t i = 0; i < mFrames; ++i) {
      mInterleaved[2 * i] = mLeft[i];
      mInterleaved[2 * i + 1] = mRight[i];
    }
  }
  return sink(mInterleaved.data(), mFrames, error);
}
