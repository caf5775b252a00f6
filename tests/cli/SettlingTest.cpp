// The settling both programs do before a render: corvel waits for the
// effect to report rest, corvel-auhost renders SETTLE_SECONDS_LIMIT of
// silence and must thereby reach the same rest.
#include "Settling.h"
#include "CorvelParams.h"
#include "EffectRunner.h"

#include <gtest/gtest.h>

#include <utility>

TEST(Settling, EveryGlideComesToRestWithinTheLimit) {
  // The glides take longest, in seconds, at the lowest rate: there the
  // extremes of every control and a spread of mixed settings, with and
  // without oversampling; at a common rate the extremes.
  for (const auto& [rate, settings] : {std::pair{8000.0, 8u}, std::pair{48000.0, 2u}}) {
    for (unsigned c = 0; c < settings; ++c) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, setting " << c);
      std::vector<ParamAssignment> sets;
      unsigned x = c * 2654435761u + 1;
      for (int p = 0; p < kNumCorvelParams; ++p) {
        const CorvelParamInfo& info = CORVEL_PARAMS[static_cast<size_t>(p)];
        x = x * 1664525u + 1013904223u;
        const int spread =
            static_cast<int>((x >> 8) % static_cast<unsigned>(info.maxValue - info.minValue + 1));
        const int value = c == 0 ? info.maxValue : c == 1 ? info.minValue : info.minValue + spread;
        sets.push_back({p, static_cast<double>(p == kBypass ? 0 : value)});
      }
      EffectRunner runner(2, rate, 512, sets);
      bool atRest = false;
      const auto limit = static_cast<std::uint64_t>(SETTLE_SECONDS_LIMIT * rate);
      runner.Settle(limit, atRest);
      EXPECT_TRUE(atRest);
    }
  }
}
