// What the editor tests share: a plug-in that records what the editor tells
// the host, a display-free editor over it, images written into a temporary
// folder, and pixel helpers.
#pragma once

#include "IGraphicsHeadless.h"
#include "IPluginStandalone.h"
#include "Raster_Bitmap.h"

#include <memory>
#include <string>
#include <vector>

// Host notifications as text: "begin 2", "change 2 0.55", "end 2".
class HostLog {
public:
  void Add(std::string line) { mLines.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return mLines; }
  void Clear() { mLines.clear(); }
  // Whether every "end P" follows an open "begin P", and none is left open.
  bool Balanced() const;

private:
  std::vector<std::string> mLines;
};

// "begin 2", "end 2", "change 2 0.5500": what the host heard.
std::string Gesture(const char* what, int paramIdx);
std::string Change(int paramIdx, double normalized);

// A plug-in on the standalone binding whose first nParams - nUntyped
// parameters are int 0..20 (default 10) and the rest not yet initialised,
// recording what the editor tells the host.
class RecordingPlug : public IPluginStandalone {
public:
  explicit RecordingPlug(int nParams = 4, int nUntyped = 0);
  void BeginInformHostOfParamChange(int idx) override;
  void InformHostOfParamChange(int idx, double normalized) override;
  void EndInformHostOfParamChange(int idx) override;
  void ResizeGraphics(int w, int h) override { mResizes.push_back({w, h}); }

  HostLog mHost;
  std::vector<std::pair<int, int>> mResizes;
};

// A display-free editor of w x h over the plug-in, images from dir.
std::unique_ptr<IGraphicsHeadless> MakeEditor(RecordingPlug* pPlug, int w = 200, int h = 100,
                                              const std::string& dir = "");

// A fresh folder under $TMPDIR (or /tmp), removed with its contents.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return mPath; }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
  std::string mPath;
};

// A bitmap of w x h pixels: pixel (x, y) is colourAt(x, y) of the generator.
std::unique_ptr<Raster_MemBitmap> MakeImage(int w, int h,
                                            Raster_PixelValue (*colourAt)(int x, int y));
// An asymmetric picture with varying alpha: flips, offsets and swaps all show.
Raster_PixelValue Pattern(int x, int y);
bool WriteImage(const std::string& path, Raster_IBitmap* pBitmap);

// Pixel (x, y); 0 outside.
Raster_PixelValue PixelAt(Raster_IBitmap* pBitmap, int x, int y);
// How many pixels of the rectangle differ between the two bitmaps, compared
// at the same coordinates.
int CountDifferences(Raster_IBitmap* a, Raster_IBitmap* b, int x, int y, int w, int h);
