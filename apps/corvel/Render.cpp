#include "Render.h"

#include "BlockPlan.h"
#include "EffectRunner.h"

#include <algorithm>

namespace {

// Frames read and written per library call: whole blocks, about 16k frames,
// so file access stays cheap next to processing and chunk ends fall on the
// block grid.
std::uint64_t ChunkFrames(int blockSize) {
  const std::uint64_t block = static_cast<std::uint64_t>(blockSize);
  return block * std::max<std::uint64_t>(1, 16384 / block);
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
  const std::uint64_t chunk = ChunkFrames(settings.blockSize);
  std::vector<double> interleaved(chunk * static_cast<std::uint64_t>(channels));
  std::vector<double> left(chunk), right(chunk);

  std::uint64_t pos = 0;
  for (;;) {
    std::uint64_t got = 0;
    if (!source.Read(interleaved.data(), chunk, got, error)) {
      return false;
    }
    if (got == 0) {
      break;
    }
    double* lanes[2] = {interleaved.data(), nullptr};
    if (channels == 2) {
      for (std::uint64_t i = 0; i < got; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
      }
      lanes[0] = left.data();
      lanes[1] = right.data();
    }
    for (std::uint64_t off = 0; off < got;) {
      for (const TimedAssignment& due : plan.TakeDue(pos + off)) {
        runner.Apply(due.change);
      }
      const int n = plan.NextLength(pos + off, got - off);
      double* io[2] = {lanes[0] + off, channels == 2 ? lanes[1] + off : nullptr};
      // Processed in place: the chain reads each input sample before it
      // writes that sample's output.
      if (!runner.Process(io, io, n)) {
        error = "processing refused a block of " + std::to_string(n) + " frames";
        return false;
      }
      off += static_cast<std::uint64_t>(n);
    }
    if (channels == 2) {
      for (std::uint64_t i = 0; i < got; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
      }
    }
    if (!sink(interleaved.data(), got, error)) {
      return false;
    }
    pos += got;
    progress.Update(pos);
  }
  result.frames = pos;
  const auto pending = plan.Pending();
  result.unreached.assign(pending.begin(), pending.end());
  return true;
}
