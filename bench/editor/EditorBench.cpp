// The editor's repaints: the whole editor drawn, as when its window opens or
// is uncovered, and the repaint a timer tick makes after one knob moved (the
// dirty test and the drawing of that knob's rectangle). The editor has 40 ms
// per frame at 25 frames per second and shares the host's user-interface
// thread: the whole editor should take well under 1 ms, one knob under 0.1 ms.
//
// The images are the build's own art when it is there, else stand-ins of the
// same sizes the tests use (reported as "images").
#include "CorvelEditor.h"
#include "CorvelParams.h"
#include "EffectFactory.h"
#include "IGraphicsHeadless.h"
#include "PlaceholderArt.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The folder of images the benchmarks draw, chosen once.
const std::string& ImageDir() {
  static const std::string dir = [] {
    if (std::filesystem::exists(std::string(CORVEL_BENCH_IMAGE_DIR) + "/BG.png")) {
      benchmark::AddCustomContext("images", CORVEL_BENCH_IMAGE_DIR);
      return std::string(CORVEL_BENCH_IMAGE_DIR);
    }
    char pattern[] = "/tmp/corvel-editor-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made || !WritePlaceholderArt(made)) {
      std::fprintf(stderr, "editor_bench: cannot write stand-in images\n");
      std::exit(1);
    }
    static const std::string madeDir = made;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(madeDir, ignored);
    });
    benchmark::AddCustomContext("images", "stand-ins (the build's art is not there)");
    return madeDir;
  }();
  return dir;
}

struct OpenEditor {
  std::unique_ptr<IPluginBinding> plug{MakeEffect(IPluginInstanceInfo{})};
  IGraphicsHeadless* gui = nullptr; // owned by the plug-in

  OpenEditor() {
    gui = new IGraphicsHeadless(plug.get(), CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                                CORVEL_EDITOR_FPS, ImageDir());
    CreateCorvelEditor(plug.get(), gui);
    IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
    gui->Draw(&whole);
  }
};

void BM_EditorFullRedraw(benchmark::State& state) {
  OpenEditor editor;
  for (auto _ : state) {
    IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
    editor.gui->Draw(&whole);
    benchmark::DoNotOptimize(editor.gui->GetBits());
  }
}
BENCHMARK(BM_EditorFullRedraw)->Unit(benchmark::kMicrosecond);

// The host moves the low-left gain knob a step; the next timer tick finds it
// dirty and repaints its rectangle.
void BM_EditorOneKnobRedraw(benchmark::State& state) {
  OpenEditor editor;
  double value = 10.0;
  for (auto _ : state) {
    value = value == 10.0 ? 11.0 : 10.0;
    editor.plug->SetParameterFromHost(kLowGainL, value);
    IRECT dirty;
    editor.gui->IsDirty(&dirty);
    editor.gui->Draw(&dirty);
    benchmark::DoNotOptimize(editor.gui->GetBits());
  }
}
BENCHMARK(BM_EditorOneKnobRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // The caption measures and draws the same wherever this runs.
  setenv("FONTCONFIG_FILE", CORVEL_BENCH_FONTCONFIG_FILE, 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  ImageDir();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
