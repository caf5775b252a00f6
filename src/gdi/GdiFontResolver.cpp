/*
 * Turns a requested face name and style into a font file through fontconfig. GdiMappedFamily first
 * swaps listed family names, compared without case, for a DejaVu face. GdiResolveFace then tries
 * up to three fontconfig matches and caches the first success under the caller's key. One mutex
 * guards the cache and every fontconfig call, and fontconfig is initialised on the first lookup
 * that misses the cache.
 */
#include "GdiFontResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

// Keys are lower case because GdiMappedFamily compares them after Lower. The empty key sends an
// unnamed face to DejaVu Sans.
struct FamilyMapping {
  const char* requested;
  const char* dejavu;
};

// Faces of other desktop systems that plug-in layouts name, and the generic
// families, each pinned to the DejaVu face closest in kind.
constexpr FamilyMapping kFamilyMap[] = {
    {"", kSans},
    {"sans", kSans},
    {"sans-serif", kSans},
    {"system", kSans},
    {"system font", kSans},
    {"helvetica", kSans},
    {"helvetica neue", kSans},
    {"arial", kSans},
    {"lucida grande", kSans},
    {"geneva", kSans},
    {"verdana", kSans},
    {"tahoma", kSans},
    {"segoe ui", kSans},
    {"ms sans serif", kSans},
    {"serif", kSerif},
    {"times", kSerif},
    {"times new roman", kSerif},
    {"georgia", kSerif},
    {"palatino", kSerif},
    {"monospace", kMono},
    {"mono", kMono},
    {"monaco", kMono},
    {"menlo", kMono},
    {"courier", kMono},
    {"courier new", kMono},
    {"consolas", kMono},
    {"lucida console", kMono},
};

std::string Lower(const std::string& s) {
  std::string out = s;
  // Each character goes through unsigned char because tolower is undefined for negative values
  // other than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct NameCache {
  std::mutex mutex; // s_fontnamecache_mutex; also serialises fontconfig
  std::map<std::string, GdiFaceFile> entries;
  bool fontconfigReady = false;
};

// Lives for the whole process, like the names it holds.
NameCache& s_fontnamecache() {
  // Never deleted, so lookups made during static teardown still find a cache.
  static auto* cache = new NameCache;
  return *cache;
}

bool MatchHasFamily(FcPattern* match, const std::string& family) {
  const std::string wanted = Lower(family);
  FcChar8* name = nullptr;
  // A matched font may carry several family names, and each one is compared without case.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (Lower(reinterpret_cast<const char*>(name)) == wanted) {
      return true;
    }
  }
  return false;
}

// Asks fontconfig for the best face of a family. With exactFamily, a match
// from another family counts as none.
bool Match(const std::string& family, bool bold, bool italic, bool exactFamily, GdiFaceFile* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) {
    return false;
  }
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // These two calls apply the configuration's rules and fill in default values, preparing the
  // pattern for FcFontMatch.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) {
    return false;
  }
  bool found = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      (!exactFamily || MatchHasFamily(match, family))) {
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // file points into match, so it is copied into a string before match is destroyed below.
    out->path = reinterpret_cast<const char*>(file);
    out->index = index;
    // Demibold and heavier count as bold. Any slant but roman, oblique too, counts as italic, so
    // GdiFontFace::Open synthesises only what the file lacks.
    out->bold = weight >= FC_WEIGHT_DEMIBOLD;
    out->italic = slant != FC_SLANT_ROMAN;
    found = true;
  }
  FcPatternDestroy(match);
  return found;
}

} // namespace

std::string GdiMappedFamily(const std::string& requested) {
  const std::string key = Lower(requested);
  for (const FamilyMapping& m : kFamilyMap) {
    if (key == m.requested) {
      return m.dejavu;
    }
  }
  return requested;
}

bool GdiResolveFace(const std::string& cacheKey, const std::string& family, bool bold, bool italic,
                    GdiFaceFile* out) {
  NameCache& cache = s_fontnamecache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // A cached file is returned without regard to family, bold or italic, so the key has to encode
  // all three.
  if (auto it = cache.entries.find(cacheKey); it != cache.entries.end()) {
    *out = it->second;
    return true;
  }
  if (!cache.fontconfigReady) {
    // On failure nothing is recorded, so the next lookup calls FcInit again. Failed lookups are
    // never cached either, so each one repeats the fontconfig search.
    if (!FcInit()) {
      return false;
    }
    cache.fontconfigReady = true;
  }
  // "Arial" becomes "DejaVu Sans", while an unlisted name comes back unchanged, in its own case.
  const std::string mapped = GdiMappedFamily(family);
  // The third attempt accepts whatever family fontconfig substitutes, so it fails only when
  // fontconfig returns no match or the match has no file.
  GdiFaceFile file;
  // The family asked for, then the default face, then anything at all.
  if (!Match(mapped, bold, italic, true, &file) && !Match(kSans, bold, italic, true, &file) &&
      !Match(mapped, bold, italic, false, &file)) {
    return false;
  }
  cache.entries.emplace(cacheKey, file);
  *out = file;
  return true;
}

int GdiFontNameCacheSize() {
  NameCache& cache = s_fontnamecache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Counts successful resolutions only, one per distinct key.
  return static_cast<int>(cache.entries.size());
}
