#include "CorvelAUEditor.h"

#include "AUUtilities.h"
#include "CorvelEditor.h"
#include "CorvelIdentity.h"
#include "IGraphicsHeadless.h"

#include <string>

namespace {

// The bundle's Resources folder, or "" when the bundle is not registered.
std::string BundleResourcesPath(const char* bundleID) {
  CFStringRef identifier = MakeCFString(bundleID);
  CFBundleRef bundle = identifier ? CFBundleGetBundleWithIdentifier(identifier) : nullptr;
  CFReleaseIfAny(identifier);
  CFURLRef url = bundle ? CFBundleCopyResourcesDirectoryURL(bundle) : nullptr;
  std::string path;
  UInt8 buffer[4096];
  if (url && CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) {
    path = reinterpret_cast<const char*>(buffer);
  }
  CFReleaseIfAny(url);
  return path;
}

} // namespace

IEditor* MakeCorvelAUEditor(IPluginBase* pPlug) {
  if (!pPlug) {
    return nullptr;
  }
  // Until the window-system editor arrives, the bundle's editor draws off
  // screen: hosts get no view from it.
  auto* pGraphics =
      new IGraphicsHeadless(pPlug, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT, CORVEL_EDITOR_FPS,
                            BundleResourcesPath(CORVEL_AU_BUNDLE_ID));
  return CreateCorvelEditor(pPlug, pGraphics);
}
