/*
 * Connects the editor to an LV2 host's user-interface callbacks. Port events from the host become
 * parameter values through SetParameterFromHost. Editor gestures become touch calls wrapped around
 * a write of the parameter's plain value to its port.
 */
#include "CorvelLV2UIPlug.h"

#include "CorvelIdentity.h"
#include "CorvelParamSetup.h"
#include "MakeFourCharCode.h"

#include <cmath>
#include <cstring>

CorvelLV2UIPlug::CorvelLV2UIPlug(LV2UI_Write_Function write, LV2UI_Controller controller,
                                 const LV2UI_Touch* pTouch)
    : IPluginBase(kNumCorvelParams, "1-1 2-2", 0, CORVEL_EFFECT_NAME, "", CORVEL_MFR_NAME,
                  CORVEL_PACKED_VERSION, MakeFourCharCode(CORVEL_UNIQUE_ID),
                  MakeFourCharCode(CORVEL_MFR_ID), 0, false, false, false, kAPILV2),
      mWrite(write), mController(controller), mTouch(pTouch) {
  // Parameter i has to match control port i, because PortEvent and InformHostOfParamChange both
  // use the index unchanged.
  InitCorvelParams(this);
}

void CorvelLV2UIPlug::PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format,
                                const void* buffer) {
  // Format 0 is a control port's float.
  if (format != 0 || bufferSize != sizeof(float) || !buffer ||
      port >= static_cast<uint32_t>(NParams())) {
    // A wrong size, or a port past the parameters such as an audio port, ends here.
    return;
  }
  float value = 0.0f;
  // The value is copied rather than dereferenced, so the host's buffer needs no float alignment.
  std::memcpy(&value, buffer, sizeof value);
  if (std::isfinite(value)) {
    SetParameterFromHost(static_cast<int>(port), value);
  }
}

void CorvelLV2UIPlug::BeginInformHostOfParamChange(int paramIdx) {
  Touch(paramIdx, true);
}

void CorvelLV2UIPlug::InformHostOfParamChange(int paramIdx, double /*normalizedValue*/) {
  const IParam* pParam = GetParam(paramIdx);
  if (!pParam || !mWrite) {
    return;
  }
  // Port i is parameter i, and ports hold plain values.
  const auto value = static_cast<float>(pParam->Value());
  mWrite(mController, static_cast<uint32_t>(paramIdx), sizeof value, 0, &value);
}

void CorvelLV2UIPlug::EndInformHostOfParamChange(int paramIdx) {
  Touch(paramIdx, false);
}

void CorvelLV2UIPlug::Touch(int paramIdx, bool grabbed) {
  // Out-of-range indices, and hosts that offer no touch callback, are skipped without notice.
  if (mTouch && mTouch->touch && paramIdx >= 0 && paramIdx < NParams()) {
    mTouch->touch(mTouch->handle, static_cast<uint32_t>(paramIdx), grabbed);
  }
}
