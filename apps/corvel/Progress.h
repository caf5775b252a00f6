// A one-line progress bar on stderr: bar, percent and real-time factor.
// Silent unless enabled (the caller enables it only when stderr is a
// terminal and -q was not given); redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class Progress {
public:
  Progress(bool enabled, std::uint64_t totalFrames, double sampleRate, std::FILE* out = stderr);
  void Update(std::uint64_t framesDone);
  // Draws the final state and ends the line.
  void Finish(std::uint64_t framesDone);
  // Clears the line, for when an error message follows.
  void Abandon();

  // The text of one update, without the leading carriage return.
  static void Format(char* text, std::size_t size, std::uint64_t framesDone,
                     std::uint64_t totalFrames, double realtimeFactor);

private:
  void Draw(std::uint64_t framesDone);

  bool mEnabled;
  std::uint64_t mTotal;
  double mSampleRate;
  std::FILE* mOut;
  std::chrono::steady_clock::time_point mStart;
  std::chrono::steady_clock::time_point mLastDraw;
  bool mDrawn = false;
};
