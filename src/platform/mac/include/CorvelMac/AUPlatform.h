// The one header the AudioUnit binding includes for the platform interfaces it
// uses: the system's own on Apple systems, this layer's declarations of the
// same names elsewhere.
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
