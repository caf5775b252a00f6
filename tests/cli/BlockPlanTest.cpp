/*
 * Drives BlockPlan the way a render loop would: at each position it takes the changes due there,
 * asks for the next call's length capped at the end of the current input chunk, and advances by
 * that length. The checks cover blocks that follow the block-size grid, splits where a change
 * falls, the order of changes on one frame, and changes left pending past the end.
 */
#include "BlockPlan.h"

#include <gtest/gtest.h>

namespace {

struct Call {
  std::uint64_t start;
  int length;
  std::vector<double> applied; // values of the changes applied before it
};

// Walks a plan over `frames` frames, the input arriving in pieces of `chunk`.
std::vector<Call> Walk(BlockPlan& plan, std::uint64_t frames, std::uint64_t chunk) {
  std::vector<Call> calls;
  for (std::uint64_t pos = 0; pos < frames;) {
    const std::uint64_t chunkEnd = std::min(frames, pos + chunk);
    Call call{pos, 0, {}};
    for (const TimedAssignment& t : plan.TakeDue(pos)) {
      call.applied.push_back(t.change.value);
    }
    // Passing the room left in the chunk keeps a call from crossing a chunk end.
    call.length = plan.NextLength(pos, chunkEnd - pos);
    calls.push_back(call);
    pos += static_cast<std::uint64_t>(call.length);
  }
  return calls;
}

TimedAssignment At(std::uint64_t frame, double value) {
  return {frame, {0, value}};
}

} // namespace

TEST(BlockPlan, BlocksFollowTheGridAndSplitWhereAChangeFalls) {
  // With a block of 100 over 420 frames, the change at 120 splits 100..200 into 20 and 80, the
  // changes at 250 split 200..300 into 50 and 50, 300 lies on the grid, and the last block is cut
  // to 20 by the end.
  BlockPlan plan(100, {At(250, 2), At(0, 0), At(250, 3), At(300, 4), At(120, 1)});
  const std::vector<Call> calls = Walk(plan, 420, 1000);
  const std::vector<std::pair<std::uint64_t, int>> expected = {
      {0, 100}, {100, 20}, {120, 80}, {200, 50}, {250, 50}, {300, 100}, {400, 20}};
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].start, expected[i].first) << i;
    EXPECT_EQ(calls[i].length, expected[i].second) << i;
  }
  EXPECT_EQ(calls[0].applied, std::vector<double>{0});
  EXPECT_EQ(calls[2].applied, std::vector<double>{1});
  EXPECT_EQ(calls[4].applied, (std::vector<double>{2, 3})); // command-line order kept
  EXPECT_EQ(calls[5].applied, std::vector<double>{4});
  EXPECT_TRUE(plan.Pending().empty());
}

TEST(BlockPlan, ChunkEndsCutCallsButChangesBeyondTheEndStayPending) {
  BlockPlan plan(512, {At(700, 1), At(5000, 2), At(1000, 3)});
  // Chunks of 600 end at 600, which falls inside a 512 grid block and so forces a short call
  // there.
  const std::vector<Call> calls = Walk(plan, 1000, 600);
  std::uint64_t covered = 0;
  for (const Call& c : calls) {
    EXPECT_EQ(c.start, covered);
    EXPECT_GE(c.length, 1);
    EXPECT_LE(c.length, 512);
    covered += static_cast<std::uint64_t>(c.length);
  }
  EXPECT_EQ(covered, 1000u);
  ASSERT_EQ(plan.Pending().size(), 2u); // frame 1000 is the end: never reached
  EXPECT_EQ(plan.Pending()[0].frame, 1000u);
  EXPECT_EQ(plan.Pending()[1].frame, 5000u);
}
