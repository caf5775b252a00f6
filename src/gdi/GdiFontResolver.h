// Font names to font files, through fontconfig. Internal to the
// drawing-context layer.
//
// Faces that editors designed on other systems ask for ("Monaco",
// "Helvetica", ...) are mapped to the DejaVu faces every Debian machine has,
// and a family fontconfig cannot find falls back to DejaVu Sans rather than
// to whatever the machine happens to prefer, so text looks the same
// everywhere. Results are cached by the full requested name for the life of
// the process; lookups are safe from any thread.
#pragma once

#include <string>

struct GdiFaceFile {
  std::string path;
  int index = 0;
  bool bold = false;   // the file itself is a bold face
  bool italic = false; // the file itself is an italic or oblique face
};

// The family fontconfig is asked for in place of a requested one: the DejaVu
// face for names this system lacks, the name itself otherwise.
std::string GdiMappedFamily(const std::string& requested);

// Resolves family + style to a file. cacheKey is the requested name with its
// style suffixes (" Bold", " Italic"); false when fontconfig finds no font
// at all.
bool GdiResolveFace(const std::string& cacheKey, const std::string& family, bool bold, bool italic,
                    GdiFaceFile* out);

// How many names the cache holds, for tests.
int GdiFontNameCacheSize();
