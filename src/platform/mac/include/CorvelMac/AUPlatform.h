// The one header the AudioUnit binding includes for the platform interfaces it
// uses: the system's own where the system has these frameworks (__APPLE__),
// this layer's declarations of the same names elsewhere. Two helpers of ours
// (FourCC.h, AudioBufferListStorage.h) come with it on every system, so code
// using them stays the same everywhere. Every other name starting with
// CorvelMac or kCorvelMac exists only in this layer: binding code must not
// use them.
#pragma once

#if defined(__APPLE__)
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>
#else
#include "CorvelMac/AudioToolbox.h"
#include "CorvelMac/AudioUnit.h"
#include "CorvelMac/CoreAudioTypes.h"
#include "CorvelMac/CoreFoundation.h"
#include "CorvelMac/CoreServices.h"
#include "CorvelMac/MacTypes.h"
#endif

#include "CorvelMac/AudioBufferListStorage.h"
#include "CorvelMac/FourCC.h"
