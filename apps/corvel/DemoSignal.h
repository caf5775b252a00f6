// The built-in input of `corvel render OUT`: six seconds of stereo at
// 48 kHz generated in code, so the command works with no file at hand.
//
// 0-1.5 s   a low tone (80 Hz) and a high tone (6 kHz), the high one
//           louder on the right;
// 1.5-3 s   five bursts of noise, 150 ms each, alternating wider and
//           narrower in the stereo field;
// 3-6 s     a logarithmic sweep from 20 Hz to 20 kHz.
// Every section fades in and out over 10 ms; peaks stay below 0.5.
#pragma once

#include "AudioSource.h"

class DemoSignal : public AudioSource {
public:
  static constexpr int RATE = 48000;
  static constexpr double SECONDS = 6.0;

  int Channels() const override { return 2; }
  int SampleRate() const override { return RATE; }
  std::uint64_t Frames() const override;
  // Generated as doubles; a WAV of it is 32-bit float unless asked otherwise.
  int Format() const override;
  bool Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
            std::string& error) override;

  // Frame i of the signal, both channels.
  static void FrameAt(std::uint64_t i, double& left, double& right);

private:
  std::uint64_t mPos = 0;
};
