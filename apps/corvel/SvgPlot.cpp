/*
 * Builds an SVG response plot as plain string concatenation. Axes maps frequency logarithmically
 * and dB linearly into the plot rectangle. PlotDbRange chooses the dB span, which in turn sets how
 * densely the dB grid is labelled. Elements are appended in painting order: background, titles,
 * grid, frame, axis labels, left curve, dashed right curve, then legend, so later ones draw over
 * earlier ones.
 */
#include "SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double WIDTH = 900, HEIGHT = 500;
constexpr double LEFT = 70, RIGHT = 30, TOP = 60, BOTTOM = 60;
// This leaves a plot area of 800 by 380.
constexpr double PLOT_W = WIDTH - LEFT - RIGHT, PLOT_H = HEIGHT - TOP - BOTTOM;
constexpr double DB_STEP = 3.0;
constexpr const char* LEFT_COLOUR = "#1f5fa8";
constexpr const char* RIGHT_COLOUR = "#c0392b";

// Escapes the characters that are special in element text and in double-quoted attributes. A
// single quote passes through, so attributes built here must stay double-quoted.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// %g drops trailing zeros, so 2000 becomes "2k", 1500 becomes "1.5k" and 500 stays "500".
std::string FrequencyLabel(double f) {
  char text[16];
  if (f >= 1000.0) {
    std::snprintf(text, sizeof text, "%gk", f / 1000.0);
  } else {
    std::snprintf(text, sizeof text, "%g", f);
  }
  return text;
}

struct Axes {
  double lowF, highF, lowDb, highDb;
  double X(double f) const {
    // With lowF 10 and highF 24000, 1 kHz lands at 70 + 800·2/3.38, which is about 543. In Y,
    // highDb maps to TOP; with a range of -6 to +6, 0 dB maps to 60 + 380·6/12 = 250.
    return LEFT + PLOT_W * std::log10(f / lowF) / std::log10(highF / lowF);
  }
  double Y(double db) const { return TOP + PLOT_H * (highDb - db) / (highDb - lowDb); }
};

std::string Line(double x1, double y1, double x2, double y2, const char* style) {
  return "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
         Num(y2) + "\" " + style + "/>\n";
}

std::string Text(double x, double y, const std::string& text, const char* attrs) {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" " + attrs + ">" + Escaped(text) +
         "</text>\n";
}

std::string Curve(const std::vector<ResponsePoint>& points, const Axes& axes, bool right,
                  const char* colour, const char* dash) {
  std::string d;
  for (const ResponsePoint& p : points) {
    const double db = right ? p.rightDb : p.leftDb;
    // A NaN point is left out, and the path joins its neighbours straight across the gap.
    if (!std::isfinite(db)) {
      continue;
    }
    // Values beyond the range, such as those under the -60 dB floor, are drawn on the plot edge.
    const double clamped = std::clamp(db, axes.lowDb, axes.highDb);
    d += (d.empty() ? "M" : " L") + Num(axes.X(p.frequency)) + "," + Num(axes.Y(clamped));
  }
  return "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"" + dash +
         "/>\n";
}

} // namespace

void PlotDbRange(const std::vector<ResponsePoint>& points, double& lowDb, double& highDb) {
  lowDb = -6.0;
  highDb = 6.0;
  for (const ResponsePoint& p : points) {
    for (double db : {p.leftDb, p.rightDb}) {
      if (std::isfinite(db)) {
        // Each value widens the range outward to a multiple of 3 dB. For example, -7.5 dB floors
        // to -9 and +4 dB ceils to +6.
        lowDb = std::min(lowDb, std::floor(db / DB_STEP) * DB_STEP);
        highDb = std::max(highDb, std::ceil(db / DB_STEP) * DB_STEP);
      }
    }
  }
  // Below -60 dB the detail is of no use and would flatten the rest.
  lowDb = std::max(lowDb, -60.0);
}

std::string ResponseSvg(const std::vector<ResponsePoint>& points, double sampleRate,
                        const std::string& heading, const std::string& setting) {
  // The axis ends at half the rate, while measurements end at ResponseHighest, so the last point
  // sits just left of the right edge.
  Axes axes{RESPONSE_LOWEST, sampleRate / 2.0, 0.0, 0.0};
  PlotDbRange(points, axes.lowDb, axes.highDb);
  const double dbSpan = axes.highDb - axes.lowDb;
  // Wider spans are labelled more sparsely: a span of 42 dB is labelled every 12 dB, and a span of
  // 24 dB every 6 dB.
  const double labelStep = dbSpan > 36.0 ? 12.0 : dbSpan > 18.0 ? 6.0 : 3.0;

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(WIDTH) + "\" height=\"" +
         Num(HEIGHT) + "\" viewBox=\"0 0 " + Num(WIDTH) + " " + Num(HEIGHT) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<title>" + Escaped(heading + ": " + setting) + "</title>\n";
  svg +=
      Text(WIDTH / 2, 24, heading, "text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\"");
  svg += Text(WIDTH / 2, 44, setting, "text-anchor=\"middle\" font-size=\"12\"");

  // Frequency grid: every 1-9 step of each decade, labelled at 1, 2 and 5.
  for (double decade = 10.0; decade < axes.highF; decade *= 10.0) {
    for (int m = 1; m <= 9; ++m) {
      const double f = decade * m;
      // At 48000 Hz, highF is 24000, so in the last decade 20 kHz is drawn and 30 kHz onward are
      // skipped.
      if (f < axes.lowF || f > axes.highF) {
        continue;
      }
      const double x = axes.X(f);
      const bool major = m == 1;
      svg += Line(x, TOP, x, TOP + PLOT_H, major ? "stroke=\"#999\"" : "stroke=\"#ddd\"");
      if (m == 1 || m == 2 || m == 5) {
        svg += Text(x, TOP + PLOT_H + 18, FrequencyLabel(f), "text-anchor=\"middle\"");
      }
    }
  }
  // dB grid.
  for (double db = axes.lowDb; db <= axes.highDb + 1e-9; db += DB_STEP) {
    const double y = axes.Y(db);
    svg += Line(LEFT, y, LEFT + PLOT_W, y, db == 0.0 ? "stroke=\"#666\"" : "stroke=\"#ddd\"");
    if (std::fmod(std::fabs(db), labelStep) == 0.0) {
      char label[16];
      std::snprintf(label, sizeof label, "%+g", db);
      // "%+g" would print 0 as "+0", so zero is written by hand.
      svg += Text(LEFT - 8, y + 4, db == 0.0 ? "0" : label, "text-anchor=\"end\"");
    }
  }
  svg += "<rect x=\"" + Num(LEFT) + "\" y=\"" + Num(TOP) + "\" width=\"" + Num(PLOT_W) +
         "\" height=\"" + Num(PLOT_H) + "\" fill=\"none\" stroke=\"#333\"/>\n";
  svg += Text(LEFT + PLOT_W / 2, HEIGHT - 15, "Frequency (Hz)", "text-anchor=\"middle\"");
  // The label is rotated about its own anchor point so it reads upward beside the dB axis.
  svg += Text(18, TOP + PLOT_H / 2, "Gain (dB)",
              ("text-anchor=\"middle\" transform=\"rotate(-90 18 " + Num(TOP + PLOT_H / 2) + ")\"")
                  .c_str());

  svg += Curve(points, axes, false, LEFT_COLOUR, "");
  // The right curve is drawn last and dashed, so where the channels agree, the left curve shows
  // through its gaps.
  svg += Curve(points, axes, true, RIGHT_COLOUR, " stroke-dasharray=\"6 4\"");

  // Legend, top right inside the plot.
  const double lx = LEFT + PLOT_W - 120, ly = TOP + 18;
  svg += Line(lx, ly, lx + 24, ly,
              ("stroke=\"" + std::string(LEFT_COLOUR) + "\" stroke-width=\"2\"").c_str());
  svg += Text(lx + 30, ly + 4, "Left", "");
  svg += Line(
      lx, ly + 18, lx + 24, ly + 18,
      ("stroke=\"" + std::string(RIGHT_COLOUR) + "\" stroke-width=\"2\" stroke-dasharray=\"6 4\"")
          .c_str());
  svg += Text(lx + 30, ly + 22, "Right", "");
  svg += "</svg>\n";
  return svg;
}
