// `corvel render`: a source through a fresh Corvel into a sink, in the
// blocks a BlockPlan cuts.
#pragma once

#include "AudioChunk.h"
#include "AudioSource.h"
#include "ParamAssignment.h"
#include "Progress.h"

#include <cstdint>
#include <string>
#include <vector>

struct RenderSettings {
  int blockSize = 512;
  std::vector<ParamAssignment> sets;    // before initialisation
  std::vector<TimedAssignment> changes; // between blocks, frames counted from the input's start
  // Settle the effect on silence before the first frame (Settling.h); false
  // gives the cold start a host's first render has.
  bool settle = true;
};

struct RenderResult {
  std::uint64_t frames = 0;
  std::uint64_t settleFrames = 0;         // silence processed before the input
  bool settled = false;                   // the effect came to rest within the limit
  std::vector<TimedAssignment> unreached; // changes due after the last frame
  double waitedForFiles = 0.0;            // seconds processing waited for file work
};

// The source must have one or two channels. False with a one-line message
// when reading, processing or the sink fails. The source is read and the
// sink called on a second thread while the effect processes on this one
// (ChunkPipeline), one call at a time and in order.
bool RenderStream(AudioSource& source, const AudioSink& sink, const RenderSettings& settings,
                  Progress& progress, RenderResult& result, std::string& error);
