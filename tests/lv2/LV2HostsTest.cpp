// The bundle in real LV2 hosts and tools: lv2info sees both plug-ins with
// the parameters of the effect's table, the factory presets restore through
// lilv as hosts restore them, lv2_validate accepts the Turtle, the
// module exports lv2_descriptor alone, and lv2apply gives, bit for bit, what
// `corvel render` gives for the same file and settings.
//
// The hosts run with LV2_PATH at the build tree's bundle folder. In a
// sanitized build the module needs the sanitizer runtime loaded first, and the
// hosts are not built with it: CORVEL_HOST_PRELOAD names the runtime to
// preload into them (empty otherwise).
#include <cstddef> // before CorvelParams.h, which uses size_t without it

#include "CorvelIdentity.h"
#include "CorvelParams.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sessions and presets store these: they must never change.
const std::array<const char*, kNumCorvelParams> kSymbols = {
    "low_gain_left", "low_gain_right", "high_gain_left", "high_gain_right", "left_out",
    "right_out",     "lowpass",        "highpass",       "low_freq",        "high_freq",
    "bypass",        "oversampling",   "mid_side"};

// One build of the plug-in: its URI, the name lv2info must show, and its channel count, which also
// indexes the designation table.
struct Variant {
  const char* uri;
  const char* name;
  int nChannels;
};
// gtest calls this to name a parameter in its output, so the URI is printed instead of the
// struct's bytes.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.uri;
}

const Variant kStereo = {CORVEL_LV2_URI_STEREO, CORVEL_EFFECT_NAME, 2};
// The mono name is the effect name with " Mono" joined by literal concatenation.
const Variant kMono = {CORVEL_LV2_URI_MONO, CORVEL_EFFECT_NAME " Mono", 1};

// Makes s one shell word in single quotes; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so a'b turns into 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

// The environment a host needs to find and load the bundle.
std::string HostEnv() {
  std::string env = "env LV2_PATH=" + Quote(CORVEL_LV2_DIR);
  if (std::strlen(CORVEL_HOST_PRELOAD) > 0) {
    // Leaks are the hosts' business here; the in-process tests check ours.
    env += " LD_PRELOAD=" + Quote(CORVEL_HOST_PRELOAD) + " ASAN_OPTIONS=detect_leaks=0";
  }
  // The trailing space lets callers append the command name directly.
  return env + " ";
}

// Runs a shell command; returns its exit status and its output (both streams).
int RunCommand(const std::string& command, std::string* output = nullptr) {
  // Joining stderr to stdout puts a failing tool's messages into the text that assertions print.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    return -1;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
    text.append(buf, n);
  }
  const int status = pclose(pipe);
  if (output) {
    *output = text;
  }
  // -1 when popen fails or the child did not exit normally, for example when a signal killed it;
  // otherwise its exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Trim(const std::string& s) {
  // Leading spaces and tabs are dropped; the end also drops \r. A line of only blanks gives "".
  const size_t b = s.find_first_not_of(" \t");
  const size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// lv2info's report of one plug-in: the header fields and every port's fields.
// Fields listed over several lines (types, properties, features) keep every
// line; scale points are kept as "value = \"label\"" lines.
struct PluginInfo {
  std::map<std::string, std::vector<std::string>> header;
  std::vector<std::map<std::string, std::vector<std::string>>> ports;
};

// A line that starts with "Port " and ends with ':' moves the target from the header to a new port
// map. A line whose text before its first colon is a known key starts that key, keeping the value
// after the colon if there is one. Any other line is added to the current key, which collects
// multi-line fields and scale points. Lines before the first key are dropped.
PluginInfo ParseLv2Info(const std::string& text) {
  static const std::set<std::string> kKeys = {"Name",
                                              "Class",
                                              "Author",
                                              "Has latency",
                                              "Bundle",
                                              "Binary",
                                              "Presets",
                                              "Data URIs",
                                              "Type",
                                              "Symbol",
                                              "Minimum",
                                              "Maximum",
                                              "Default",
                                              "Properties",
                                              "Group",
                                              "Designation",
                                              "Scale Points",
                                              "Optional Features",
                                              "Required Features",
                                              "Extension Data",
                                              "UI"};
  PluginInfo info;
  std::map<std::string, std::vector<std::string>>* fields = &info.header;
  std::string key;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string t = Trim(line);
    if (t.empty()) {
      continue;
    }
    // rfind at position 0 tests that the line starts with "Port ".
    if (t.rfind("Port ", 0) == 0 && t.back() == ':') {
      info.ports.emplace_back();
      fields = &info.ports.back();
      key.clear();
      continue;
    }
    const size_t colon = t.find(':');
    // The key set keeps lines that hold a URI, which contain a colon, from being taken as new
    // keys; they are added to the current key.
    if (colon != std::string::npos && kKeys.count(t.substr(0, colon))) {
      key = t.substr(0, colon);
      const std::string value = Trim(t.substr(colon + 1));
      (*fields)[key];
      if (!value.empty()) {
        (*fields)[key].push_back(value);
      }
    } else if (!key.empty()) {
      (*fields)[key].push_back(t);
    }
  }
  return info;
}

// Matches a value exactly or as its suffix, so "#hardRTCapable" matches the full feature URI. An
// empty v matches any non-empty value.
bool Has(const std::vector<std::string>& values, const std::string& v) {
  for (const std::string& x : values) {
    if (x == v || (x.size() > v.size() && x.compare(x.size() - v.size(), v.size(), v) == 0)) {
      return true;
    }
  }
  return false;
}

// -999 for a missing or empty field keeps the comparison with the table from passing by accident;
// otherwise atof of the first value.
double Number(const std::map<std::string, std::vector<std::string>>& port, const char* key) {
  const auto it = port.find(key);
  return it == port.end() || it->second.empty() ? -999.0 : std::atof(it->second[0].c_str());
}

// The first value of a field, or "" when it is missing or empty.
std::string One(const std::map<std::string, std::vector<std::string>>& fields, const char* key) {
  const auto it = fields.find(key);
  return it == fields.end() || it->second.empty() ? "" : it->second[0];
}

const char* const kLv2 = "http://lv2plug.in/ns/lv2core#";

class LV2InfoTest : public ::testing::TestWithParam<Variant> {};

TEST_P(LV2InfoTest, ListsThirteenControlsFromTheParameterTable) {
  const Variant& v = GetParam();
  std::string text;
  // The system's LV2 vocabulary bundles alongside, so lilv knows the plug-in classes.
  const std::string env =
      "env LV2_PATH=" + Quote(std::string(CORVEL_LV2_DIR) + ":/usr/lib/lv2") + " ";
  // The exit status is asserted and the tool's output is shown when it fails.
  ASSERT_EQ(RunCommand(env + "lv2info " + v.uri, &text), 0) << text;
  const PluginInfo info = ParseLv2Info(text);

  EXPECT_EQ(One(info.header, "Name"), v.name);
  EXPECT_EQ(One(info.header, "Class"), "Parametric EQ Plugin");
  EXPECT_EQ(One(info.header, "Author"), CORVEL_MFR_NAME);
  EXPECT_EQ(One(info.header, "Has latency"), "no");
  EXPECT_TRUE(Has(info.header.at("Optional Features"), "#hardRTCapable"));
  EXPECT_EQ(info.header.count("Required Features"), 0u);
  ASSERT_EQ(info.header.count("Presets"), 1u);
  EXPECT_EQ(info.header.at("Presets"), std::vector<std::string>{"Default"});

  // Ports come as the 13 controls, then the inputs, then the outputs: 13 + 4 = 17 for stereo and
  // 13 + 2 = 15 for mono.
  ASSERT_EQ(info.ports.size(), static_cast<size_t>(kNumCorvelParams + 2 * v.nChannels));
  for (int i = 0; i < kNumCorvelParams; ++i) {
    SCOPED_TRACE(::testing::Message() << "port " << i);
    const auto& port = info.ports[static_cast<size_t>(i)];
    const CorvelParamInfo& param = CORVEL_PARAMS[static_cast<size_t>(i)];
    EXPECT_TRUE(Has(port.at("Type"), std::string(kLv2) + "ControlPort"));
    EXPECT_TRUE(Has(port.at("Type"), std::string(kLv2) + "InputPort"));
    EXPECT_EQ(One(port, "Symbol"), kSymbols[static_cast<size_t>(i)]);
    // Only oversampling shows a name different from its table entry.
    EXPECT_EQ(One(port, "Name"), i == kOversampling ? "Oversampling" : param.name);
    // Values read back with atof must equal the table's doubles exactly.
    EXPECT_EQ(Number(port, "Minimum"), param.minValue);
    EXPECT_EQ(Number(port, "Maximum"), param.maxValue);
    EXPECT_EQ(Number(port, "Default"), param.defaultValue);
    ASSERT_EQ(port.count("Properties"), 1u);
    const auto& properties = port.at("Properties");
    EXPECT_TRUE(Has(properties, std::string(kLv2) + "integer"));
    // The switches are a choice of two named states, not toggles: "Mid/Side"
    // as a toggle would read backwards (its 1 is left/right).
    const bool isSwitch = i == kBypass || i == kOversampling || i == kMidSide;
    EXPECT_EQ(Has(properties, std::string(kLv2) + "enumeration"), isSwitch);
    EXPECT_FALSE(Has(properties, std::string(kLv2) + "toggled"));
    // The mono plug-in does not show what cannot act on one channel.
    const bool stereoOnly = i == kLowGainR || i == kHighGainR || i == kOutR || i == kMidSide;
    // notOnGUI marks these four controls on mono only.
    EXPECT_EQ(Has(properties, "port-props#notOnGUI"), v.nChannels == 1 && stereoOnly);
  }
  // Every control is stepped, and a step number has no unit: "7 %" for the
  // seventh step meant nothing. (lv2info does not list units.)
  std::ifstream turtle(std::string(CORVEL_LV2_BUNDLE_DIR) + "/corvel.ttl");
  // The whole Turtle file is read, because lv2info does not list units.
  const std::string description((std::istreambuf_iterator<char>(turtle)),
                                std::istreambuf_iterator<char>());
  ASSERT_FALSE(description.empty());
  EXPECT_EQ(description.find("units:unit"), std::string::npos);
  // Output gain reads in dB, the switches with the words of their states.
  for (int i : {kOutL, kOutR}) {
    const auto& points = info.ports[static_cast<size_t>(i)].at("Scale Points");
    // 21 points cover the steps 0 to 20, -5.0 dB to +5.0 dB in half-decibel steps, with 10 at 0.0
    // dB.
    EXPECT_EQ(points.size(), 21u);
    EXPECT_TRUE(Has(points, "0 = \"-5.0 dB\""));
    EXPECT_TRUE(Has(points, "10 = \"0.0 dB\""));
    EXPECT_TRUE(Has(points, "20 = \"+5.0 dB\""));
  }
  const struct {
    int idx;
    const char* zero;
    const char* one;
  } switches[] = {
      {kBypass, "Off", "On"}, {kOversampling, "Off", "16x"}, {kMidSide, "Mid/Side", "Left/Right"}};
  for (const auto& sw : switches) {
    const auto& points = info.ports[static_cast<size_t>(sw.idx)].at("Scale Points");
    EXPECT_EQ(points.size(), 2u);
    EXPECT_TRUE(Has(points, std::string("0 = \"") + sw.zero + "\""));
    EXPECT_TRUE(Has(points, std::string("1 = \"") + sw.one + "\""));
  }

  // Indexed by nChannels - 1: mono's single input is the centre, stereo's two are left and right.
  const char* const kDesignations[2][2] = {{"#center", ""}, {"#left", "#right"}};
  for (int ch = 0; ch < v.nChannels; ++ch) {
    const auto& in = info.ports[static_cast<size_t>(kNumCorvelParams + ch)];
    const auto& out = info.ports[static_cast<size_t>(kNumCorvelParams + v.nChannels + ch)];
    EXPECT_TRUE(Has(in.at("Type"), std::string(kLv2) + "AudioPort"));
    EXPECT_TRUE(Has(in.at("Type"), std::string(kLv2) + "InputPort"));
    EXPECT_TRUE(Has(out.at("Type"), std::string(kLv2) + "AudioPort"));
    EXPECT_TRUE(Has(out.at("Type"), std::string(kLv2) + "OutputPort"));
    // Each port group is the plug-in URI with ":in" or ":out" appended.
    EXPECT_EQ(One(in, "Group"), std::string(v.uri) + ":in");
    EXPECT_EQ(One(out, "Group"), std::string(v.uri) + ":out");
    EXPECT_TRUE(Has(in.at("Designation"), kDesignations[v.nChannels - 1][ch]));
  }
}

// What a host that restores presets through lilv hands to the plug-in's
// ports. Hosts that accept only floats for control ports skip a value of
// another type, and the preset then loads without setting anything.
struct RestoredValue {
  std::string symbol;
  std::string type;
  float value = 0.0f;
};

// A URID map in process: each id is a URI's 1-based position in the vector, found by linear
// search. The first URI gets 1, the second 2, and mapping the first again gives 1. 0 is never
// handed out, and Unmap gives "" for 0 or any unknown id.
class UriMap {
public:
  // Static, with the handle pointing at the UriMap, so it fits the map callback's C signature.
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& uris = static_cast<UriMap*>(handle)->mUris;
    const auto it = std::find(uris.begin(), uris.end(), uri);
    if (it != uris.end()) {
      return static_cast<LV2_URID>(it - uris.begin() + 1);
    }
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
  }
  std::string Unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= mUris.size() ? mUris[urid - 1] : "";
  }

private:
  std::vector<std::string> mUris;
};

// Loads the bundle and the system vocabulary into a lilv world, then reads each preset's state the
// way hosts do and checks every value emitted for the ports.
TEST_P(LV2InfoTest, FactoryPresetRestoresAsFloats) {
  const Variant& v = GetParam();
  LilvWorld* world = lilv_world_new();
  LilvNode* path = lilv_new_string(world, (std::string(CORVEL_LV2_DIR) + ":/usr/lib/lv2").c_str());
  // The path is set before load_all, so the world scans only these folders.
  lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
  lilv_node_free(path);
  lilv_world_load_all(world);
  LilvNode* uri = lilv_new_uri(world, v.uri);
  LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
  ASSERT_NE(plugin, nullptr);
  LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
  EXPECT_EQ(lilv_nodes_size(presets), 1u);

  UriMap uris;
  LV2_URID_Map map = {&uris, UriMap::Map};
  LILV_FOREACH(nodes, it, presets) {
    const LilvNode* preset = lilv_nodes_get(presets, it);
    SCOPED_TRACE(lilv_node_as_uri(preset));
    // A preset's own data is loaded before its state is built from the world.
    lilv_world_load_resource(world, preset);
    LilvState* state = lilv_state_new_from_world(world, &map, preset);
    ASSERT_NE(state, nullptr);
    // Sink carries the values and the map through the callback's void pointer; the lambda captures
    // nothing, so it converts to the C function pointer.
    struct Sink {
      std::vector<RestoredValue> values;
      const UriMap* uris;
    } restored{{}, &uris};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
          auto* sink = static_cast<Sink*>(data);
          RestoredValue r{symbol, sink->uris->Unmap(type)};
          // Only four-byte values are copied; any other keeps 0.0, and its type string still shows
          // what it was.
          if (size == sizeof(float)) {
            std::memcpy(&r.value, value, sizeof(float));
          }
          sink->values.push_back(r);
        },
        &restored);
    lilv_state_free(state);

    // Exactly one value per control, 13 in all.
    ASSERT_EQ(restored.values.size(), static_cast<size_t>(kNumCorvelParams));
    for (const RestoredValue& r : restored.values) {
      SCOPED_TRACE(r.symbol);
      const auto symbol = std::find(kSymbols.begin(), kSymbols.end(), r.symbol);
      ASSERT_NE(symbol, kSymbols.end());
      const CorvelParamInfo& param = CORVEL_PARAMS[static_cast<size_t>(symbol - kSymbols.begin())];
      EXPECT_EQ(r.type, LV2_ATOM__Float);
      // The one factory preset holds the defaults.
      EXPECT_EQ(r.value, static_cast<float>(param.defaultValue));
    }
  }
  // The world is freed last, after the nodes made from it.
  lilv_nodes_free(presets);
  lilv_node_free(presetClass);
  lilv_node_free(uri);
  lilv_world_free(world);
}

// The generator names the instances "Stereo" and "Mono".
INSTANTIATE_TEST_SUITE_P(Both, LV2InfoTest, ::testing::Values(kStereo, kMono),
                         [](const auto& p) { return p.param.nChannels == 2 ? "Stereo" : "Mono"; });

TEST(LV2Bundle, IsFoundByLv2lsAndValidates) {
  std::string text;
  ASSERT_EQ(RunCommand(HostEnv() + "lv2ls", &text), 0) << text;
  // A newline after each URI keeps one URI from matching as a prefix of a longer line.
  EXPECT_NE(text.find(std::string(CORVEL_LV2_URI_STEREO) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(CORVEL_LV2_URI_MONO) + "\n"), std::string::npos) << text;

  const std::string bundle = CORVEL_LV2_BUNDLE_DIR;
  const int status =
      RunCommand("lv2_validate " + Quote(bundle + "/manifest.ttl") + " " +
                     Quote(bundle + "/corvel.ttl") + " " + Quote(bundle + "/presets.ttl"),
                 &text);
  EXPECT_EQ(status, 0) << text;
  // Both the exit status and the report's error count must show success.
  EXPECT_NE(text.find("Found 0 errors"), std::string::npos) << text;
}

TEST(LV2Bundle, ModuleExportsOnlyTheDescriptor) {
  std::string text;
  // nm -D --defined-only lists the dynamic symbols the module defines, one "address type name"
  // line each.
  ASSERT_EQ(RunCommand("nm -D --defined-only " + Quote(CORVEL_LV2_MODULE), &text), 0) << text;
  std::vector<std::string> names;
  std::istringstream in(text);
  for (std::string address, type, name; in >> address >> type >> name;) {
    names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"lv2_descriptor"}) << text;
}

// ---- lv2apply against corvel render ----

using Channels = std::vector<std::vector<float>>;

// Interleaves frame by frame, so channel c of frame i goes to i * channels + c. ch must hold at
// least one channel. Returns true only if every frame was written and the file closed without
// error.
bool WriteFloatWav(const std::string& path, const Channels& ch, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(ch.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    return false;
  }
  std::vector<float> interleaved(ch.size() * ch[0].size());
  for (size_t i = 0; i < ch[0].size(); ++i) {
    for (size_t c = 0; c < ch.size(); ++c) {
      interleaved[i * ch.size() + c] = ch[c][i];
    }
  }
  const auto frames = static_cast<sf_count_t>(ch[0].size());
  const bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
  return sf_close(f) == 0 && ok;
}

// The interleaved samples of a 32-bit float file; empty when it is not one.
std::vector<float> ReadFloatWav(const std::string& path, int* pChannels) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    return {};
  }
  std::vector<float> samples;
  // The subtype mask keeps only the sample encoding; other encodings give an empty vector and
  // leave *pChannels unset.
  if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
    samples.resize(static_cast<size_t>(info.frames * info.channels));
    // The vector shrinks to the frames actually read.
    samples.resize(
        static_cast<size_t>(sf_readf_float(f, samples.data(), info.frames) * info.channels));
    *pChannels = info.channels;
  }
  sf_close(f);
  return samples;
}

// Deterministic per call: one linear congruential generator seeded with 7 runs on across channels,
// so each channel gets different noise. (x >> 8) lies in [0, 2^24), so dividing by 2^23 and
// subtracting 1 gives noise in [-1, 1). It is added to a 330 Hz sine at 48 kHz whose phase is c
// radians, giving a peak under 0.7.
Channels TestSignal(int nChannels, size_t frames) {
  Channels s(static_cast<size_t>(nChannels), std::vector<float>(frames));
  uint32_t x = 7;
  for (size_t c = 0; c < s.size(); ++c) {
    for (size_t i = 0; i < frames; ++i) {
      x = x * 1664525u + 1013904223u;
      const double noise = static_cast<double>(x >> 8) / 8388608.0 - 1.0;
      s[c][i] = static_cast<float>(
          0.5 * std::sin(6.283185307179586 * 330.0 * static_cast<double>(i) / 48000.0 +
                         static_cast<double>(c)) +
          0.2 * noise);
    }
  }
  return s;
}

class TempDir {
public:
  // mkdtemp replaces the XXXXXX in place; on failure the path stays empty, and the test asserts it
  // is not.
  TempDir() {
    char name[] = "/tmp/corvel-lv2-XXXXXX";
    if (mkdtemp(name)) {
      mPath = name;
    }
  }
  ~TempDir() {
    if (!mPath.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(mPath, ignored);
    }
  }
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

struct ApplyCase {
  const char* name;
  Variant variant;
  // Indices are the CorvelParams constants; kSymbols gives their LV2 symbols.
  std::vector<std::pair<int, float>> settings; // parameter index, value
};

void PrintTo(const ApplyCase& c, std::ostream* os) {
  *os << c.variant.uri;
}

class LV2ApplyTest : public ::testing::TestWithParam<ApplyCase> {};

// 24000 frames, half a second at 48 kHz, go through both tools, and the outputs are compared by
// their bit patterns, so even a difference between -0.0 and 0.0 counts.
TEST_P(LV2ApplyTest, MatchesCorvelRenderBitForBit) {
  if (std::strlen(CORVEL_CLI) == 0) {
    GTEST_SKIP() << "this build has no `corvel` command line to compare with";
  }
  const ApplyCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string in = dir.Path() + "/in.wav";
  const std::string viaLv2 = dir.Path() + "/lv2apply.wav";
  const std::string viaCli = dir.Path() + "/render.wav";
  ASSERT_TRUE(WriteFloatWav(in, TestSignal(c.variant.nChannels, 24000), 48000));

  std::string lv2apply = HostEnv() + "lv2apply -i " + Quote(in) + " -o " + Quote(viaLv2);
  // A host starts the plug-in cold; so does corvel when told not to settle.
  std::string render = std::string(CORVEL_CLI) + " render " + Quote(in) + " " + Quote(viaCli) +
                       " --quiet --no-settle";
  for (const auto& [idx, value] : c.settings) {
    std::ostringstream v;
    // The value is formatted once so both command lines carry the same text.
    v << value;
    lv2apply += std::string(" -c ") + kSymbols[static_cast<size_t>(idx)] + " " + v.str();
    render += " --set " + std::to_string(idx) + "=" + v.str();
  }
  // lv2apply takes the plug-in URI after its options.
  lv2apply += std::string(" ") + c.variant.uri;
  std::string text;
  ASSERT_EQ(RunCommand(lv2apply, &text), 0) << lv2apply << "\n" << text;
  ASSERT_EQ(RunCommand(render, &text), 0) << render << "\n" << text;

  int lv2Channels = 0, cliChannels = 0;
  const std::vector<float> a = ReadFloatWav(viaLv2, &lv2Channels);
  const std::vector<float> b = ReadFloatWav(viaCli, &cliChannels);
  // ReadFloatWav returns nothing for a file that is not 32-bit float, so the size check also
  // catches that.
  ASSERT_EQ(a.size(), 24000u * static_cast<size_t>(c.variant.nChannels)) << "lv2apply: float32?";
  ASSERT_EQ(b.size(), a.size()) << "corvel render: float32?";
  EXPECT_EQ(lv2Channels, c.variant.nChannels);
  EXPECT_EQ(cliChannels, c.variant.nChannels);
  int inChannels = 0;
  // The output must differ from the input, so a plain pass-through cannot pass.
  EXPECT_NE(a, ReadFloatWav(in, &inChannels)) << "the effect must be heard";
  size_t differing = 0, first = a.size();
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
      first = std::min(first, i);
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u) << "first at interleaved sample " << first;
}

const ApplyCase kApplyCases[] = {
    {"StereoDefaults", kStereo, {}},
    {"StereoMidSideOversampled",
     kStereo,
     {{kLowGainL, 15},
      {kLowGainR, 6},
      {kHighGainL, 4},
      {kHighGainR, 13},
      {kOutL, 12},
      {kOutR, 8},
      {kLowpass, 2},
      {kHighpass, 3},
      {kLowFreq, 4},
      {kHighFreq, 5},
      {kOversampling, 1},
      {kMidSide, 0}}},
    {"MonoLeftRight",
     kMono,
     {{kLowGainL, 17},
      {kHighGainL, 3},
      {kOutL, 14},
      {kLowpass, 5},
      {kHighpass, 1},
      {kLowFreq, 6},
      {kHighFreq, 2}}},
    {"MonoMidSideOversampled",
     kMono,
     {{kLowGainL, 4}, {kHighGainR, 16}, {kOutR, 3}, {kOversampling, 1}, {kMidSide, 0}}},
};

// Each instance is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Cases, LV2ApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
