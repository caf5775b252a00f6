// `corvel render`: a source through a fresh Corvel into a sink, in the
// blocks a BlockPlan cuts.
#pragma once

#include "AudioSource.h"
#include "ParamAssignment.h"
#include "Progress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RenderSettings {
  int blockSize = 512;
  std::vector<ParamAssignment> sets;     // before initialisation
  std::vector<TimedAssignment> changes;  // between blocks
};

struct RenderResult {
  std::uint64_t frames = 0;
  std::vector<TimedAssignment> unreached; // changes due after the last frame
};

// Receives each processed chunk as interleaved frames; may modify them.
// False with a message stops the render.
using AudioSink = std::function<bool(double* interleaved, std::uint64_t frames, std::string& error)>;

// The source must have one or two channels. False with a one-line message
// when reading, processing or the sink fails. The source is read and the
// sink called on a second thread while the effect processes on this one,
// one call at a time and in order.
bool RenderStream(AudioSource& source, const AudioSink& sink, const RenderSettings& settings,
                  Progress& progress, RenderResult& result, std::string& error);
