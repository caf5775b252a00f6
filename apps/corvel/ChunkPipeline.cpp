/*
 * Moves a fixed pool of chunks through three queues under one mutex. The file thread reads source
 * audio into free chunks. The caller takes filled chunks with Next and returns them with Done. The
 * file thread then writes them and frees them again. Both threads wait on the one condition
 * variable for different conditions, so every change is signalled with notify_all. Finish or the
 * destructor joins the thread.
 */
#include "ChunkPipeline.h"

#include <exception>
#include <system_error>

ChunkPipeline::ChunkPipeline(AudioSource& source, const AudioSink& sink, int channels,
                             std::uint64_t chunkFrames, int slots)
    : mSource(source), mSink(sink) {
  for (int i = 0; i < slots; ++i) {
    mChunks.push_back(std::make_unique<AudioChunk>(channels, chunkFrames));
    mFree.push_back(mChunks.back().get());
  }
}

ChunkPipeline::~ChunkPipeline() {
  if (mThread.joinable()) {
    Abort();
    mThread.join();
  }
}

bool ChunkPipeline::Start(std::string& error) {
  try {
    mThread = std::thread(&ChunkPipeline::FileThread, this);
  } catch (const std::system_error& e) {
    error = std::string("cannot start the file thread: ") + e.what();
    return false;
  }
  return true;
}

void ChunkPipeline::FileThread() {
  std::unique_lock lock(mMutex);
  for (;;) {
    // Writing first returns slots for reading; reading only while slots are free.
    mChanged.wait(lock, [this] {
      return mAborted || !mProcessed.empty() || mNoMoreProcessed ||
             (!mInputEnded && !mFree.empty());
    });
    // The thread ends on abort, or once Finish has been called and every processed chunk is
    // written; filled chunks never taken are not written.
    if (mAborted || (mNoMoreProcessed && mProcessed.empty())) {
      return;
    }
    bool ok = true;
    std::string error;
    // Writing comes before reading because a written chunk frees a slot for the next read.
    if (!mProcessed.empty()) {
      AudioChunk* chunk = mProcessed.front();
      mProcessed.pop_front();
      // The lock is dropped during file work, so Next and Done are never held up by decoding or
      // encoding.
      lock.unlock();
      try {
        ok = chunk->WriteTo(mSink, error);
      } catch (const std::exception& e) {
        ok = false;
        error = e.what();
      }
      lock.lock();
      mFree.push_back(chunk);
    } else if (!mInputEnded && !mFree.empty()) {
      AudioChunk* chunk = mFree.front();
      mFree.pop_front();
      lock.unlock();
      try {
        ok = chunk->ReadFrom(mSource, error);
      } catch (const std::exception& e) {
        ok = false;
        error = e.what();
      }
      lock.lock();
      // A failed or empty read ends the input, and the chunk is freed; Next then returns null once
      // mFilled is drained.
      if (ok && chunk->Frames() > 0) {
        mFilled.push_back(chunk);
      } else {
        mInputEnded = true;
        mFree.push_back(chunk);
      }
    }
    // A file error also aborts, which wakes Next to return null and stops further writes; Finish
    // hands back mError.
    if (!ok) {
      mFailed = true;
      mAborted = true;
      mError = error;
    }
    mChanged.notify_all();
  }
}

AudioChunk* ChunkPipeline::Next() {
  std::unique_lock lock(mMutex);
  const auto start = std::chrono::steady_clock::now();
  mChanged.wait(lock, [this] { return mAborted || !mFilled.empty() || mInputEnded; });
  mWaited += std::chrono::steady_clock::now() - start;
  if (mAborted || mFilled.empty()) {
    return nullptr;
  }
  AudioChunk* chunk = mFilled.front();
  mFilled.pop_front();
  return chunk;
}

void ChunkPipeline::Done(AudioChunk* chunk) {
  std::lock_guard lock(mMutex);
  mProcessed.push_back(chunk);
  mChanged.notify_all();
}

void ChunkPipeline::Abort() {
  std::lock_guard lock(mMutex);
  mAborted = true;
  mChanged.notify_all();
}

bool ChunkPipeline::Finish(std::string& error) {
  {
    std::lock_guard lock(mMutex);
    mNoMoreProcessed = true;
    mChanged.notify_all();
  }
  if (mThread.joinable()) {
    mThread.join();
  }
  if (mFailed) {
    error = mError;
    return false;
  }
  return true;
}
