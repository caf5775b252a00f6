/*
 * Turns an image name into the file name looked up in a resource folder: the part after the last
 * slash, with its extension normalized to lowercase .png.
 */
#include "IGraphicsPlatform.h"

#include <cctype>
#include <cstring>

bool ImageResourceFileName(const char* name, Core_String* pFileName) {
  if (!name || !pFileName) {
    return false;
  }
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  const char* dot = std::strrchr(base, '.');
  if (!dot || dot == base) {
    return false;
  }
  const char* ext = dot + 1;
  // Example: img/Knob.PNG gives Knob.png, while .png, Knob.pngx and Knob are refused.
  if (std::strlen(ext) != 3 || std::tolower(static_cast<unsigned char>(ext[0])) != 'p' ||
      std::tolower(static_cast<unsigned char>(ext[1])) != 'n' ||
      std::tolower(static_cast<unsigned char>(ext[2])) != 'g') {
    return false;
  }
  pFileName->Set(base, static_cast<int>(dot - base));
  pFileName->Append(".png");
  return true;
}
