#include "Render.h"

#include "BlockPlan.h"
#include "EffectRunner.h"

#include <algorithm>
#include <array>
#include <future>
#include <system_error>

namespace {

// Frames read and written per library call: whole blocks, about 32k frames,
// so chunk ends fall on the block grid and per-call costs vanish.
std::uint64_t ChunkFrames(int blockSize) {
  const std::uint64_t block = static_cast<std::uint64_t>(blockSize);
  return block * std::max<std::uint64_t>(1, 32768 / block);
}

// One chunk of audio on its way through: interleaved as files have it, and
// as lanes for the effect (a mono chunk is its own lane).
class Chunk {
public:
  Chunk(int channels, std::uint64_t capacity)
      : mChannels(channels), mInterleaved(capacity * static_cast<std::uint64_t>(channels)),
        mLeft(channels == 2 ? capacity : 0), mRight(channels == 2 ? capacity : 0) {}

  std::uint64_t Frames() const { return mFrames; }
  double* Lane(int channel) {
    if (mChannels == 1) {
      return mInterleaved.data();
    }
    return channel == 0 ? mLeft.data() : mRight.data();
  }

  bool ReadFrom(AudioSource& source, std::uint64_t capacity, std::string& error) {
    mFrames = 0;
    if (!source.Read(mInterleaved.data(), capacity, mFrames, error)) {
      return false;
    }
    if (mChannels == 2) {
      for (std::uint64_t i = 0; i < mFrames; ++i) {
        mLeft[i] = mInterleaved[2 * i];
        mRight[i] = mInterleaved[2 * i + 1];
      }
    }
    return true;
  }

  bool WriteTo(const AudioSink& sink, std::string& error) {
    if (mChannels == 2) {
      for (std::uint64_t i = 0; i < mFrames; ++i) {
        mInterleaved[2 * i] = mLeft[i];
        mInterleaved[2 * i + 1] = mRight[i];
      }
    }
    return sink(mInterleaved.data(), mFrames, error);
  }

private:
  int mChannels;
  std::vector<double> mInterleaved;
  std::vector<double> mLeft, mRight;
  std::uint64_t mFrames = 0;
};

struct IoOutcome {
  bool ok = true;
  std::string error;
};

// Runs file work beside the processing thread; without a thread to spare it
// runs when the result is asked for.
std::future<IoOutcome> StartIo(std::function<IoOutcome()> work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);
  }
}

} // namespace

bool RenderStream(AudioSource& source, const AudioSink& sink, const RenderSettings& settings,
                  Progress& progress, RenderResult& result, std::string& error) {
  const int channels = source.Channels();
  EffectRunner runner(channels, source.SampleRate(), settings.blockSize, settings.sets);
  if (!runner.Ready()) {
    error = "out of memory for blocks of " + std::to_string(settings.blockSize) + " frames";
    return false;
  }
  BlockPlan plan(settings.blockSize, settings.changes);
  const std::uint64_t capacity = ChunkFrames(settings.blockSize);
  // Three chunks in turn: while the effect processes one, a second thread
  // writes the one processed before it and then reads the next one, so
  // decoding and encoding overlap processing.
  std::array<Chunk, 3> chunks{Chunk(channels, capacity), Chunk(channels, capacity),
                              Chunk(channels, capacity)};
  if (!chunks[0].ReadFrom(source, capacity, error)) {
    return false;
  }
  Chunk* processed = nullptr; // waiting to be written
  std::uint64_t pos = 0;
  for (size_t k = 0; chunks[k % 3].Frames() > 0; ++k) {
    Chunk& current = chunks[k % 3];
    Chunk& next = chunks[(k + 1) % 3];
    std::future<IoOutcome> io = StartIo([&, processed] {
      IoOutcome outcome;
      outcome.ok = (!processed || processed->WriteTo(sink, outcome.error)) &&
                   next.ReadFrom(source, capacity, outcome.error);
      return outcome;
    });

    bool refused = false;
    const std::uint64_t frames = current.Frames();
    for (std::uint64_t off = 0; off < frames && !refused;) {
      for (const TimedAssignment& due : plan.TakeDue(pos + off)) {
        runner.Apply(due.change);
      }
      const int n = plan.NextLength(pos + off, frames - off);
      double* lanes[2] = {current.Lane(0) + off, channels == 2 ? current.Lane(1) + off : nullptr};
      // Processed in place: the chain reads each input sample before it
      // writes that sample's output.
      refused = !runner.Process(lanes, lanes, n);
      if (refused) {
        error = "processing refused a block of " + std::to_string(n) + " frames";
      }
      off += static_cast<std::uint64_t>(n);
    }
    const IoOutcome outcome = io.get();
    if (refused) {
      return false;
    }
    if (!outcome.ok) {
      error = outcome.error;
      return false;
    }
    processed = &current;
    pos += frames;
    progress.Update(pos);
  }
  if (processed && !processed->WriteTo(sink, error)) {
    return false;
  }
  result.frames = pos;
  const auto pending = plan.Pending();
  result.unreached.assign(pending.begin(), pending.end());
  return true;
}
