// Chooses the base class of an effect built for this binding. Each binding
// folder has a header of this name; the build picks the folder.
#pragma once

#include "IPluginAU.h"

using IPluginBinding = IPluginAU;
