// One thread renders a standalone Corvel block after block, as a host's
// audio thread does, while another writes parameters, loads program and bank
// files and saves state, as a host's main thread does. Under the
// ThreadSanitizer build (`make tsan`) any unguarded access is reported; in
// every build, every block's output stays finite and every save is whole.
#include "Corvel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

TEST(ThreadStress, StandaloneRendersWhileTheMainThreadLoadsAndSaves) {
  constexpr int kBlock = 64;
  auto plug = std::make_unique<Corvel>(IPluginInstanceInfo{});
  {
    Core_MutexLock lock(plug->GetMutex());
    plug->SetSampleRate(48000.0);
    plug->SetBlockSize(kBlock);
    plug->SetInputChannelConnections(0, 2, true);
    plug->SetOutputChannelConnections(0, 2, true);
    plug->OnParamReset();
  }
  std::vector<std::uint8_t> program, bank;
  plug->SetParameterFromHost(kHighGainL, 17);
  ASSERT_TRUE(plug->MakeProgramFile(program));
  ASSERT_TRUE(plug->MakeBankFile(bank));

  std::atomic<bool> done{false};
  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<double> in(kBlock, 0.25), outL(kBlock), outR(kBlock);
    double* ins[2] = {in.data(), in.data()};
    double* outs[2] = {outL.data(), outR.data()};
    for (int block = 0; !done.load() || block < 200; ++block) {
      Core_MutexLock lock(plug->GetMutex());
      plug->AttachInputBuffers(0, 2, ins, kBlock);
      plug->AttachOutputBuffers(0, 2, outs);
      plug->ProcessBuffers(0.0, kBlock);
      for (double s : outL) {
        if (!std::isfinite(s)) {
          finite = false;
        }
      }
    }
  });
  for (int round = 0; round < 150; ++round) {
    plug->SetParameterFromHost(round % 13, round % 7);
    EXPECT_TRUE(plug->LoadProgramFromBytes(program));
    EXPECT_TRUE(plug->LoadBankFromBytes(bank));
    ByteChunk state;
    EXPECT_TRUE(plug->SerializeState(&state));
    EXPECT_EQ(state.Size(), 104);
    std::vector<std::uint8_t> saved;
    EXPECT_TRUE(plug->MakeProgramFile(saved));
    EXPECT_EQ(saved.size(), 108u);
    plug->UnserializeState(&state, 0);
  }
  done = true;
  audio.join();
  EXPECT_TRUE(finite.load());
}
