/*
 * Draws the editor of a standalone Corvel off screen and writes it as a PNG that replaces the
 * destination only once complete. RunSnapshot draws first, refuses to write when any image failed
 * to load, then calls Create, WritePicture and Commit in that order. The || chain skips the later
 * steps after a failure, and the SafeOutputFile destructor then removes the temporary.
 */
#include "Snapshot.h"

#include "Commands.h"
#include "CorvelEditor.h"
#include "EffectFactory.h"
#include "IGraphicsHeadless.h"
#include "IoErrors.h"
#include "Raster_Blit.h"
#include "Raster_PNG.h"
#include "SafeOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

const char* DefaultEditorImageDir() {
  return CORVEL_DEFAULT_IMAGE_DIR;
}

EditorPicture DrawEditorPicture(const std::vector<ParamAssignment>& sets, double sampleRate,
                                const std::string& imageDir) {
  EditorPicture picture;
  std::unique_ptr<IPluginBinding> plug(MakeEffect(IPluginInstanceInfo{}));
  if (!plug) {
    // If the effect could not be made, pixels stays null, and RunSnapshot reports that.
    return picture;
  }
  plug->SetSampleRate(sampleRate);
  auto* pGraphics = new IGraphicsHeadless(plug.get(), CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                          CORVEL_EDITOR_FPS, imageDir);
  CreateCorvelEditor(plug.get(), pGraphics); // the plug-in owns it from here
  picture.missingImages = pGraphics->FailedImageLoads();
  // As a host restores a session: the editor is open and follows.
  for (const ParamAssignment& a : sets) {
    plug->SetParameterFromHost(a.index, a.value);
  }
  IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  pGraphics->Draw(&whole);
  picture.pixels = std::make_unique<Raster_MemBitmap>(CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  // The pixels are copied into a bitmap the picture owns, because the screen bitmap belongs to the
  // graphics, which go away with plug when this function returns.
  Raster_Copy(picture.pixels.get(), pGraphics->GetScreenBitmap());
  return picture;
}

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the picture into the safe file's temporary, as an opaque RGB image.
bool WritePicture(SafeOutputFile& file, Raster_IBitmap* pixels, std::string& error) {
  // The stream wraps a duplicate descriptor, so fclose leaves the SafeOutputFile's own descriptor
  // open for Commit to sync, close and rename.
  const int fd = dup(file.Fd());
  std::FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!stream) {
    error = file.Destination() + ": write error: " + DescribeIoError(errno);
    if (fd >= 0) {
      close(fd);
    }
    return false;
  }
  // errno is cleared so a stale value is not blamed. The write's errno is saved before fclose can
  // change it, and the cause prefers the write's errno, then fclose's, then EIO.
  errno = 0;
  bool ok = Raster_WritePNG(stream, pixels, false) && std::fflush(stream) == 0;
  const int writeErrno = errno;
  // fclose runs even after a failed write, so the stream is always released.
  ok = std::fclose(stream) == 0 && ok;
  if (!ok) {
    const int cause = writeErrno ? writeErrno : (errno ? errno : EIO);
    error = file.Destination() + ": write error: " + DescribeIoError(cause);
  }
  return ok;
}

} // namespace

int RunSnapshot(const SnapshotOptions& options) {
  const std::string imageDir =
      options.imageDir.empty() ? std::string(DefaultEditorImageDir()) : options.imageDir;
  EditorPicture picture = DrawEditorPicture(options.sets, options.sampleRate, imageDir);
  if (!picture.pixels) {
    PrintError("snapshot: the effect could not be made");
    return EXIT_RUNTIME_FAILURE;
  }
  if (!picture.missingImages.empty()) {
    std::string names;
    for (const std::string& name : picture.missingImages) {
      // Joins the base names with commas, for example "a.png, b.png".
      names += names.empty() ? "" : ", ";
      names += BaseName(name);
    }
    PrintError(imageDir + ": cannot load the editor's images " + names +
               " (--images names the folder that holds them)");
    return EXIT_RUNTIME_FAILURE;
  }
  std::string error;
  SafeOutputFile file;
  if (!file.Create(options.outPath, error) || !WritePicture(file, picture.pixels.get(), error) ||
      !file.Commit(error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  return EXIT_DONE;
}
