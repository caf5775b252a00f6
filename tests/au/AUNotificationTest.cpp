// Property listeners and render notifications through both doors: one proc
// may serve several listeners, told apart by their user data or refCon.
#include "AUTestUnit.h"

#include <gtest/gtest.h>

// Runs each listener and render-notification test twice, once on a unit from the factory and once
// on a unit opened through the Component Manager entry point declared here, so both doors are held
// to the same bookkeeping. The Door fixture picks the unit from the test parameter, and SetRate is
// the one property change used to fire sample-rate listeners. CountCall and CountRender add one to
// the int that their user data or refCon points at. The OneShot procs count their call and then
// remove themselves while the unit is still calling them, which checks that a removal during
// dispatch does not cost the next registered proc its call.
extern "C" ComponentResult Corvel_Entry(ComponentParameters* params, Handle storage);

namespace {

// The user data must point at an int that outlives the listener, and each call adds one to it.
void CountCall(void* userData, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
  ++*static_cast<int*>(userData);
}

OSStatus CountRender(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                     UInt32, AudioBufferList*) {
  ++*static_cast<int*>(refCon);
  return noErr;
}

// A unit opened through the factory (TestUnit) or through the Component
// Manager entry point.
class Door : public ::testing::TestWithParam<bool> {
protected:
  // With the parameter true, the entry-point unit is opened here; mFactoryUnit exists in either
  // case but is then not used.
  void SetUp() override {
    if (GetParam()) {
      ASSERT_EQ(CorvelMacComponentOpen(Corvel_Entry, nullptr, &mEntryUnit), noErr);
    }
  }
  // Only a unit opened in SetUp is disposed of here; in the factory case mEntryUnit stays null and
  // nothing is disposed of.
  void TearDown() override {
    if (mEntryUnit) {
      AudioComponentInstanceDispose(mEntryUnit);
    }
  }
  // Every test body goes through this, so the same body exercises whichever door the parameter
  // picks.
  AudioUnit Unit() const { return GetParam() ? mEntryUnit : mFactoryUnit.get(); }
  // Callers ignore the result; listeners are expected to fire even when the rate is set to the
  // value it already had.
  OSStatus SetRate(Float64 rate) {
    return AudioUnitSetProperty(Unit(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0,
                                &rate, sizeof rate);
  }

  TestUnit mFactoryUnit;
  AudioUnit mEntryUnit = nullptr;
};

TEST_P(Door, AListenerProcWithTwoUserDataIsTwoListeners) {
  constexpr AudioUnitPropertyID kRate = kAudioUnitProperty_SampleRate;
  int a = 0, b = 0;
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kRate, CountCall, &a), noErr);
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kRate, CountCall, &b), noErr);
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kRate, CountCall, &b), noErr);
  SetRate(48000.0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1) << "the same proc and user data again is not a second listener";

  ASSERT_EQ(AudioUnitRemovePropertyListenerWithUserData(Unit(), kRate, CountCall, &a), noErr);
  // The rate is the same again, so a rising count shows that listeners fire on each set, not only
  // on a changed value.
  SetRate(48000.0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2) << "only the listener with that user data went";

  // a is added back so that removal by proc alone has two CountCall listeners to take; afterwards
  // neither counter moves.
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kRate, CountCall, &a), noErr);
  ASSERT_EQ(AudioUnitRemovePropertyListener(Unit(), kRate, CountCall), noErr);
  SetRate(48000.0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2) << "removal by proc alone takes every listener of the proc";
}

TEST_P(Door, RemovingARenderNotificationTakesTheProcAndRefConAskedFor) {
  // The RenderAt calls on this helper are what trigger the notifications counted here.
  TestRender render(Unit(), 2);
  int kept = 0, removed = 0;
  ASSERT_EQ(AudioUnitAddRenderNotify(Unit(), CountRender, &kept), noErr);
  ASSERT_EQ(AudioUnitAddRenderNotify(Unit(), CountRender, &removed), noErr);
  ASSERT_EQ(AudioUnitRemoveRenderNotify(Unit(), CountRender, &removed), noErr);
  ASSERT_EQ(render.RenderAt(0.0, 64), noErr);
  EXPECT_EQ(kept, 2) << "called before and after the render";
  EXPECT_EQ(removed, 0);
  // Removing the last registration leaves no notifications, so a further render leaves kept at 2.
  ASSERT_EQ(AudioUnitRemoveRenderNotify(Unit(), CountRender, &kept), noErr);
  ASSERT_EQ(render.RenderAt(64.0, 64), noErr);
  EXPECT_EQ(kept, 2);
}

// A one-shot listener or notification: it counts its call and removes itself.
struct OneShot {
  AudioUnit unit;
  int calls = 0;
};

void RemoveOnCall(void* userData, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope,
                  AudioUnitElement) {
  ++static_cast<OneShot*>(userData)->calls;
  // The listener removes itself by proc and user data while the unit is still calling listeners.
  AudioUnitRemovePropertyListenerWithUserData(unit, id, RemoveOnCall, userData);
}

OSStatus RemoveBeforeRender(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                            UInt32, UInt32, AudioBufferList*) {
  auto* shot = static_cast<OneShot*>(refCon);
  ++shot->calls;
  // The notification removes itself on its first call, the pre-render one, so it never sees the
  // post-render call.
  AudioUnitRemoveRenderNotify(shot->unit, RemoveBeforeRender, refCon);
  return noErr;
}

TEST_P(Door, OneThatRemovesItselfWhileCalledCostsTheNextOneNothing) {
  // RemoveOnCall is added before CountCall so that the self-removal happens ahead of the listener
  // whose call must not be lost.
  OneShot listenerShot{Unit()};
  int listener = 0;
  ASSERT_EQ(AudioUnitAddPropertyListener(Unit(), kAudioUnitProperty_SampleRate, RemoveOnCall,
                                         &listenerShot),
            noErr);
  ASSERT_EQ(
      AudioUnitAddPropertyListener(Unit(), kAudioUnitProperty_SampleRate, CountCall, &listener),
      noErr);
  SetRate(48000.0);
  EXPECT_EQ(listenerShot.calls, 1);
  EXPECT_EQ(listener, 1) << "the listener after the one that went";
  // A second change reaches only CountCall, since the one-shot listener is gone.
  SetRate(48000.0);
  EXPECT_EQ(listenerShot.calls, 1);
  EXPECT_EQ(listener, 2);

  TestRender render(Unit(), 2);
  OneShot notifyShot{Unit()};
  int notify = 0;
  ASSERT_EQ(AudioUnitAddRenderNotify(Unit(), RemoveBeforeRender, &notifyShot), noErr);
  ASSERT_EQ(AudioUnitAddRenderNotify(Unit(), CountRender, &notify), noErr);
  // notifyShot counts one of the two calls per render because it removes itself on the first,
  // while notify still gets both.
  ASSERT_EQ(render.RenderAt(0.0, 64), noErr);
  EXPECT_EQ(notifyShot.calls, 1);
  EXPECT_EQ(notify, 2) << "called before and after the render";
}

// A false parameter names the factory case and a true one the entry-point case, matching Unit()
// and SetUp.
INSTANTIATE_TEST_SUITE_P(Both, Door, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "ComponentEntry" : "Factory"; });

} // namespace
