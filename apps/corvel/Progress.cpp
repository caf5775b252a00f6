/*
 * Draws the progress line with a leading carriage return, so each draw overwrites the last. Update
 * redraws only when REDRAW_INTERVAL has passed since the previous draw. Finish always draws the
 * final state and ends the line. mDrawn records whether a partial line is showing, so Abandon
 * erases only when there is something to erase.
 */
#include "Progress.h"

#include <algorithm>

namespace {
constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);
} // namespace

Progress::Progress(bool enabled, std::uint64_t totalFrames, double sampleRate, std::FILE* out)
    : mEnabled(enabled), mTotal(totalFrames), mSampleRate(sampleRate), mOut(out),
      mStart(std::chrono::steady_clock::now()), mLastDraw(mStart) {}

void Progress::Format(char* text, std::size_t size, std::uint64_t framesDone,
                      std::uint64_t totalFrames, double realtimeFactor) {
  // A total of 0 gives an empty bar and 0%; overshoot is clamped to 100%.
  const double fraction =
      totalFrames > 0
          ? std::min(1.0, static_cast<double>(framesDone) / static_cast<double>(totalFrames))
          : 0.0;
  char bar[BAR_WIDTH + 1];
  // Truncates: 1 of 3 frames done gives fraction 0.333, 10 of 30 marks filled and 33%.
  const int filled = static_cast<int>(fraction * BAR_WIDTH);
  for (int i = 0; i < BAR_WIDTH; ++i) {
    bar[i] = i < filled ? '#' : '.';
  }
  bar[BAR_WIDTH] = '\0';
  std::snprintf(text, size, "[%s] %3d%%  %.1fx real time", bar, static_cast<int>(fraction * 100.0),
                realtimeFactor);
}

void Progress::Draw(std::uint64_t framesDone) {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
  const double audioSeconds = static_cast<double>(framesDone) / mSampleRate;
  char text[96];
  // A zero elapsed time shows a factor of 0 instead of dividing by zero.
  Format(text, sizeof text, framesDone, mTotal, elapsed > 0.0 ? audioSeconds / elapsed : 0.0);
  std::fprintf(mOut, "\r%s", text);
  std::fflush(mOut);
  mDrawn = true;
}

void Progress::Update(std::uint64_t framesDone) {
  if (!mEnabled) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - mLastDraw < REDRAW_INTERVAL) {
    return;
  }
  mLastDraw = now;
  Draw(framesDone);
}

void Progress::Finish(std::uint64_t framesDone) {
  if (!mEnabled) {
    return;
  }
  Draw(framesDone);
  std::fputc('\n', mOut);
  mDrawn = false;
}

void Progress::Abandon() {
  if (mEnabled && mDrawn) {
    // The ANSI sequence returns the cursor to the start of the line and erases to its end.
    std::fputs("\r\033[K", mOut);
    mDrawn = false;
  }
}
