// A first look at the plug-in core without any host: creates an instance on
// the standalone binding, lists its parameters and passes a block through.
#include "IPluginStandalone.h"

#include <cstdio>

namespace {

class Hello : public IPluginStandalone {
public:
  Hello()
      : IPluginStandalone(IPluginInstanceInfo{}, 2, "1-1 2-2", 1, "Hello", "", "Duskfield",
                          0x00030100, 0, 0, 0, false, false, false, 0) {
    // Gain is an integer from 0 to 20 with default 10 and label "%". Bypass is a switch that
    // starts off.
    GetParam(0)->InitInt("Gain", 10, 0, 20, "%");
    GetParam(1)->InitBool("Bypass", false);
    MakeDefaultPreset("-", 1);
  }
};

} // namespace

int main() {
  Hello plug;
  char version[MAX_VERSION_STR_LEN];
  plug.GetEffectVersionStr(version);
  std::printf("%s %s on the %s binding, host %d\n", plug.GetEffectName(), version,
              plug.GetAPIString(), plug.GetHost());
  // Each row shows the index, the host name, the display text of the current value and the label.
  for (int i = 0; i < plug.NParams(); ++i) {
    char display[MAX_PARAM_DISPLAY_LEN];
    plug.GetParam(i)->GetDisplayForHost(display);
    std::printf("  %d %-8s %s %s\n", i, plug.GetParam(i)->GetNameForHost(), display,
                plug.GetParam(i)->GetLabelForHost());
  }
  // The block size is set to the four frames the arrays below hold, before buffers are attached
  // and processed.
  constexpr int kFrames = 4;
  plug.SetBlockSize(kFrames);
  // Both input and output channels 0 and 1 are marked connected, so the two-channel buffers
  // attached below are used.
  plug.SetInputChannelConnections(0, 2, true);
  plug.SetOutputChannelConnections(0, 2, true);
  double l[kFrames] = {0.1, 0.2, 0.3, 0.4}, r[kFrames] = {-0.1, -0.2, -0.3, -0.4};
  double* ins[] = {l, r};
  double ol[kFrames], orr[kFrames];
  double* outs[] = {ol, orr};
  plug.AttachInputBuffers(0, 2, ins, kFrames);
  plug.AttachOutputBuffers(0, 2, outs);
  plug.ProcessBuffers(0.0, kFrames);
  // Only the left output is printed.
  std::printf("passed through: %.1f %.1f %.1f %.1f\n", ol[0], ol[1], ol[2], ol[3]);
  return 0;
}
