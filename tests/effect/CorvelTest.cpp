/*
 * Checks the Corvel effect as a host sees it. It compares the declared parameters with the
 * CORVEL_PARAMS table, checks the identity and channel layouts, and follows each parameter step
 * into the Targets the processing reads. It also covers the 104-byte state chunk and building
 * through the effect factory, either on the heap or in storage the caller supplies.
 */
#include "CorvelHarness.h"
#include "CorvelIdentity.h"
#include "CorvelMapping.h"
#include "EffectFactory.h"
#include "MakeFourCharCode.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Corvel, ParametersAreDeclaredAsTheHostSeesThem) {
  Corvel plug{IPluginInstanceInfo{}};
  ASSERT_EQ(plug.NParams(), 13);
  for (int i = 0; i < plug.NParams(); ++i) {
    const IParam* p = plug.GetParam(i);
    const CorvelParamInfo& info = CORVEL_PARAMS[static_cast<size_t>(i)];
    EXPECT_STREQ(p->GetNameForHost(), info.name) << i;
    EXPECT_EQ(p->Value(), info.defaultValue) << i;
    EXPECT_EQ(p->GetMin(), info.minValue) << i;
    EXPECT_EQ(p->GetMax(), info.maxValue) << i;
    // A shape of 1.0 on every parameter keeps the normalized mapping linear between min and max.
    EXPECT_EQ(p->GetShape(), 1.0) << i;
  }
  const IParam* oversampling = plug.GetParam(kOversampling);
  EXPECT_EQ(oversampling->Type(), IParam::kTypeNone);
  EXPECT_STREQ(oversampling->GetNameForHost(), "");
  EXPECT_EQ(plug.GetParam(kBypass)->Type(), IParam::kTypeInt);
  EXPECT_STREQ(plug.GetParam(kLowGainL)->GetLabelForHost(), "%");

  EXPECT_EQ(plug.NPresets(), 1);
  EXPECT_STREQ(plug.GetPresetName(0), "-");
  EXPECT_STREQ(plug.GetEffectName(), CORVEL_EFFECT_NAME);
  EXPECT_STREQ(plug.GetMfrName(), CORVEL_MFR_NAME);
  EXPECT_EQ(plug.GetUniqueID(), MakeFourCharCode(CORVEL_UNIQUE_ID));
  EXPECT_EQ(plug.GetMfrID(), MakeFourCharCode(CORVEL_MFR_ID));
  EXPECT_EQ(plug.GetEffectVersion(false), CORVEL_PACKED_VERSION);
  EXPECT_EQ(plug.GetLatency(), 0);
  EXPECT_TRUE(plug.LegalIO(1, 1));
  EXPECT_TRUE(plug.LegalIO(2, 2));
  // Only the declared pairs are legal, so mono in with stereo out is refused.
  EXPECT_FALSE(plug.LegalIO(1, 2));
}

// MakeCorvel ends with OnParamReset, so the targets already hold the mapped defaults before any
// parameter is set.
TEST(Corvel, ResetParamsFillTheTargets) {
  auto plug = MakeCorvel();
  Corvel::Targets t = plug->GetTargets();
  EXPECT_EQ(t.lowGainL, 0.088);
  EXPECT_EQ(t.highGainR, 0.088);
  EXPECT_EQ(t.outL, 1.0);
  EXPECT_EQ(t.outR, 1.0);
  EXPECT_EQ(t.lowpass, 0.01);
  EXPECT_EQ(t.highpass, 250.0);
  EXPECT_EQ(t.lowFreq, 0.1);
  EXPECT_EQ(t.highFreq, 12.0);
}

TEST(Corvel, EveryStepMapsThroughItsTable) {
  auto plug = MakeCorvel();
  // Each step 0..20 is looked up in a table rather than computed, but the output table must match
  // 10^((v-10)/40), e.g. v=10 gives 1.0 and v=20 gives 10^0.25, about 1.778.
  for (int v = 0; v <= 20; ++v) {
    SetParam(*plug, kLowGainR, v);
    SetParam(*plug, kOutL, v);
    EXPECT_EQ(plug->GetTargets().lowGainR, CORVEL_POT_VALUES[static_cast<size_t>(v)]);
    EXPECT_EQ(plug->GetTargets().outL, CORVEL_OUTPUT_GAINS[static_cast<size_t>(v)]);
    EXPECT_NEAR(CORVEL_OUTPUT_GAINS[static_cast<size_t>(v)], std::pow(10.0, (v - 10) / 40.0),
                1e-15);
  }
  SetParam(*plug, kLowpass, 7);
  SetParam(*plug, kHighpass, 4);
  SetParam(*plug, kLowFreq, 3);
  SetParam(*plug, kHighFreq, 6);
  Corvel::Targets t = plug->GetTargets();
  EXPECT_EQ(t.lowpass, 0.53);
  EXPECT_EQ(t.highpass, 16.25);
  EXPECT_EQ(t.lowFreq, 1.0);
  EXPECT_EQ(t.highFreq, 2.0);

  // The switches and indices outside the list change no target.
  for (int idx : {int{kBypass}, int{kOversampling}, int{kMidSide}, 13, -1}) {
    if (plug->GetParam(idx)) {
      SetParam(*plug, idx, 1.0);
    } else {
      plug->OnParamChange(idx);
    }
  }
  Corvel::Targets after = plug->GetTargets();
  EXPECT_EQ(std::memcmp(&t, &after, sizeof(after)), 0);
  // The oversampling switch takes 0 and 1.
  EXPECT_EQ(plug->GetParam(kOversampling)->Value(), 1.0);
}

TEST(Corvel, StateChunkOfTheDefaultsIs104Bytes) {
  auto plug = MakeCorvel();
  ByteChunk chunk;
  ASSERT_TRUE(plug->SerializeParams(&chunk));
  // 13 parameters of 8 bytes each make 104 bytes. Get returns the position after the read, so
  // reading at 8*kMidSide and getting 104 puts kMidSide at the last slot.
  ASSERT_EQ(chunk.Size(), 104);
  double v = 0.0;
  EXPECT_EQ(chunk.Get(&v, 8 * kMidSide), 104);
  EXPECT_EQ(v, 1.0);

  SetParam(*plug, kLowGainL, 3);
  // Unserializing from offset 0 puts back both the value and the mapped target, overwriting the 3
  // set just before.
  EXPECT_EQ(plug->UnserializeParams(&chunk, 0), 104);
  EXPECT_EQ(plug->GetParam(kLowGainL)->Value(), 10.0);
  EXPECT_EQ(plug->GetTargets().lowGainL, 0.088);
  ByteChunk again;
  plug->SerializeParams(&again);
  EXPECT_TRUE(again.IsEqual(chunk));

  EXPECT_TRUE(plug->RestorePreset(0));
  // Only preset 0 exists, so index 1 is refused.
  EXPECT_FALSE(plug->RestorePreset(1));
}

TEST(Corvel, FactoryBuildsOnTheHeapAndInPlace) {
  std::unique_ptr<IPluginBinding> heap(MakeEffect(IPluginInstanceInfo{}));
  ASSERT_NE(heap, nullptr);
  EXPECT_STREQ(heap->GetEffectName(), "Corvel");

  // The static buffer is exactly sizeof(Corvel), which EffectObjectSize must report. The in-place
  // object lives in that buffer, so it is destroyed by an explicit destructor call and never
  // deleted.
  alignas(std::max_align_t) static unsigned char storage[sizeof(Corvel)];
  ASSERT_EQ(EffectObjectSize(), sizeof(storage));
  IPluginBinding* inPlace = MakeEffect(IPluginInstanceInfo{}, storage);
  ASSERT_EQ(static_cast<void*>(inPlace), static_cast<void*>(storage));
  EXPECT_EQ(inPlace->NParams(), 13);
  inPlace->~IPluginBinding();
}
