/*
 * Gives an effect fixed time and host answers when no plug-in API is present: a 4/4 signature, the
 * tempo from GetTempo with sample position 0, and the name "Standalone".
 */
#include "IPluginStandalone.h"

IPluginStandalone::IPluginStandalone(IPluginInstanceInfo /*instanceInfo*/, int nParams,
                                     const char* channelIOStr, int nPresets, const char* effectName,
                                     const char* productName, const char* mfrName,
                                     int vendorVersion, int uniqueID, int mfrID, int latency,
                                     bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst,
                                     int /*plugScChans*/)
    : IPluginBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion,
                  uniqueID, mfrID, latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPISA) {}

void IPluginStandalone::GetTimeSig(int* pNumerator, int* pDenominator) {
  // Either pointer may be null; only the non-null ones are written.
  if (pNumerator) {
    *pNumerator = 4;
  }
  if (pDenominator) {
    *pDenominator = 4;
  }
}

void IPluginStandalone::GetTime(ITimeInfo* pTimeInfo) {
  if (!pTimeInfo) {
    return;
  }
  // Only the tempo and sample position are filled; the other fields keep what the caller set.
  pTimeInfo->mTempo = GetTempo();
  pTimeInfo->mSamplePos = 0.0;
}

EHost IPluginStandalone::GetHost() {
  if (mHost == kHostUninit) {
    SetHost("Standalone", 0);
  }
  return mHost;
}
