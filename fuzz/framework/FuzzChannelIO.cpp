// Arbitrary text as a plug-in's channel configurations: the instance must
// come up with channel lists it can size, connect and process.
#include "IPluginStandalone.h"
#include "MakeFourCharCode.h"

#include <string>
#include <vector>

namespace {

class IOPlugin : public IPluginStandalone {
public:
  explicit IOPlugin(const char* channelIO)
      : IPluginStandalone(IPluginInstanceInfo{}, 1, channelIO, 1, "IO", "", "Maker", 0x10000,
                          MakeFourCharCode("Cio1"), MakeFourCharCode("Mkr1"), 0, false, false,
                          false, 0) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input has no terminator, so it is copied into a string to get one; a zero byte inside ends
  // the text that the plug-in sees.
  const std::string text(reinterpret_cast<const char*>(data), size);
  IOPlugin plug(text.c_str());
  // Each configuration the text produced is read back and tested for legality against its own
  // counts.
  for (int i = 0; i < plug.NChannelIO(); ++i) {
    int in = 0, out = 0;
    plug.GetChannelIO(i, &in, &out);
    plug.LegalIO(in, out);
  }
  // A negative input count reaches the legality check too.
  plug.LegalIO(-1, 2);
  constexpr int kFrames = 16;
  plug.SetBlockSize(kFrames);
  // Connections use the channel counts the text produced, which may be zero.
  plug.SetInputChannelConnections(0, plug.NInChannels(), true);
  plug.SetOutputChannelConnections(0, plug.NOutChannels(), true);
  // Inputs hold a non-zero value, so processing works on a signal rather than silence; with zero
  // channels the vectors and pointer arrays stay empty.
  std::vector<std::vector<double>> ins(static_cast<std::size_t>(plug.NInChannels()),
                                       std::vector<double>(kFrames, 0.25));
  std::vector<std::vector<double>> outs(static_cast<std::size_t>(plug.NOutChannels()),
                                        std::vector<double>(kFrames));
  std::vector<double*> inPtrs, outPtrs;
  for (auto& v : ins) {
    inPtrs.push_back(v.data());
  }
  for (auto& v : outs) {
    outPtrs.push_back(v.data());
  }
  plug.AttachInputBuffers(0, plug.NInChannels(), inPtrs.data(), kFrames);
  plug.AttachOutputBuffers(0, plug.NOutChannels(), outPtrs.data());
  plug.ProcessBuffers(0.0, kFrames);
  // Inputs from index 1 on are marked unconnected, so pass-through meets a mix of connected and
  // unconnected channels.
  plug.SetInputChannelConnections(1, plug.NInChannels(), false);
  plug.PassThroughBuffers(0.0, kFrames);
  return 0;
}
