// Host identification, plug-in API names and version packing.
#pragma once

#include <cstddef>

// Host applications the framework can recognise. Values without a name here
// (10, 11, 19) are reserved and display as "Unknown".
enum EHost {
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostMelodyneStudio = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kHostRenoise = 29,
  kHostOpenMPT = 30,
};

// The plug-in API that built an instance.
enum EAPI {
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAU = 2,
  kAPIRTAS = 3,
  kAPIAAX = 4,
  kAPISA = 5,
  kAPILV2 = 6,
};

// Largest display name plus terminator.
constexpr std::size_t MAX_HOST_NAME_LEN = 19;
// "v65535.255.255" plus terminator, with room to spare.
constexpr std::size_t MAX_VERSION_STR_LEN = 32;

// Recognises a host from its name or bundle identifier by case-insensitive
// substring search, in a fixed order (first key found wins). Never returns
// kHostUninit; an unknown or empty name gives kHostUnknown.
EHost LookUpHost(const char* name);

// Writes the host's display name into out (bounded by outSize).
void GetHostNameStr(EHost host, char* out, std::size_t outSize = MAX_HOST_NAME_LEN);

// Versions are packed as 0xVVVVRRMM: major in the upper 16 bits, minor in
// bits 8-15, bug fix in bits 0-7.
void GetVersionParts(int version, int* pMajor, int* pMinor, int* pBugfix);
int GetDecimalVersion(int version); // major * 10000 + minor * 100 + bug fix
void GetVersionStr(int version, char* out, std::size_t outSize = MAX_VERSION_STR_LEN); // "v3.1.0"

const char* GetAPIString(int api); // "" for an unknown value
const char* GetArchString();       // "x64"
