/*
 * Implements the shared editor-test helpers. RecordingPlug turns each host notification into a
 * text line, built by Gesture or Change, and stores it in its HostLog. HostLog::Balanced then
 * checks that those lines pair up per parameter. MakeEditor returns a headless editor that is
 * ready to draw, and ScratchDir owns a temporary folder for as long as the object lives.
 * MakeImage, PixelAt and CountDifferences build bitmaps and compare them pixel by pixel.
 */
#include "EditorTestSupport.h"

#include "MakeFourCharCode.h"
#include "Raster_PNG.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

// Keeps a count of open gestures per parameter text. A second begin before its end fails at once,
// and so does an end with no open begin: for example "begin 2", "begin 2" fails on the second
// line. Change lines and any other lines are skipped.
bool HostLog::Balanced() const {
  std::map<std::string, int> open;
  for (const std::string& line : mLines) {
    std::istringstream in(line);
    std::string what, param;
    in >> what >> param;
    if (what == "begin") {
      if (open[param]++ != 0) {
        return false;
      }
    } else if (what == "end") {
      if (open[param]-- != 1) {
        return false;
      }
    }
  }
  // A begin that never got its end leaves a count of 1 here, so the log is unbalanced.
  for (const auto& [param, count] : open) {
    if (count != 0) {
      return false;
    }
  }
  return true;
}

std::string Gesture(const char* what, int paramIdx) {
  std::string line = what;
  line += ' ';
  line += std::to_string(paramIdx);
  return line;
}

std::string Change(int paramIdx, double normalized) {
  char text[64];
  // Four decimals make 0.55 read "change 2 0.5500", so tests build expected lines with Change
  // instead of typing the text.
  std::snprintf(text, sizeof text, "change %d %.4f", paramIdx, normalized);
  return text;
}

RecordingPlug::RecordingPlug(int nParams, int nUntyped)
    : IPluginStandalone(IPluginInstanceInfo{}, nParams, "1-1 2-2", 1, "Rec", "", "Maker",
                        0x00010000, MakeFourCharCode("Rec1"), MakeFourCharCode("Mkr1"), 0, false,
                        false, false, 0) {
  // Parameters from nParams - nUntyped onward stay uninitialised; with 4 and 1, only parameter 3
  // does.
  for (int i = 0; i < nParams - nUntyped; ++i) {
    std::string name = "P";
    name += std::to_string(i);
    // An int of 0..20 at 10 normalizes to 0.5, the start value the tests rely on.
    GetParam(i)->InitInt(name.c_str(), 10, 0, 20, "%");
  }
}

void RecordingPlug::BeginInformHostOfParamChange(int idx) {
  mHost.Add(Gesture("begin", idx));
}

void RecordingPlug::InformHostOfParamChange(int idx, double normalized) {
  mHost.Add(Change(idx, normalized));
}

void RecordingPlug::EndInformHostOfParamChange(int idx) {
  mHost.Add(Gesture("end", idx));
}

std::unique_ptr<IGraphicsHeadless> MakeEditor(RecordingPlug* pPlug, int w, int h,
                                              const std::string& dir) {
  auto editor = std::make_unique<IGraphicsHeadless>(pPlug, w, h, 0, dir);
  // The editor is prepared for drawing before any test gets it.
  editor->PrepDraw();
  return editor;
}

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp rewrites the trailing XXXXXX in place,
  // which is why it gets the string's own buffer.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvel-editor-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot make a scratch folder");
  }
  mPath = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps remove_all from throwing inside a destructor; a failed removal
  // is ignored.
  std::filesystem::remove_all(mPath, ignored);
}

std::unique_ptr<Raster_MemBitmap> MakeImage(int w, int h,
                                            Raster_PixelValue (*colourAt)(int x, int y)) {
  auto bitmap = std::make_unique<Raster_MemBitmap>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows step by getRowSpan rather than by w, so any padding between rows is never written.
      bitmap->getBits()[y * bitmap->getRowSpan() + x] = colourAt(x, y);
    }
  }
  return bitmap;
}

Raster_PixelValue Pattern(int x, int y) {
  // Alpha is 55 plus a value of 0..199, so it stays in 55..254. For example, pixel (1,2) is
  // RGBA(7, 26, 2, 68).
  return Raster_RGBA((x * 7) & 255, (y * 13) & 255, (x * y) & 255, 55 + (x * 3 + y * 5) % 200);
}

bool WriteImage(const std::string& path, Raster_IBitmap* pBitmap) {
  return Raster_WritePNG(path.c_str(), pBitmap, true);
}

Raster_PixelValue PixelAt(Raster_IBitmap* pBitmap, int x, int y) {
  if (!pBitmap || !pBitmap->getBits() || x < 0 || y < 0 || x >= pBitmap->getWidth() ||
      y >= pBitmap->getHeight()) {
    // A missing bitmap, missing bits or coordinates outside read as 0, so two out-of-range lookups
    // compare equal.
    return 0;
  }
  return Raster_Row(pBitmap, pBitmap->getBits(), y)[x];
}

int CountDifferences(Raster_IBitmap* a, Raster_IBitmap* b, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // The comparison adds 1 for each differing pixel; positions outside a bitmap read as 0
      // there.
      n += PixelAt(a, i, j) != PixelAt(b, i, j);
    }
  }
  return n;
}
