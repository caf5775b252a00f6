/*
 * Recognises host applications from their names, gives hosts and plug-in APIs printable names, and
 * splits and formats packed version numbers. LookUpHost lowercases the name into a fixed buffer
 * and scans the key table in order. GetHostNameStr goes through HostDisplayName. GetDecimalVersion
 * and GetVersionStr both rely on GetVersionParts to unpack a version.
 */
#include "Hosts.h"

#include "FixedText.h"
#include "Log.h"

#include <cstdio>
#include <cstring>

namespace {

// Pairs a lowercase substring with the host it identifies.
struct HostKey {
  const char* key;
  EHost host;
};

// Order matters: the first key found in the name decides, so a name with both
// "live" and "logic" is Live, and Cubase or Nuendo names win over later keys.
constexpr HostKey kHostKeys[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFL},
    {"live", kHostAbletonLive},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"garageband", kHostGarageBand},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"protools", kHostProTools},
    {"ardour", kHostArdour},
    {"openmpt", kHostOpenMPT},
    {"renoise", kHostRenoise},
    {"standalone", kHostStandalone},
};

// Vegas has a display name here but no key in the table, so LookUpHost never returns it.
// Unrecognised values, kHostUninit included, fall through to "Unknown".
const char* HostDisplayName(EHost host) {
  switch (host) {
  case kHostReaper:
    return "Reaper";
  case kHostProTools:
    return "ProTools";
  case kHostCubase:
    return "Cubase";
  case kHostNuendo:
    return "Nuendo";
  case kHostSonar:
    return "Sonar";
  case kHostVegas:
    return "Vegas";
  case kHostFL:
    return "FLStudio";
  case kHostSamplitude:
    return "Samplitude";
  case kHostAbletonLive:
    return "Live";
  case kHostVSTScanner:
    return "VSTScanner";
  case kHostAULab:
    return "AULab";
  case kHostForte:
    return "Forte";
  case kHostChainer:
    return "Chainer";
  case kHostAudition:
    return "Audition";
  case kHostOrion:
    return "Orion";
  case kHostSAWStudio:
    return "SAWStudio";
  case kHostLogic:
    return "Logic";
  case kHostGarageBand:
    return "GarageBand";
  case kHostDigitalPerformer:
    return "DigitalPerformer";
  case kHostStandalone:
    return "Standalone";
  case kHostAudioMulch:
    return "AudioMulch";
  case kHostStudioOne:
    return "StudioOne";
  case kHostVST3TestHost:
    return "VST3PluginTestHost";
  case kHostArdour:
    return "Ardour";
  case kHostRenoise:
    return "Renoise";
  case kHostOpenMPT:
    return "OpenMPT";
  default:
    return "Unknown"; // includes Melodyne, which has a key but no name
  }
}

} // namespace

EHost LookUpHost(const char* name) {
  // Host names and bundle identifiers are far shorter; a longer name is cut.
  char lower[256];
  // A null name is searched as empty text, which contains no key, so the result is kHostUnknown.
  ToLower(lower, sizeof(lower), name ? name : "");
  for (const HostKey& k : kHostKeys) {
    // The first table entry whose key occurs anywhere in the name decides. For example, "REAPER"
    // becomes "reaper" and matches the second key, giving kHostReaper.
    if (std::strstr(lower, k.key)) {
      return k.host;
    }
  }
  return kHostUnknown;
}

void GetHostNameStr(EHost host, char* out, std::size_t outSize) {
  CopyText(out, outSize, HostDisplayName(host));
}

void GetVersionParts(int version, int* pMajor, int* pMinor, int* pBugfix) {
  // The version is split as unsigned so that the division and shifts act on the raw bit pattern.
  // For example, 0x00030100 gives major 3, minor 1 and bug fix 0.
  unsigned v = static_cast<unsigned>(version);
  if (pMajor) {
    *pMajor = static_cast<int>(v / 65536u);
  }
  if (pMinor) {
    *pMinor = static_cast<int>((v >> 8) & 0xFFu);
  }
  if (pBugfix) {
    *pBugfix = static_cast<int>(v & 0xFFu);
  }
}

int GetDecimalVersion(int version) {
  int major, minor, bugfix;
  GetVersionParts(version, &major, &minor, &bugfix);
  // 0x00030100 gives 3 * 10000 + 1 * 100 + 0 = 30100.
  return major * 10000 + minor * 100 + bugfix;
}

void GetVersionStr(int version, char* out, std::size_t outSize) {
  // Without a buffer there is nothing to write into, so nothing is written.
  if (!out || outSize == 0) {
    return;
  }
  int major, minor, bugfix;
  GetVersionParts(version, &major, &minor, &bugfix);
  // snprintf cuts the text to outSize and always terminates it when outSize > 0.
  std::snprintf(out, outSize, "v%d.%d.%d", major, minor, bugfix);
}

const char* GetAPIString(int api) {
  switch (api) {
  case kAPIVST2:
    return "VST2";
  case kAPIVST3:
    return "VST3";
  case kAPIAU:
    return "AU";
  case kAPIRTAS:
    return "RTAS";
  case kAPIAAX:
    return "AAX";
  case kAPISA:
    return "Standalone";
  case kAPILV2:
    return "LV2";
  default:
    // The empty string covers any value outside EAPI.
    return "";
  }
}

const char* GetArchString() {
  return "x64";
}
