// IPluginStandalone: the binding for running an effect with no plug-in API,
// as the command line and the tests do.
//
// There is no host to inform: parameter and program notifications go
// nowhere, the tempo is 120, the time signature 4/4, the sample position 0,
// and the host is identified as "Standalone". The caller drives the buffer
// road of the base directly (SetBlockSize, connections, attach, process).
#pragma once

#include "IPluginBase.h"

// What a standalone instance is created with: nothing, there is no host.
struct IPluginInstanceInfo {};

class IPluginStandalone : public IPluginBase {
public:
  IPluginStandalone(IPluginInstanceInfo instanceInfo, int nParams, const char* channelIOStr,
                    int nPresets, const char* effectName, const char* productName,
                    const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
                    bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans);

  void BeginInformHostOfParamChange(int) override {}
  void InformHostOfParamChange(int, double) override {}
  void EndInformHostOfParamChange(int) override {}
  void InformHostOfProgramChange() override {}
  int GetSamplePos() override { return 0; }
  double GetTempo() override { return 120.0; }
  void GetTimeSig(int* pNumerator, int* pDenominator) override;
  void GetTime(ITimeInfo* pTimeInfo) override;
  EHost GetHost() override;
  void ResizeGraphics(int, int) override {}
  bool SendMidiMsg(IMidiMsg*) override { return false; }
};
