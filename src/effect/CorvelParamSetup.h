// Gives a plug-in Corvel's thirteen parameters from the parameter table:
// the effect itself, and plug-ins that only stand for it (the user-interface
// side of an LV2 plug-in, whose audio runs in another object).
#pragma once

#include "CorvelParams.h"
#include "IPluginBase.h"

inline void InitCorvelParams(IPluginBase* pPlug) {
  for (int idx : CORVEL_INIT_ORDER) {
    const CorvelParamInfo& info = CORVEL_PARAMS[static_cast<std::size_t>(idx)];
    pPlug->GetParam(idx)->InitInt(info.name, info.defaultValue, info.minValue, info.maxValue,
                                  info.label, "");
    // The selectors step through tables, so their normalized travel is linear.
    if (idx == kHighFreq || idx == kLowFreq || idx == kHighpass || idx == kLowpass) {
      pPlug->GetParam(idx)->SetShape(1.0);
    }
  }
}
