// placeholder_art DIR: writes the stand-in editor images into DIR (made if
// missing), for `corvel snapshot --images DIR` before the real art exists.
#include "PlaceholderArt.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: placeholder_art DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (ec || !WritePlaceholderArt(argv[1])) {
    std::fprintf(stderr, "placeholder_art: cannot write the images into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
