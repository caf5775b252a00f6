// `corvel response`: the frequency grid, the measured values, the table and
// the plot.
#include "Response.h"
#include "CliTestSupport.h"
#include "SvgPlot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace {

// Frequency -> left dB from the printed table.
std::map<double, double> ParseTable(const std::string& text) {
  // Keyed by frequency, so a repeated frequency keeps its last row.
  std::map<double, double> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    double f = 0, left = 0, right = 0;
    // Heading lines start with "#" and are skipped. sscanf returns how many fields it converted,
    // so only rows with all three numbers count.
    if (!line.starts_with("#") &&
        std::sscanf(line.c_str(), "%lf %lf %lf", &f, &left, &right) == 3) {
      rows[f] = left;
      // Each caller sets both channels the same way, so every row must show equal left and right
      // values.
      EXPECT_EQ(left, right) << "symmetric setting, equal channels: " << line;
    }
  }
  return rows;
}

} // namespace

TEST(ResponseGrid, DecadesExactAndLastPointJustBelowHalfTheRate) {
  // Ten points per decade from 10 Hz: indices 10, 20 and 30 land exactly on 100, 1000 and 10000
  // Hz.
  const std::vector<double> f = ResponseFrequencies(44100.0, 10);
  EXPECT_EQ(f.front(), 10.0);
  EXPECT_EQ(f[10], 100.0);
  EXPECT_EQ(f[20], 1000.0);
  EXPECT_EQ(f[30], 10000.0);
  // The last point stays below half of 44100, which is 22050, and above 21000.
  EXPECT_LT(f.back(), 22050.0);
  EXPECT_GT(f.back(), 21000.0);
  for (size_t i = 1; i < f.size(); ++i) {
    EXPECT_GT(f[i], f[i - 1]);
  }
  // With one point per decade at 48000 Hz, the grid is the four decades followed by
  // ResponseHighest(48000).
  EXPECT_EQ(ResponseFrequencies(48000.0, 1),
            (std::vector<double>{10, 100, 1000, 10000, ResponseHighest(48000.0)}));
}

TEST(ResponseTable, HeadingNamesTheRateAsGiven) {
  // A fractional rate such as 22050.5 keeps its fraction, while 44100 prints with no decimals.
  EXPECT_TRUE(FormatResponseTable({}, 22050.5, "defaults")
                  .starts_with("# Corvel response at 22050.5 Hz, sine of amplitude 0.001\n"));
  EXPECT_TRUE(
      FormatResponseTable({}, 44100, "defaults").starts_with("# Corvel response at 44100 Hz"));
}

TEST(ResponseCommand, DefaultsShowTheCircuitResponse) {
  // One point per decade at the default rate gives five rows: 10, 100, 1000 and 10000 Hz plus the
  // highest point.
  const RunResult r = RunCorvel({"response", "--points", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("# setting: defaults"), std::string::npos) << r.out;
  std::map<double, double> rows = ParseTable(r.out);
  ASSERT_EQ(rows.size(), 5u) << r.out;
  // Exact comparisons against the table's printed dB values.
  EXPECT_EQ(rows[100.0], 0.14);
  EXPECT_EQ(rows[1000.0], 0.38);
  EXPECT_EQ(rows[10000.0], 0.05);
}

TEST(ResponseCommand, SettingShapesTheCurveAndThePlotNamesIt) {
  TempDir dir;
  const RunResult r =
      RunCorvel({"response", "--points", "1", "--rate", "48000", "-s", "Low Gain Left=20", "-s",
                 "Low Gain Right=20", "--plot", dir.Path("r.svg")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<double, double> rows = ParseTable(r.out);
  EXPECT_GT(rows[10.0], 3.0) << r.out; // the low shelf lifts the bass
  EXPECT_LT(std::abs(rows[10000.0]), 0.5) << r.out;

  const std::string svg = ReadBytes(dir.Path("r.svg"));
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 100);
  EXPECT_NE(svg.find("Corvel response at 48000 Hz"), std::string::npos);
  EXPECT_NE(svg.find("Low Gain Left=20, Low Gain Right=20"), std::string::npos);
  EXPECT_NE(svg.find(">1k</text>"), std::string::npos);
  EXPECT_NE(svg.find("Gain (dB)"), std::string::npos);
  // A plot with no "nan" anywhere in its text.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Only the plot file is left in the folder.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"r.svg"});

  // A plot path inside a missing folder fails with exit 1 before the table is printed.
  const RunResult bad = RunCorvel({"response", "--plot", dir.Path("none/r.svg")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("r.svg: cannot create"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "") << "fails before measuring";
}

TEST(ResponsePlot, DbRangeCoversTheDataInThreeDbSteps) {
  double low = 0, high = 0;
  // A narrow span near 0 dB, 0.1 to 0.2, widens to -6 to 6.
  PlotDbRange({{100, 0.1, 0.2}}, low, high);
  EXPECT_EQ(low, -6.0);
  EXPECT_EQ(high, 6.0);
  // The top, 7.1, rounds up to the next 3 dB step, 9. The bottom, -200, stops at -60.
  PlotDbRange({{100, -13.6, 7.1}, {200, -200.0, 0}}, low, high);
  EXPECT_EQ(low, -60.0);
  EXPECT_EQ(high, 9.0);
}
