// Corvel set up through one of its bindings the way a host sets it up, then
// driven by the host's two calls while it renders: a parameter change and a
// render call. Set-up may allocate; the two calls must not.
#pragma once

#include "AllocationCounter.h"

#include <memory>
#include <string>

// How the host hands audio and parameters to the plug-in.
enum class Road {
  kDoubleBuffers,  // standalone: the base's double buffer road, parameters by the base's
                   // host road
  kFloatBuffers,   // standalone: the same with float buffers
  kControlPorts,   // LV2: the descriptor's run(), parameters as control input ports
  kRenderCallback, // AudioUnit: AudioUnitRender pulling its input from a render callback
  kUnitConnection, // AudioUnit: AudioUnitRender pulling its input from another unit
};

struct RenderCase {
  const char* name;
  Road road;
  int channels;    // 1 or 2
  int frames;      // frames per render call
  int maxBlock;    // the largest call the host announces; 0: none announced (LV2)
  bool hostBypass; // AudioUnit: the host's bypass property set

  // The longest call the host makes: its announced block, or longer.
  int LongestCall() const { return frames > maxBlock ? frames : maxBlock; }
};

class HostDriver {
public:
  virtual ~HostDriver() = default;

  // Empty when set-up succeeded.
  const std::string& SetupError() const { return mSetupError; }
  // What the binding allocated while it created the instance: proof that
  // the counter sees this binding's allocations.
  const AllocationCounts& CreationCounts() const { return mCreationCounts; }

  // The host's calls; false when the plug-in refused one.
  virtual bool SetParam(int idx, double value) = 0;
  virtual bool Render(int frames) = 0;
  // The largest magnitude in the last call's output, all channels.
  virtual double OutputPeak() const = 0;

protected:
  std::string mSetupError;
  AllocationCounts mCreationCounts;
};

// Sets up the case's binding (one helper per binding behind it).
std::unique_ptr<HostDriver> MakeHostDriver(const RenderCase& c, double sampleRate);
