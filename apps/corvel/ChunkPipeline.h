// Moves a render's audio between its files and the effect in chunks, with
// the file work on a thread of its own.
//
// The file thread reads chunks ahead into free slots and writes processed
// ones behind, in order; the caller takes each read chunk, processes it and
// hands it back. With several slots in flight the file thread may fall
// behind for a while (another program holding the other core) without
// stalling the processing, and decoding and encoding cost the processing
// thread nothing but a lock and a wake-up per chunk.
#pragma once

#include "AudioChunk.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ChunkPipeline {
public:
  ChunkPipeline(AudioSource& source, const AudioSink& sink, int channels, std::uint64_t chunkFrames,
                int slots);
  // Stops and joins the file thread if Finish was not called.
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Starts the file thread. False with a message when it cannot start.
  bool Start(std::string& error);

  // The next chunk in order, or null at the end of the input or after a
  // failure (Finish tells which).
  AudioChunk* Next();
  // Hands a chunk from Next back to be written.
  void Done(AudioChunk* chunk);
  // Stops early, e.g. when processing failed; nothing more is written.
  void Abort();

  // Waits until every processed chunk is written (unless aborted) and the
  // file thread has ended. False with the first file error.
  bool Finish(std::string& error);

  // How long Next waited for the file thread in all: what file work cost
  // the processing thread.
  double WaitedSeconds() const { return std::chrono::duration<double>(mWaited).count(); }

private:
  void FileThread();

  AudioSource& mSource;
  const AudioSink& mSink;
  std::vector<std::unique_ptr<AudioChunk>> mChunks;
  std::thread mThread;

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<AudioChunk*> mFree, mFilled, mProcessed;
  bool mInputEnded = false;
  bool mNoMoreProcessed = false;
  bool mFailed = false;
  bool mAborted = false;
  std::string mError;
  std::chrono::steady_clock::duration mWaited{};
};
