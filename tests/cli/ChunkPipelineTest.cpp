// The file thread of a render: order, the end of the input, and failures on
// either side ending the render without hanging.
#include "ChunkPipeline.h"

#include <gtest/gtest.h>

namespace {

// Stereo frames whose left sample is the frame index; fails on read number
// failAtRead (counting from 0) when set.
class CountingSource : public AudioSource {
public:
  CountingSource(std::uint64_t frames, int failAtRead = -1)
      : mFrames(frames), mFailAtRead(failAtRead) {}
  int Channels() const override { return 2; }
  int SampleRate() const override { return 48000; }
  std::uint64_t Frames() const override { return mFrames; }
  int Format() const override { return 0; }
  bool Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
            std::string& error) override {
    if (mReads++ == mFailAtRead) {
      error = "read failed";
      return false;
    }
    got = std::min(maxFrames, mFrames - mPos);
    for (std::uint64_t i = 0; i < got; ++i) {
      interleaved[2 * i] = static_cast<double>(mPos + i);
      interleaved[2 * i + 1] = -1.0;
    }
    mPos += got;
    return true;
  }

private:
  std::uint64_t mFrames, mPos = 0;
  int mFailAtRead, mReads = 0;
};

struct Outcome {
  std::vector<double> written; // left samples in the order written
  bool finished = false;
  std::string error;
};

// Runs a pipeline of 3 slots of 100 frames; the "processing" doubles the
// right lane. writesBeforeFailure < 0: the sink never fails.
Outcome RunPipeline(CountingSource& source, int writesBeforeFailure = -1) {
  Outcome o;
  int writes = 0;
  const AudioSink sink = [&](double* frames, std::uint64_t n, std::string& error) {
    if (writes++ == writesBeforeFailure) {
      error = "disk full";
      return false;
    }
    for (std::uint64_t i = 0; i < n; ++i) {
      EXPECT_EQ(frames[2 * i + 1], -2.0);
      o.written.push_back(frames[2 * i]);
    }
    return true;
  };
  ChunkPipeline pipeline(source, sink, 2, 100, 3);
  EXPECT_TRUE(pipeline.Start(o.error));
  while (AudioChunk* chunk = pipeline.Next()) {
    for (std::uint64_t i = 0; i < chunk->Frames(); ++i) {
      chunk->Lane(1)[i] *= 2.0;
    }
    pipeline.Done(chunk);
  }
  o.finished = pipeline.Finish(o.error);
  return o;
}

} // namespace

TEST(ChunkPipeline, EveryFrameIsWrittenOnceInOrder) {
  for (std::uint64_t frames : {0u, 1u, 100u, 1234u}) {
    CountingSource source(frames);
    const Outcome o = RunPipeline(source);
    EXPECT_TRUE(o.finished) << o.error;
    ASSERT_EQ(o.written.size(), frames);
    for (std::uint64_t i = 0; i < frames; ++i) {
      ASSERT_EQ(o.written[i], static_cast<double>(i));
    }
  }
}

TEST(ChunkPipeline, ReadOrWriteFailureEndsTheRenderWithItsMessage) {
  CountingSource failingRead(1000, 4);
  Outcome o = RunPipeline(failingRead);
  EXPECT_FALSE(o.finished);
  EXPECT_EQ(o.error, "read failed");
  EXPECT_LE(o.written.size(), 400u);

  CountingSource source(1000);
  o = RunPipeline(source, 2);
  EXPECT_FALSE(o.finished);
  EXPECT_EQ(o.error, "disk full");
  EXPECT_EQ(o.written.size(), 200u);
}

TEST(ChunkPipeline, AbortStopsWithoutWritingMore) {
  CountingSource source(100000);
  std::uint64_t written = 0;
  const AudioSink sink = [&](double*, std::uint64_t n, std::string&) {
    written += n;
    return true;
  };
  ChunkPipeline pipeline(source, sink, 2, 100, 4);
  std::string error;
  ASSERT_TRUE(pipeline.Start(error));
  AudioChunk* chunk = pipeline.Next();
  ASSERT_NE(chunk, nullptr);
  pipeline.Abort();
  EXPECT_EQ(pipeline.Next(), nullptr);
  EXPECT_TRUE(pipeline.Finish(error)) << "an abort is not a file error";
  EXPECT_EQ(written, 0u);
}
