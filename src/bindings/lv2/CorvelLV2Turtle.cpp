// corvel-lv2-ttl: writes the Turtle of Corvel's LV2 bundle from the effect
// itself, so the description cannot drift from the code.
//
//   corvel-lv2-ttl TEMPLATE_DIR OUT_DIR BINARY_FILE
//
// Reads manifest.ttl.in, corvel.ttl.in and presets.ttl.in from TEMPLATE_DIR
// and writes manifest.ttl, corvel.ttl and presets.ttl into OUT_DIR. It
// constructs the effect as the plug-in does and takes every port's name,
// range, default, unit and kind, the plug-in and maker names and the factory
// presets from it; symbols, step labels, the controls the mono plug-in does
// not show and the preset labels come from CorvelLV2Ports.h. Exits
// non-zero, saying why, when a template is missing, a field is unknown or a
// parameter has a unit the description cannot express.
#include "CorvelIdentity.h"
#include "CorvelLV2Ports.h"
#include "CorvelMapping.h"
#include "CorvelParams.h"
#include "EffectFactory.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Plug {
  void operator()(IPluginLV2* p) const { delete p; }
};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A preset value as a decimal literal ("10.0", not "10"): hosts restore an
// integer literal to its port as an integer atom, which many accept only as a
// float and otherwise skip, so the preset would load without setting anything.
std::string PortValue(double v) {
  std::string text = Number(v);
  if (text.find_first_of(".eEn") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

std::string GainLabel(double gain) {
  const double db = 20.0 * std::log10(gain);
  char text[32];
  if (std::fabs(db) < 0.05) {
    return "0.0 dB";
  }
  std::snprintf(text, sizeof text, "%+.1f dB", db);
  return text;
}

// {value, label} pairs a host can show instead of the bare step.
std::vector<std::pair<int, std::string>> StepLabels(ECorvelLV2Steps steps) {
  std::vector<std::pair<int, std::string>> labels;
  switch (steps) {
  case ECorvelLV2Steps::kNone:
    break;
  case ECorvelLV2Steps::kOutputGain:
    for (size_t v = 0; v < CORVEL_OUTPUT_GAINS.size(); ++v) {
      labels.emplace_back(static_cast<int>(v), GainLabel(CORVEL_OUTPUT_GAINS[v]));
    }
    break;
  case ECorvelLV2Steps::kBypass:
    labels = {{0, "Off"}, {1, "On"}};
    break;
  case ECorvelLV2Steps::kOversampling:
    labels = {{0, "Off"}, {1, "16x"}};
    break;
  case ECorvelLV2Steps::kMidSide:
    labels = {{0, "Mid/Side"}, {1, "Left/Right"}};
    break;
  }
  return labels;
}

std::string UnitOf(const char* label, int paramIdx) {
  const std::string l = label;
  if (l.empty()) {
    return "";
  }
  if (l == "%") {
    return "units:pc";
  }
  throw std::runtime_error("parameter " + std::to_string(paramIdx) + " has the unit '" + l +
                           "', which has no LV2 unit here");
}

std::string ControlPort(const IParam& param, int paramIdx, const LV2PortLayout& layout) {
  const CorvelLV2Port& port = CORVEL_LV2_PORTS[static_cast<size_t>(paramIdx)];
  const bool integer = param.Type() != IParam::kTypeDouble && param.GetStep() == 1.0;
  const auto labels = StepLabels(port.steps);
  // A switch with a name for each state is a choice between the two names
  // (a toggle would show "Mid/Side" checked for left/right); one without
  // names stays a toggle.
  const bool twoStates = integer && param.GetMin() == 0.0 && param.GetMax() == 1.0;
  const bool enumeration = twoStates && labels.size() == 2;
  const bool hidden = layout.mNChannels == 1 && !port.actsOnMono;
  // The oversampling switch has no host name in the effect; LV2 needs one.
  const char* name =
      param.GetNameForHost()[0] ? param.GetNameForHost() : CorvelParamDisplayName(paramIdx);
  std::ostringstream out;
  out << "[\n\t\ta lv2:InputPort ,\n\t\t\tlv2:ControlPort ;\n"
      << "\t\tlv2:index " << layout.ControlPort(paramIdx) << " ;\n"
      << "\t\tlv2:symbol " << Quoted(port.symbol) << " ;\n"
      << "\t\tlv2:name " << Quoted(name) << " ;\n"
      << "\t\tlv2:default " << Number(param.Default()) << " ;\n"
      << "\t\tlv2:minimum " << Number(param.GetMin()) << " ;\n"
      << "\t\tlv2:maximum " << Number(param.GetMax());
  if (integer) {
    out << " ;\n\t\tlv2:portProperty lv2:integer";
    if (enumeration) {
      out << " ,\n\t\t\tlv2:enumeration";
    } else if (twoStates) {
      out << " ,\n\t\t\tlv2:toggled";
    }
    if (hidden) {
      out << " ,\n\t\t\tpprops:notOnGUI";
    }
  } else if (hidden) {
    out << " ;\n\t\tlv2:portProperty pprops:notOnGUI";
  }
  // A step number is no quantity: the label of a stepped control (the
  // effect's "%") would read "7 %" for the seventh step.
  const std::string unit = integer ? "" : UnitOf(param.GetLabelForHost(), paramIdx);
  if (!unit.empty()) {
    out << " ;\n\t\tunits:unit " << unit;
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    out << (i == 0 ? " ;\n\t\tlv2:scalePoint [\n" : " , [\n") << "\t\t\trdfs:label "
        << Quoted(labels[i].second) << " ;\n\t\t\trdf:value " << labels[i].first << "\n\t\t]";
  }
  out << "\n\t]";
  return out.str();
}

std::string AudioPort(bool input, int ch, int nChannels, const LV2PortLayout& layout,
                      const std::string& uri) {
  static const char* const kStereoNames[] = {"Left", "Right"};
  static const char* const kStereoDesignations[] = {"pg:left", "pg:right"};
  const char* side = nChannels == 1 ? "" : kStereoNames[ch];
  std::ostringstream out;
  out << "[\n\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " ,\n\t\t\tlv2:AudioPort ;\n"
      << "\t\tlv2:index " << (input ? layout.AudioInPort(ch) : layout.AudioOutPort(ch)) << " ;\n"
      << "\t\tlv2:symbol \"" << (input ? "in" : "out")
      << (nChannels == 1 ? "" : (ch == 0 ? "_l" : "_r")) << "\" ;\n"
      << "\t\tlv2:name \"" << (input ? "In" : "Out") << (side[0] ? " " : "") << side << "\" ;\n"
      << "\t\tpg:group <" << uri << (input ? ":in" : ":out") << "> ;\n"
      << "\t\tlv2:designation " << (nChannels == 1 ? "pg:center" : kStereoDesignations[ch])
      << "\n\t]";
  return out.str();
}

std::string Ports(IPluginLV2& plug, int nChannels, const std::string& uri) {
  const LV2PortLayout layout{plug.NParams(), nChannels};
  std::string out;
  auto add = [&out](const std::string& port) { out += (out.empty() ? "" : " , ") + port; };
  for (int i = 0; i < plug.NParams(); ++i) {
    add(ControlPort(*plug.GetParam(i), i, layout));
  }
  for (int ch = 0; ch < nChannels; ++ch) {
    add(AudioPort(true, ch, nChannels, layout, uri));
  }
  for (int ch = 0; ch < nChannels; ++ch) {
    add(AudioPort(false, ch, nChannels, layout, uri));
  }
  return out;
}

std::string PresetUri(const std::string& pluginUri, int presetIdx) {
  return pluginUri + ":preset:" + std::to_string(presetIdx);
}

// The manifest names each preset and points at presets.ttl; presets.ttl holds
// the values, which the effect's own preset gives when restored.
void WritePresets(IPluginLV2& plug, std::string& manifest, std::string& presets) {
  for (const std::string uri : {CORVEL_LV2_URI_STEREO, CORVEL_LV2_URI_MONO}) {
    for (int p = 0; p < plug.NPresets(); ++p) {
      if (!plug.GetPresets().Get(p)->mInitialized || !plug.RestorePreset(p)) {
        continue;
      }
      const std::string label = static_cast<size_t>(p) < CORVEL_LV2_PRESET_LABELS.size()
                                    ? CORVEL_LV2_PRESET_LABELS[static_cast<size_t>(p)]
                                    : plug.GetPresetName(p);
      const std::string head = "\n<" + PresetUri(uri, p) +
                               ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri +
                               "> ;\n\trdfs:label " + Quoted(label);
      manifest += head + " ;\n\trdfs:seeAlso <presets.ttl> .\n";
      presets += head + " ;\n\tlv2:port ";
      for (int i = 0; i < plug.NParams(); ++i) {
        presets += std::string(i == 0 ? "" : " , ") + "[\n\t\tlv2:symbol " +
                   Quoted(CORVEL_LV2_PORTS[static_cast<size_t>(i)].symbol) + " ;\n\t\tpset:value " +
                   PortValue(plug.GetParam(i)->Value()) + "\n\t]";
      }
      presets += " .\n";
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces every {{field}} of the template; an unknown field is an error.
std::string Fill(const std::string& text, const std::map<std::string, std::string>& fields,
                 const std::string& what) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t open = text.find("{{", pos);
    if (open == std::string::npos) {
      return out + text.substr(pos);
    }
    const size_t close = text.find("}}", open);
    if (close == std::string::npos) {
      throw std::runtime_error(what + ": unclosed {{");
    }
    const std::string key = text.substr(open + 2, close - open - 2);
    const auto it = fields.find(key);
    if (it == fields.end()) {
      throw std::runtime_error(what + ": unknown field {{" + key + "}}");
    }
    out += text.substr(pos, open - pos) + it->second;
    pos = close + 2;
  }
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path);
  }
}

void Generate(const std::string& templateDir, const std::string& outDir, const std::string& binary,
              const std::string& uiBinary) {
  std::unique_ptr<IPluginLV2, Plug> plug(MakeEffect(IPluginInstanceInfo{}));
  if (!plug) {
    throw std::runtime_error("the effect could not be constructed");
  }
  if (plug->NParams() != static_cast<int>(CORVEL_LV2_PORTS.size())) {
    throw std::runtime_error("the effect's parameters and CorvelLV2Ports.h disagree in number");
  }
  std::map<std::string, std::string> fields = {
      {"uri_project", CORVEL_LV2_URI_PROJECT},
      {"uri_stereo", CORVEL_LV2_URI_STEREO},
      {"uri_mono", CORVEL_LV2_URI_MONO},
      {"binary", binary},
      {"uri_ui", CORVEL_LV2_URI_UI},
      {"ui_binary", uiBinary},
      {"name", plug->GetEffectName()},
      {"maker", plug->GetMfrName()},
      {"ports_stereo", Ports(*plug, 2, CORVEL_LV2_URI_STEREO)},
      {"ports_mono", Ports(*plug, 1, CORVEL_LV2_URI_MONO)},
  };
  std::string presetManifest, presets;
  WritePresets(*plug, presetManifest, presets);
  fields["preset_manifest"] = presetManifest;
  fields["presets"] = presets;

  for (const char* file : {"manifest.ttl", "corvel.ttl", "presets.ttl"}) {
    const std::string in = templateDir + "/" + file + ".in";
    WriteFile(outDir + "/" + file, Fill(ReadFile(in), fields, in));
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: corvel-lv2-ttl TEMPLATE_DIR OUT_DIR BINARY_FILE UI_BINARY_FILE\n");
    return 2;
  }
  try {
    Generate(argv[1], argv[2], argv[3], argv[4]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvel-lv2-ttl: %s\n", e.what());
    return 1;
  }
  return 0;
}
