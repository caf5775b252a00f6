// Linked into a test program, this points fontconfig at the repository's
// configuration before main runs, so the program sees only the DejaVu faces
// of fonts-dejavu-core. fontconfig reads FONTCONFIG_FILE when it first
// initialises, which the drawing-context layer does on its first font.
#include <cstdlib>

namespace {

struct PinFonts {
  PinFonts() { setenv("FONTCONFIG_FILE", CORVEL_TEST_FONTCONFIG_FILE, 1); }
};
const PinFonts s_pinFonts;

} // namespace
