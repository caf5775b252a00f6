/*
 * Checks host identification from a host's name string, the display names of hosts, version
 * packing into parts, decimal form and text, and the API and architecture name lookups. Empty,
 * null, overlong and undersized inputs are included.
 */
#include "Hosts.h"
#include "TestPlugin.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Wraps GetHostNameStr in a buffer of MAX_HOST_NAME_LEN so names compare as strings.
std::string HostName(EHost host) {
  char out[MAX_HOST_NAME_LEN];
  GetHostNameStr(host, out);
  return out;
}
} // namespace

TEST(Hosts, LookUpByOrderedSubstring) {
  struct Case {
    const char* name;
    EHost host;
    const char* display;
  } cases[] = {
      {"Cubase", kHostCubase, "Cubase"},
      {"com.presonus.studioone", kHostStudioOne, "StudioOne"},
      {"com.celemony.melodyne", kHostMelodyneStudio, "Unknown"},
      {"live and logic", kHostAbletonLive, "Live"},
      {"com.apple.logic10", kHostLogic, "Logic"},
      {"MOTU Digital Performer", kHostDigitalPerformer, "DigitalPerformer"},
      {"nuendo cubase", kHostCubase, "Cubase"},
      {"", kHostUnknown, "Unknown"},
      {nullptr, kHostUnknown, "Unknown"},
      {"Standalone", kHostStandalone, "Standalone"},
  };
  // A name that contains several host names resolves by lookup order: "live and logic" gives Live
  // and "nuendo cubase" gives Cubase. Melodyne is recognised but its display name is Unknown.
  for (const Case& c : cases) {
    EXPECT_EQ(LookUpHost(c.name), c.host) << (c.name ? c.name : "(null)");
    EXPECT_EQ(HostName(c.host), c.display);
  }
  EXPECT_EQ(HostName(kHostVegas), "Vegas");
  // An enum value with no name, and the uninitialised host, both display as Unknown.
  EXPECT_EQ(HostName(static_cast<EHost>(19)), "Unknown");
  EXPECT_EQ(HostName(kHostUninit), "Unknown");
  // A name far longer than any host's is cut, not overrun.
  std::string huge(5000, 'a');
  EXPECT_EQ(LookUpHost(huge.c_str()), kHostUnknown);
  // Since "reaper" placed after 300 characters is not found, the match sees only a leading part of
  // the name.
  EXPECT_EQ(LookUpHost((std::string(300, 'a') + "reaper").c_str()), kHostUnknown);
  // A small output field gets a cut, terminated name.
  char tiny[4];
  // A four-byte field holds three characters and the terminator.
  GetHostNameStr(kHostStudioOne, tiny, sizeof(tiny));
  EXPECT_STREQ(tiny, "Stu");
}

TEST(Hosts, SetHostWithAnEmptyNameIdentifiesAsUnknown) {
  TestPlugin plug;
  plug.SetHost("", 0);
  EXPECT_EQ(plug.GetHost(), kHostUnknown);
  plug.SetHost("REAPER", 0x00060100);
  EXPECT_EQ(plug.GetHost(), kHostReaper);
  // 0x00060100 packs major 6, minor 1 and bugfix 0, which read as the decimal 60100.
  EXPECT_EQ(plug.GetHostVersion(true), 60100);
  char v[MAX_VERSION_STR_LEN];
  plug.GetHostVersionStr(v);
  EXPECT_STREQ(v, "v6.1.0");
}

TEST(Hosts, VersionPackingAndNames) {
  int major = -1, minor = -1, bugfix = -1;
  GetVersionParts(0x00030100, &major, &minor, &bugfix);
  EXPECT_EQ(major, 3);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(bugfix, 0);
  EXPECT_EQ(GetDecimalVersion(0x00030100), 30100);
  char v[MAX_VERSION_STR_LEN];
  GetVersionStr(0x00030100, v);
  EXPECT_STREQ(v, "v3.1.0");
  GetVersionStr(-1, v);
  // All bits set gives 65535, so the major field is 16 bits wide above the minor and bugfix bytes.
  EXPECT_STREQ(v, "v65535.255.255"); // the major is read unsigned

  const char* apis[] = {"VST2", "VST3", "AU", "RTAS", "AAX", "Standalone", "LV2"};
  // API codes 0..6 map in this order; 7 and -1 fall outside and give an empty string.
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(GetAPIString(i), apis[i]);
  }
  EXPECT_STREQ(GetAPIString(7), "");
  EXPECT_STREQ(GetAPIString(-1), "");
  EXPECT_STREQ(GetArchString(), "x64");
}
