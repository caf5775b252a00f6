/*
 * Cuts a render into processing calls on a grid of blockSize frames and hands out the timed
 * changes in frame order as the render reaches them. mNext marks the first change not yet handed
 * out and only moves forward.
 */
#include "BlockPlan.h"

#include <algorithm>

BlockPlan::BlockPlan(int blockSize, std::vector<TimedAssignment> changes)
    : mBlockSize(std::max(blockSize, 1)), mChanges(std::move(changes)) {
  std::stable_sort(
      mChanges.begin(), mChanges.end(),
      [](const TimedAssignment& a, const TimedAssignment& b) { return a.frame < b.frame; });
}

std::span<const TimedAssignment> BlockPlan::TakeDue(std::uint64_t frame) {
  const size_t first = mNext;
  while (mNext < mChanges.size() && mChanges[mNext].frame <= frame) {
    ++mNext;
  }
  return std::span<const TimedAssignment>(mChanges).subspan(first, mNext - first);
}

int BlockPlan::NextLength(std::uint64_t frame, std::uint64_t available) const {
  const std::uint64_t block = static_cast<std::uint64_t>(mBlockSize);
  // Example: block 512 and frame 700 give 1024; a change due at 800 cuts that to 800, and
  // available 50 to 750, so the call is 50 frames.
  std::uint64_t end = (frame / block + 1) * block;
  if (mNext < mChanges.size() && mChanges[mNext].frame > frame) {
    end = std::min(end, mChanges[mNext].frame);
  }
  end = std::min(end, frame + available);
  return static_cast<int>(end - frame);
}

std::span<const TimedAssignment> BlockPlan::Pending() const {
  return std::span<const TimedAssignment>(mChanges).subspan(mNext);
}
