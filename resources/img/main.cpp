// corvel-artgen OUTDIR [--preview FILE]: draws the editor's images into
// OUTDIR (BG.png and one strip per control, named as the editor loads them)
// and, when asked, a preview of the whole editor at its default settings.
// The same bytes every run. Exit status 0 done, 1 an image could not be
// written, 2 usage error.
#include "ArtImages.h"
#include "ArtLayout.h"
#include "Raster_PNG.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Usage(std::FILE* out) {
  std::fputs("usage: corvel-artgen OUTDIR [--preview FILE]\n"
             "Draws the editor's images (BG.png and the control strips) into OUTDIR, which\n"
             "must exist; --preview also writes the editor at its defaults to FILE.\n",
             out);
}

bool Write(const std::string& path, Raster_IBitmap* bitmap, bool withAlpha) {
  if (!Raster_WritePNG(path.c_str(), bitmap, withAlpha)) {
    std::fprintf(stderr, "corvel-artgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::string outDir;
  std::string preview;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
      preview = argv[++i];
    } else if (argv[i][0] != '-' && outDir.empty()) {
      outDir = argv[i];
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (outDir.empty()) {
    Usage(stderr);
    return 2;
  }

  std::vector<std::unique_ptr<Raster_MemBitmap>> images;
  std::vector<Raster_IBitmap*> views;
  for (const ArtImage& image : ART_IMAGES) {
    images.push_back(ArtRenderImage(image));
    views.push_back(images.back().get());
    // The background is opaque and written without alpha; strips keep theirs.
    const bool withAlpha = image.kind != EArtKind::kBackground;
    if (!Write(outDir + "/" + std::string(image.name) + ".png", images.back().get(), withAlpha)) {
      return 1;
    }
  }
  if (!preview.empty() && !Write(preview, ArtRenderPreview(views.data()).get(), false)) {
    return 1;
  }
  return 0;
}
