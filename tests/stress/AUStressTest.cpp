// The same through the AudioUnit binding: one thread renders through
// AudioUnitRender while another sets parameters, saves and restores the
// class-info state and loads program files into the plug-in behind the unit.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ThreadStress, AudioUnitRendersWhileTheMainThreadLoadsAndSaves) {
  TestUnit unit;
  ASSERT_EQ(unit.SetFormat(kAudioUnitScope_Input, 2), noErr);
  ASSERT_EQ(unit.SetFormat(kAudioUnitScope_Output, 2), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
  TestRender render(unit.get(), 2);
  std::vector<std::uint8_t> program;
  ASSERT_TRUE(unit.plug()->MakeProgramFile(program));

  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread audio([&] {
    double time = 0.0;
    for (int block = 0; !done.load() || block < 200; ++block) {
      if (render.RenderAt(time, 128) != noErr) {
        ++failures;
      }
      time += 128.0;
    }
  });
  for (int round = 0; round < 150; ++round) {
    AudioUnitSetParameter(unit.get(), static_cast<AudioUnitParameterID>(round % 13),
                          kAudioUnitScope_Global, 0, static_cast<float>(round % 5), 0);
    CFPropertyListRef state = nullptr;
    EXPECT_EQ(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, state), noErr);
    EXPECT_EQ(unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, state), noErr);
    CFRelease(state);
    EXPECT_TRUE(unit.plug()->LoadProgramFromBytes(program));
  }
  done = true;
  audio.join();
  EXPECT_EQ(failures.load(), 0);
  AudioUnitUninitialize(unit.get());
}
