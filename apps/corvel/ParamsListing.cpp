/*
 * Builds the `params` table from a freshly constructed Corvel, so each range, default and label is
 * taken from that instance's IParam. Each row is one snprintf line. Its last column holds the
 * parameter's display texts when it has any, otherwise the fixed note at the same index in
 * STEP_NOTES.
 */
#include "ParamsListing.h"

#include "Corvel.h"
#include "ParamAssignment.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

// What the steps mean, for parameters that carry no display texts.
constexpr std::array<const char*, kNumCorvelParams> STEP_NOTES = {
    "low shelf; 10 flat",
    "low shelf; 10 flat",
    "high shelf; 10 flat",
    "high shelf; 10 flat",
    "-5..+5 dB, 0.5 dB a step",
    "-5..+5 dB, 0.5 dB a step",
    "low-pass; 0 open",
    "high-pass; 0 lowest",
    "low shelf frequency, rising",
    "high shelf frequency, falling",
    "0 processed, 1 input copied",
    "0 preamp at the rate, 1 at 16x",
    "0 mid/side, 1 left/right",
};

// Joins the texts as `0 "a", 1 "b"`, each number being the value stored with that text.
std::string DisplayTexts(const IParam& param) {
  std::string texts;
  for (int i = 0; i < param.GetNDisplayTexts(); ++i) {
    int value = 0;
    const char* text = param.GetDisplayTextAtIdx(i, &value);
    texts += (texts.empty() ? "" : ", ") + std::to_string(value) + " \"" + text + "\"";
  }
  return texts;
}

} // namespace

std::string FormatParamsListing() {
  auto plug = std::make_unique<Corvel>(IPluginInstanceInfo{});
  std::string text = "index  name             range  default  label  values\n";
  char line[200];
  for (int i = 0; i < plug->NParams(); ++i) {
    const IParam& p = *plug->GetParam(i);
    const std::string range = FormatValue(p.GetMin()) + ".." + FormatValue(p.GetMax());
    const std::string texts = DisplayTexts(p);
    // Rows longer than the 200-byte buffer are cut by snprintf. STEP_NOTES holds kNumCorvelParams
    // entries, so the index relies on NParams not exceeding that.
    std::snprintf(line, sizeof line, "%5d  %-15s  %5s  %7s  %-5s  %s\n", i,
                  CorvelParamDisplayName(i), range.c_str(), FormatValue(p.Default()).c_str(),
                  p.GetLabelForHost(),
                  texts.empty() ? STEP_NOTES[static_cast<size_t>(i)] : texts.c_str());
    text += line;
  }
  return text;
}
