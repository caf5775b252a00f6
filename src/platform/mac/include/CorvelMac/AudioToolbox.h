// Parameter events: how a unit tells its host that a parameter changed or that
// the user began or ended a gesture on one.
#pragma once

#include "CorvelMac/AudioUnit.h"

using AudioUnitEventType = UInt32;
enum : AudioUnitEventType {
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
};

struct AudioUnitParameter {
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

struct AudioUnitEvent {
  AudioUnitEventType mEventType;
  union {
    AudioUnitParameter mParameter;
  } mArgument;
};

// A listener that receives events (made by the host, see HostSupport.h).
using AUEventListenerRef = struct CorvelMacEventListener*;

extern "C" {

// Delivers the event, synchronously on the calling thread, to every listener
// that wants it, except inSendingListener (a listener does not hear its own
// events). inSendingObject is passed on to the listeners. The value of a
// ParameterValueChange is not carried: listeners read it with
// AudioUnitGetParameter. kCorvelMacErr_InvalidArgument for a null event.
// Takes the listener registry's mutex only to copy the list of listeners, never
// while calling them, so a listener may call back into the unit.
OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent);

} // extern "C"
