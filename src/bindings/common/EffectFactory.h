// How a binding creates the effect it was built with, without knowing its
// class: the effect defines these two functions once, and the build compiles
// them against the binding's PluginBinding.h.
#pragma once

#include "PluginBinding.h"

#include <cstddef>

// Constructs the effect in memory (at least EffectObjectSize() bytes,
// suitably aligned) or, when memory is null, on the heap. Returns null when
// construction fails; no exception leaves it.
IPluginBinding* MakeEffect(IPluginInstanceInfo instanceInfo, void* memory = nullptr);

// Bytes needed to construct the effect in place.
std::size_t EffectObjectSize();
