// How a render is cut into processing calls.
//
// Calls follow a grid of blockSize frames from frame 0, as a host's render
// cycle does. A parameter change due at frame F splits the block holding F:
// the call before it ends at F, the change is applied, and the next call runs
// from F to the end of that block, so the grid is kept afterwards.
#pragma once

#include "ParamAssignment.h"

#include <cstdint>
#include <span>
#include <vector>

class BlockPlan {
public:
  // blockSize must be at least 1. Changes at one frame keep their order.
  BlockPlan(int blockSize, std::vector<TimedAssignment> changes);

  // The changes due before frame `frame` that have not been handed out yet.
  // Call it with non-decreasing frames.
  std::span<const TimedAssignment> TakeDue(std::uint64_t frame);

  // Frames of the call that starts at `frame`, given that `available` frames
  // remain in the input (at least 1).
  int NextLength(std::uint64_t frame, std::uint64_t available) const;

  // Changes never handed out: their frame lies beyond the end of the input.
  std::span<const TimedAssignment> Pending() const;

private:
  int mBlockSize;
  std::vector<TimedAssignment> mChanges; // sorted by frame
  size_t mNext = 0;
};
