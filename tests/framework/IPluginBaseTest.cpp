/*
 * Exercises IPluginBase through TestPlugin, which records host notifications in mInformed and
 * OnParamChange calls in mChanged. It covers parsing of the channel-configuration string and
 * LegalIO, and the buffer road from host float or double pointers through attach into processing
 * or pass-through. Block-size checks and scratch reuse, and bus and channel labels, are covered
 * too. The parameter roads from the GUI, the host and a reset are checked for what each pushes to
 * the editor, tells the host and passes to OnParamChange.
 */
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(IPluginBase, ParsesChannelConfigurationsAndAnswersLegalIO) {
  // The string holds one configuration per space-separated "in-out" token; the channel counts are
  // the largest over all configurations.
  TestPlugin plug(3, "1-1 2-2");
  EXPECT_EQ(plug.NChannelIO(), 2);
  EXPECT_EQ(plug.NInChannels(), 2);
  EXPECT_EQ(plug.NOutChannels(), 2);
  struct Case {
    int in, out;
    bool legal;
  } cases[] = {{1, 1, true},   {2, 2, true},  {-1, 2, true},  {2, -1, true},
               {-1, -1, true}, {1, 2, false}, {3, -1, false}, {0, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(plug.LegalIO(c.in, c.out), c.legal) << c.in << "-" << c.out;
  }
}

TEST(IPluginBase, MalformedAndEmptyTokensBecomeZeroConfigurations) {
  // The double space yields an empty token and "x-3" is malformed: both become 0-0 configurations,
  // giving four in all. The largest output count, 4, comes from "2-4".
  TestPlugin plug(1, "1-1  2-4 x-3");
  ASSERT_EQ(plug.NChannelIO(), 4);
  int in = -1, out = -1;
  plug.GetChannelIO(1, &in, &out);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
  plug.GetChannelIO(3, &in, &out);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(plug.NOutChannels(), 4);
  EXPECT_TRUE(plug.LegalIO(0, 0));
  // Index 4 is one past the four configurations.
  EXPECT_FALSE(plug.GetChannelIO(4, &in, &out));

  TestPlugin none(1, "");
  // An empty string declares no configuration, so there are no channels and nothing is legal.
  EXPECT_EQ(none.NInChannels(), 0);
  EXPECT_FALSE(none.LegalIO(1, 1));
}

class BufferRoad : public ::testing::Test {
protected:
  static constexpr int kFrames = 4;
  // Attach and process calls accept at most kFrames frames, so every test here runs with that
  // block size.
  void SetUp() override { plug.SetBlockSize(kFrames); }
  TestPlugin plug{1, "1-1 2-2"};
};

TEST_F(BufferRoad, PassThroughReadsZerosFromADisconnectedInput) {
  plug.SetInputChannelConnections(0, 1, true);
  plug.SetInputChannelConnections(1, 1, false);
  plug.SetOutputChannelConnections(0, 2, true);
  float in0[kFrames] = {1, 2, 3, 4};
  // out1 is prefilled with 9 to show that the disconnected channel's zeros are really written.
  float out0[kFrames], out1[kFrames] = {9, 9, 9, 9};
  float* ins[] = {in0};
  float* outs[] = {out0, out1};
  // Only one host pointer is given for two channels because attach hands the pointers to connected
  // channels in order.
  ASSERT_TRUE(plug.AttachInputBuffers(0, 2, ins, kFrames));
  plug.AttachOutputBuffers(0, 2, outs);
  ASSERT_TRUE(plug.PassThroughBuffers(0.0f, kFrames));
  for (int s = 0; s < kFrames; ++s) {
    EXPECT_EQ(out0[s], in0[s]);
    EXPECT_EQ(out1[s], 0.0f);
  }
}

TEST_F(BufferRoad, AttachSkipsDisconnectedChannels) {
  plug.SetInputChannelConnections(0, 1, false);
  plug.SetInputChannelConnections(1, 1, true);
  plug.SetOutputChannelConnections(0, 2, true);
  float host[kFrames] = {0.5f, -0.5f, 0.25f, 1};
  float* ins[] = {host};
  float out0[kFrames], out1[kFrames];
  float* outs[] = {out0, out1};
  plug.AttachInputBuffers(0, 2, ins, kFrames);
  plug.AttachOutputBuffers(0, 2, outs);
  plug.PassThroughBuffers(0.0f, kFrames);
  for (int s = 0; s < kFrames; ++s) {
    EXPECT_EQ(out0[s], 0.0f);
    EXPECT_EQ(out1[s], host[s]); // the first host pointer went to channel 1
  }
}

TEST_F(BufferRoad, AccumulatingAddsAndDoubleBuffersPassThrough) {
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  double a[kFrames] = {1, 2, 3, 4}, b[kFrames] = {5, 6, 7, 8};
  double* ins[] = {a, b};
  double oa[kFrames], ob[kFrames];
  double* outs[] = {oa, ob};
  plug.AttachInputBuffers(0, 2, ins, kFrames);
  plug.AttachOutputBuffers(0, 2, outs);
  ASSERT_TRUE(plug.ProcessBuffers(0.0, kFrames)); // base processing is a pass-through
  EXPECT_EQ(ob[3], 8.0);

  float fa[kFrames] = {1, 1, 1, 1}, fb[kFrames] = {0, 0, 0, 0};
  float* fins[] = {fa, fa};
  // fa is both the input of both channels and output 0, and accumulating adds the input to what
  // the output holds: fa[0] = 1 + 1 = 2 and fb[0] = 0 + 1 = 1.
  float* fouts[] = {fa, fb};
  plug.AttachInputBuffers(0, 2, fins, kFrames);
  plug.AttachOutputBuffers(0, 2, fouts);
  ASSERT_TRUE(plug.ProcessBuffersAccumulating(0.0f, kFrames));
  EXPECT_EQ(fa[0], 2.0f);
  EXPECT_EQ(fb[0], 1.0f);
}

// What a float host receives is a finite float: a non-finite input sample
// passes through as silence, a double beyond the float range as the largest
// float of its sign.
TEST_F(BufferRoad, FloatHostsReceiveFiniteSamplesOnly) {
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  const float inf = std::numeric_limits<float>::infinity();
  float in0[kFrames] = {std::numeric_limits<float>::quiet_NaN(), 0.5f, -inf, inf};
  float in1[kFrames] = {1, 2, 3, 4};
  float out0[kFrames], out1[kFrames];
  float* ins[] = {in0, in1};
  float* outs[] = {out0, out1};
  ASSERT_TRUE(plug.AttachInputBuffers(0, 2, ins, kFrames));
  plug.AttachOutputBuffers(0, 2, outs);
  ASSERT_TRUE(plug.PassThroughBuffers(0.0f, kFrames));
  // NaN and both infinities come out as 0, while finite samples pass unchanged.
  EXPECT_EQ(std::vector<float>(out0, out0 + kFrames), (std::vector<float>{0, 0.5f, 0, 0}));

  // A processing road whose doubles outgrow the float range.
  plug.mOutputOverride = {1e300, -1e300, 3.4028235e38, -1e39};
  ASSERT_TRUE(plug.ProcessBuffers(0.0f, kFrames));
  const float max = std::numeric_limits<float>::max();
  EXPECT_EQ(std::vector<float>(out0, out0 + kFrames), (std::vector<float>{max, -max, max, -max}));
}

TEST_F(BufferRoad, MoreFramesThanTheBlockSizeAreRefused) {
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  float big[kFrames + 1] = {};
  float* ins[] = {big, big};
  // Five frames exceed the block size of 4; attach, processing and pass-through each refuse on
  // their own.
  EXPECT_FALSE(plug.AttachInputBuffers(0, 2, ins, kFrames + 1));
  EXPECT_FALSE(plug.ProcessBuffers(0.0f, kFrames + 1));
  EXPECT_FALSE(plug.PassThroughBuffers(0.0, kFrames + 1));
}

TEST(IPluginBase, SurplusOutputsAreZeroFilled) {
  TestPlugin plug(1, "1-3");
  double in[2] = {1, 2}, o0[2], o1[2] = {5, 5}, o2[2] = {5, 5};
  double* ins[] = {in};
  double* outs[] = {o0, o1, o2};
  // The base's own double-replacing call with a "1-3" layout copies the single input to output 0.
  // It overwrites the prefilled 5s of the other outputs with zeros.
  plug.IPluginBase::ProcessDoubleReplacing(ins, outs, 2);
  EXPECT_EQ(o0[1], 2.0);
  EXPECT_EQ(o1[0], 0.0);
  EXPECT_EQ(o2[1], 0.0);
}

TEST(IPluginBase, SetBlockSizeZeroesScratchOnlyWhenTheSizeChanges) {
  TestPlugin plug(1, "2-2");
  plug.SetBlockSize(8);
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  float host[8] = {3, 3, 3, 3, 3, 3, 3, 3};
  float* ins[] = {host, host};
  plug.AttachInputBuffers(0, 2, ins, 8); // converts into the input scratch buffers

  float out[8];
  float* outs[] = {out, out};
  // Only the outputs are reattached, so each pass-through reads whatever the input scratch buffers
  // hold from the one earlier attach.
  auto passThrough = [&] {
    plug.AttachOutputBuffers(0, 2, outs);
    plug.PassThroughBuffers(0.0f, 8);
  };
  plug.SetBlockSize(8);
  passThrough();
  EXPECT_EQ(out[7], 3.0f); // same size: contents kept
  plug.SetBlockSize(16);
  passThrough();
  EXPECT_EQ(out[0], 0.0f); // new size: zeroed, and the slots follow the moved buffers
  EXPECT_EQ(plug.GetBlockSize(), 16);
}

TEST(IPluginBase, ADisconnectedInputReadsSilenceNotItsLastBlock) {
  TestPlugin plug(1, "2-2");
  plug.SetBlockSize(4);
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  float host[4] = {1, 2, 3, 4};
  float* ins[] = {host, host};
  plug.AttachInputBuffers(0, 2, ins, 4);
  plug.SetInputChannelConnections(1, 1, false);
  float out0[4], out1[4] = {9, 9, 9, 9};
  float* outs[] = {out0, out1};
  // After channel 1 is disconnected, the second attach must clear its scratch rather than leave
  // the 1..4 copied there the first time.
  plug.AttachInputBuffers(0, 2, ins, 4);
  plug.AttachOutputBuffers(0, 2, outs);
  plug.PassThroughBuffers(0.0f, 4);
  EXPECT_EQ(out0[3], 4.0f);
  for (float v : out1) {
    EXPECT_EQ(v, 0.0f);
  }
}

TEST(IPluginBase, BusLabels) {
  TestPlugin plug;
  plug.SetInputBusLabel(2, "aux2");
  EXPECT_EQ(plug.GetInputBusLabel(0), nullptr);
  plug.SetOutputBusLabel(2, "out");
  // Setting a bus label on an empty output list lands at index 0.
  EXPECT_STREQ(plug.GetOutputBusLabel(0), "out"); // appended at index 0
  plug.SetInputBusLabel(0, "main");
  plug.SetInputBusLabel(0, "main2");
  // Setting the same bus twice replaces the label.
  EXPECT_STREQ(plug.GetInputBusLabel(0), "main2");
  EXPECT_EQ(plug.GetInputBusLabel(1), nullptr);
  plug.SetInputLabel(5, "ignored");
  plug.SetInputLabel(1, "R");
  EXPECT_STREQ(plug.GetInputLabel(1), "R");
  // Channel 5 is beyond the inputs, so the label is ignored and reads back empty.
  EXPECT_STREQ(plug.GetInputLabel(5), "");
}

TEST(IPluginBase, SetParameterFromGUIRoundsInformsAndNotifies) {
  TestPlugin plug(2);
  plug.GetParam(0)->InitInt("p", 0, 0, 20);
  // 0.5 of 0..20 is 10. The host is informed with the normalized value and OnParamChange runs once
  // for index 0.
  plug.SetParameterFromGUI(0, 0.5);
  EXPECT_EQ(plug.GetParam(0)->Value(), 10.0);
  ASSERT_EQ(plug.mInformed.size(), 1u);
  EXPECT_EQ(plug.mInformed[0].normalized, 0.5);
  EXPECT_EQ(plug.mChanged, std::vector<int>{0});

  // Indices outside the list are ignored.
  plug.SetParameterFromGUI(2, 0.5);
  plug.SetParameterFromGUI(-1, 0.5);
  EXPECT_EQ(plug.mInformed.size(), 1u);
  EXPECT_EQ(plug.mChanged.size(), 1u);
  EXPECT_EQ(plug.GetParam(2), nullptr);
}

TEST(IPluginBase, ParameterRoadsToTheEditorAndHost) {
  std::vector<std::string> events;
  // The editor is handed to the plug-in and deleted with it, which the event list checks after the
  // scope closes.
  auto* pGraphics = new RecordingEditor(&events);
  {
    TestPlugin plug(2);
    plug.GetParam(0)->InitInt("a", 5, 0, 10);
    plug.GetParam(1)->InitInt("b", 2, 0, 4);
    plug.AttachGraphics(nullptr);
    // Attaching null pushes nothing. Attaching the editor pushes every parameter normalized (5 of
    // 0..10 gives 0.5) and prepares one draw.
    plug.AttachGraphics(pGraphics);
    ASSERT_EQ(pGraphics->mPushes.size(), 2u);
    EXPECT_TRUE(pGraphics->mPushes[0].normalized);
    EXPECT_DOUBLE_EQ(pGraphics->mPushes[0].value, 0.5);
    EXPECT_EQ(pGraphics->mPrepDraws, 1);

    plug.RedrawParamControls();
    ASSERT_EQ(pGraphics->mPushes.size(), 4u);
    // RedrawParamControls pushes plain values instead, so parameter 1 arrives as 2.
    EXPECT_FALSE(pGraphics->mPushes[3].normalized);
    EXPECT_EQ(pGraphics->mPushes[3].value, 2.0);

    plug.DirtyParameters();
    ASSERT_EQ(plug.mInformed.size(), 2u);
    EXPECT_DOUBLE_EQ(plug.mInformed[1].normalized, 0.5);

    plug.OnParamReset();
    // A reset calls OnParamChange for each parameter in index order.
    EXPECT_EQ(plug.mChanged, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(events, std::vector<std::string>{"editor deleted"});
}

TEST(IPluginBase, SetParameterFromHostClampsShowsTheEditorWhatIsHeldAndNotifies) {
  struct Case {
    double sent;
    double held; // what the parameter and the editor end with
  } cases[] = {{7.0, 7.0}, {7.6, 7.6}, {25.0, 20.0}, {-3.0, 0.0}, {std::nan(""), 12.0}};
  for (const Case& c : cases) {
    TestPlugin plug(2);
    plug.GetParam(1)->InitInt("p", 12, 0, 20);
    auto* pEditor = new RecordingEditor();
    plug.AttachGraphics(pEditor);
    pEditor->mPushes.clear();

    EXPECT_TRUE(plug.SetParameterFromHost(1, c.sent));
    EXPECT_EQ(plug.GetParam(1)->Value(), c.held) << c.sent;
    ASSERT_EQ(pEditor->mPushes.size(), 1u) << c.sent;
    EXPECT_EQ(pEditor->mPushes[0].idx, 1);
    EXPECT_EQ(pEditor->mPushes[0].value, c.held) << c.sent;
    EXPECT_FALSE(pEditor->mPushes[0].normalized);
    EXPECT_EQ(plug.mChanged, std::vector<int>{1}) << c.sent;
    EXPECT_TRUE(plug.mInformed.empty()); // the host knows: it sent the value
  }

  // An index outside the list changes nothing and tells nobody; no editor is fine.
  TestPlugin plug(2);
  for (int idx : {2, -1}) {
    // Indices 2 and -1 are outside the two parameters and return false.
    EXPECT_FALSE(plug.SetParameterFromHost(idx, 1.0));
  }
  EXPECT_TRUE(plug.mChanged.empty());
  // No editor is attached here, and setting still succeeds.
  EXPECT_TRUE(plug.SetParameterFromHost(0, 1.0));
  EXPECT_EQ(plug.GetParam(0)->Value(), 1.0);
}

TEST(IPluginBase, SamplesPerBeatAndIdentity) {
  TestPlugin plug;
  // 44100 samples per second * 60 / 120 beats per minute = 22050.
  EXPECT_EQ(plug.GetSamplesPerBeat(), 22050.0); // tempo 120 at 44100 Hz
  EXPECT_EQ(plug.GetAPI(), kAPISA);
  EXPECT_STREQ(plug.GetAPIString(), "Standalone");
  EXPECT_EQ(plug.GetHost(), kHostStandalone);
  // The decimal form 30100 and the text "v3.1.0" both come from one packed version.
  EXPECT_EQ(plug.GetEffectVersion(true), 30100);
  char version[MAX_VERSION_STR_LEN];
  plug.GetEffectVersionStr(version);
  EXPECT_STREQ(version, "v3.1.0");
}

TEST(IPluginBase, MutexIsRecursive) {
  TestPlugin plug;
  // The lock is held on this thread while the nested locks below take the same mutex, which only
  // works because it is recursive.
  Core_MutexLock outer(plug.GetMutex());
  plug.SetParameterFromGUI(0, 1.0); // locks again, then OnParamChange a third time
  EXPECT_EQ(plug.mChanged.size(), 1u);
}
