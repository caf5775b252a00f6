#include "CorvelAUEditor.h"

#include "AUUtilities.h"
#include "CorvelEditor.h"
#include "CorvelIdentity.h"
#include "IGraphicsX11.h"

#include <string>

namespace {

std::string PathOf(CFURLRef url) {
  std::string path;
  UInt8 buffer[4096];
  if (url && CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) {
    path = reinterpret_cast<const char*>(buffer);
  }
  CFReleaseIfAny(url);
  return path;
}

// The bundle registered under the identifier, or null.
CFBundleRef FindBundle(const char* bundleID) {
  CFStringRef identifier = MakeCFString(bundleID);
  CFBundleRef bundle = identifier ? CFBundleGetBundleWithIdentifier(identifier) : nullptr;
  CFReleaseIfAny(identifier);
  return bundle;
}

} // namespace

IEditor* MakeCorvelAUEditor(IPluginBase* pPlug) {
  if (!pPlug) {
    return nullptr;
  }
  // Images from the bundle's Resources folder; a bundle that is not
  // registered gives an editor without them.
  CFBundleRef bundle = FindBundle(CORVEL_AU_BUNDLE_ID);
  std::string resources = bundle ? PathOf(CFBundleCopyResourcesDirectoryURL(bundle)) : "";
  std::string bundlePath = bundle ? PathOf(CFBundleCopyBundleURL(bundle)) : "";
  auto* pGraphics =
      new IGraphicsX11(pPlug, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT, CORVEL_EDITOR_FPS,
                       std::move(resources), std::move(bundlePath));
  return CreateCorvelEditor(pPlug, pGraphics);
}
