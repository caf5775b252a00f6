// The effect's factory for whichever binding this is compiled against.
#include "Corvel.h"
#include "EffectFactory.h"

#include <new>

IPluginBinding* MakeEffect(IPluginInstanceInfo instanceInfo, void* memory) {
  try {
    if (memory) {
      return new (memory) Corvel(instanceInfo);
    }
    return new Corvel(instanceInfo);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::size_t EffectObjectSize() {
  return sizeof(Corvel);
}
