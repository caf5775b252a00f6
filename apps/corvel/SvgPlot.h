// The response as an SVG image: logarithmic frequency axis from 10 Hz to half
// the rate, dB axis, grid, labels, the setting in the title, one curve per
// channel (the right one dashed; it lies on the left one when the setting is
// symmetric).
#pragma once

#include "Response.h"

#include <string>
#include <vector>

// The title has two lines: the heading and, smaller, the setting.
std::string ResponseSvg(const std::vector<ResponsePoint>& points, double sampleRate,
                        const std::string& heading, const std::string& setting);

// The dB range the plot shows: multiples of 3 dB around the data, at least
// -6 to +6 dB.
void PlotDbRange(const std::vector<ResponsePoint>& points, double& lowDb, double& highDb);
