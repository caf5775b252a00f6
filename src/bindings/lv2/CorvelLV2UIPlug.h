// CorvelLV2UIPlug: the user-interface side of Corvel's LV2 plug-ins. It holds
// Corvel's parameters (no audio: the DSP instance is another object, perhaps
// in another process) and turns the editor's changes into the host's port
// writes, with touch around gestures when the host offers it. Values the host
// reports (port_event) reach the editor through the host road, which never
// echoes them back.
//
// Threads: the host's user-interface thread only.
#pragma once

#include "IPluginBase.h"

#include <lv2/ui/ui.h>

class CorvelLV2UIPlug : public IPluginBase {
public:
  // write and controller come from the host; pTouch may be null.
  CorvelLV2UIPlug(LV2UI_Write_Function write, LV2UI_Controller controller,
                  const LV2UI_Touch* pTouch);

  // A control port's value from the host; other ports and formats, and
  // values that are not numbers, are ignored.
  void PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);

  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 0.0; }
  void GetTimeSig(int*, int*) override {}
  void GetTime(ITimeInfo*) override {}
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }

private:
  void Touch(int paramIdx, bool grabbed);

  LV2UI_Write_Function mWrite;
  LV2UI_Controller mController;
  const LV2UI_Touch* mTouch;
};
