#include "Render.h"

#include "BlockPlan.h"
#include "ChunkPipeline.h"
#include "EffectRunner.h"
#include "Settling.h"

#include <algorithm>

namespace {

// Frames per file call: whole blocks, about 32k frames, so chunk ends fall
// on the block grid and per-call costs vanish.
std::uint64_t ChunkFrames(int blockSize) {
  const std::uint64_t block = static_cast<std::uint64_t>(blockSize);
  return block * std::max<std::uint64_t>(1, 32768 / block);
}

// Chunks in flight between the file thread and the effect: enough to ride
// out a file thread that gets the processor only part of the time.
constexpr int PIPELINE_SLOTS = 8;

} // namespace

bool RenderStream(AudioSource& source, const AudioSink& sink, const RenderSettings& settings,
                  Progress& progress, RenderResult& result, std::string& error) {
  const int channels = source.Channels();
  EffectRunner runner(channels, source.SampleRate(), settings.blockSize, settings.sets);
  if (!runner.Ready()) {
    error = "out of memory for blocks of " + std::to_string(settings.blockSize) + " frames";
    return false;
  }
  if (settings.settle) {
    const auto limit = static_cast<std::uint64_t>(SETTLE_SECONDS_LIMIT * source.SampleRate());
    result.settleFrames = runner.Settle(limit, result.settled);
  }
  BlockPlan plan(settings.blockSize, settings.changes);
  ChunkPipeline pipeline(source, sink, channels, ChunkFrames(settings.blockSize), PIPELINE_SLOTS);
  if (!pipeline.Start(error)) {
    return false;
  }
  std::uint64_t pos = 0;
  while (AudioChunk* chunk = pipeline.Next()) {
    const std::uint64_t frames = chunk->Frames();
    for (std::uint64_t off = 0; off < frames;) {
      for (const TimedAssignment& due : plan.TakeDue(pos + off)) {
        runner.Apply(due.change);
      }
      const int n = plan.NextLength(pos + off, frames - off);
      double* lanes[2] = {chunk->Lane(0) + off, channels == 2 ? chunk->Lane(1) + off : nullptr};
      // Processed in place: the chain reads each input sample before it
      // writes that sample's output.
      if (!runner.Process(lanes, lanes, n)) {
        std::string fileError; // the processing failure is the one to report
        pipeline.Abort();
        pipeline.Finish(fileError);
        error = "processing refused a block of " + std::to_string(n) + " frames";
        return false;
      }
      off += static_cast<std::uint64_t>(n);
    }
    pipeline.Done(chunk);
    pos += frames;
    progress.Update(pos);
  }
  if (!pipeline.Finish(error)) {
    return false;
  }
  result.frames = pos;
  result.waitedForFiles = pipeline.WaitedSeconds();
  const auto pending = plan.Pending();
  result.unreached.assign(pending.begin(), pending.end());
  return true;
}
