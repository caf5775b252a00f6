/*
 * Renders one input through a loaded unit into an output file. RenderFile checks the bundle,
 * source, channel count, sample rate, output format and writability before it creates the output.
 * It then sets up a fresh instance and installs a callback that copies the current block from a
 * shared planar buffer. After initialising the unit, it renders settling silence, then loops:
 * read, deinterleave, render, interleave and write each block. The file is committed only after
 * the writer closes.
 */
#include "RenderFile.h"

#include "AUHostBundle.h"
#include "AudioFile.h"
#include "HostUnit.h"
#include "OutputFormat.h"
#include "RenderDriver.h"
#include "SafeOutputFile.h"
#include "Settling.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The built-in input, as float values: what a host with float buffers has.
class SweepSignal : public AudioSource {
public:
  int Channels() const override { return 2; }
  int SampleRate() const override { return kSweepRate; }
  std::uint64_t Frames() const override { return kSweepFrames; }
  int Format() const override { return SF_FORMAT_WAV | SF_FORMAT_FLOAT; }
  bool Read(double* interleaved, std::uint64_t maxFrames, std::uint64_t& got,
            std::string&) override {
    // got becomes 0 once mPos reaches kSweepFrames, which ends the caller's read loop.
    got = std::min<std::uint64_t>(maxFrames, kSweepFrames - mPos);
    const double seconds = static_cast<double>(kSweepFrames) / kSweepRate;
    // k is the log of the frequency ratio 20000 / 20. With T the duration, the up sweep's rate is
    // 20·e^(k·t/T) Hz: 20 Hz at t = 0 and 20 kHz at t = T. The down sweep falls from 20 kHz to 20
    // Hz the same way.
    const double k = std::log(1000.0); // 20 Hz to 20 kHz
    for (std::uint64_t i = 0; i < got; ++i) {
      const double t = static_cast<double>(mPos + i) / kSweepRate;
      const double up =
          2.0 * std::numbers::pi * 20.0 * seconds / k * (std::exp(k * t / seconds) - 1.0);
      const double down =
          2.0 * std::numbers::pi * 20000.0 * seconds / k * (1.0 - std::exp(-k * t / seconds));
      // Each value is rounded to float before it is stored as double, so it matches what a float
      // buffer would hold.
      interleaved[2 * i] = static_cast<float>(0.25 * std::sin(up));
      interleaved[2 * i + 1] = static_cast<float>(0.25 * std::sin(down));
    }
    mPos += got;
    return true;
  }

private:
  std::uint64_t mPos = 0;
};

std::unique_ptr<AudioSource> OpenSource(const std::string& path, std::string& error) {
  if (path.empty()) {
    return std::make_unique<SweepSignal>();
  }
  auto reader = std::make_unique<AudioReader>();
  if (!reader->Open(path, error)) {
    return nullptr;
  }
  return reader;
}

// Whether a unit of the component runs at this rate: a host learns it by
// asking one, before any file is touched.
bool UnitRunsAt(AudioComponent component, double sampleRate) {
  // The probe is disposed of on return, so it never becomes the instance that renders.
  HostUnit probe;
  return HostUnit::New(component, probe) == noErr &&
         SetProp(probe.get(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0,
                 Float64{sampleRate}) == noErr;
}

// A new instance set up as a host sets one up before its first render.
OSStatus SetUpUnit(const AUHostBundle& bundle, const RenderOptions& options, UInt32 channels,
                   double sampleRate, HostUnit& unit) {
  OSStatus status = HostUnit::New(bundle.component, unit);
  if (status == noErr) {
    status = ConfigureUnit(unit.get(), sampleRate, channels, channels,
                           static_cast<UInt32>(options.blockSize));
  }
  // Each assignment runs only while every earlier step succeeded; the first failing status is
  // returned.
  for (const ParamAssignment& set : options.sets) {
    if (status == noErr) {
      status = AudioUnitSetParameter(unit.get(), static_cast<AudioUnitParameterID>(set.index),
                                     kAudioUnitScope_Global, 0, static_cast<float>(set.value), 0);
    }
  }
  return status;
}

} // namespace

bool RenderFile(const RenderOptions& options, RenderOutcome& outcome, std::string& error) {
  const std::string& out = options.output;
  AUHostBundle bundle;
  if (!LoadAUBundle(options.bundle, bundle, error)) {
    return false;
  }
  std::unique_ptr<AudioSource> source = OpenSource(options.input, error);
  if (!source) {
    return false;
  }
  const int channels = source->Channels();
  const int sampleRate = source->SampleRate();
  if (channels < 1 || channels > 2) {
    error = options.input + ": " + std::to_string(channels) +
            " channels; the unit takes mono or stereo";
    return false;
  }
  if (!UnitRunsAt(bundle.component, sampleRate)) {
    error = options.input + ": the unit does not run at its sample rate of " +
            std::to_string(sampleRate) + " Hz";
    return false;
  }
  OutputFormatChoice format;
  // A format failure lies in the command line, so usageError is set. The note about 32-bit float
  // is added only when ContainerForPath gives a non-zero value for the path.
  if (!ChooseOutputFormat(out, Encoding::F32, source->Format(), channels, sampleRate, format,
                          error)) {
    if (ContainerForPath(out) != 0) {
      error += " (corvel-auhost writes 32-bit float)";
    }
    outcome.usageError = true;
    return false;
  }
  if (!CheckOutputWritable(out, format.format, channels, sampleRate, error)) {
    return false;
  }

  SafeOutputFile file;
  AudioWriter writer;
  if (!file.Create(out, error) ||
      !writer.Open(file.Fd(), out, format.format, sampleRate, channels, error)) {
    return false;
  }

  const auto ch = static_cast<UInt32>(channels);
  const auto block = static_cast<UInt32>(options.blockSize);
  HostUnit unit;
  OSStatus status = SetUpUnit(bundle, options, ch, sampleRate, unit);
  // The block the callback hands over, planar.
  std::vector<float> planar(static_cast<size_t>(block) * ch);
  RenderDriver driver(unit.get(), ch, ch, block);
  if (status == noErr) {
    // Copies the requested frames for each channel the unit asks for, up to ch. It captures planar
    // and ch by reference.
    status = driver.UseCallback([&](std::uint64_t, UInt32 frames, float* const* planes, UInt32 n) {
      for (UInt32 c = 0; c < n && c < ch; ++c) {
        std::copy_n(planar.data() + static_cast<size_t>(c) * block, frames, planes[c]);
      }
    });
  }
  if (status == noErr) {
    status = AudioUnitInitialize(unit.get());
  }
  if (status != noErr) {
    error = "the unit refused its setup: status " + std::to_string(status);
    return false;
  }

  // Settling: silence in, output dropped.
  const auto settleFrames =
      options.settle ? static_cast<std::uint64_t>(std::ceil(SETTLE_SECONDS_LIMIT * sampleRate)) : 0;
  for (std::uint64_t done = 0; done < settleFrames;) {
    const auto n = static_cast<UInt32>(std::min<std::uint64_t>(block, settleFrames - done));
    status = driver.Render(n);
    if (status != noErr) {
      error = "render failed while settling: status " + std::to_string(status);
      return false;
    }
    done += n;
  }

  std::vector<double> in(static_cast<size_t>(block) * ch);
  std::vector<float> interleaved(static_cast<size_t>(block) * ch);
  std::uint64_t frames = 0;
  for (;;) {
    std::uint64_t got = 0;
    if (!source->Read(in.data(), block, got, error)) {
      return false;
    }
    if (got == 0) {
      break;
    }
    const auto n = static_cast<UInt32>(got);
    for (UInt32 c = 0; c < ch; ++c) {
      for (UInt32 i = 0; i < n; ++i) {
        // Only the first n frames of each plane are refreshed, which is all this render asks the
        // callback for.
        planar[static_cast<size_t>(c) * block + i] =
            static_cast<float>(in[static_cast<size_t>(i) * ch + c]);
      }
    }
    status = driver.Render(n);
    if (status != noErr) {
      error =
          "render failed at frame " + std::to_string(frames) + ": status " + std::to_string(status);
      return false;
    }
    for (UInt32 c = 0; c < ch; ++c) {
      for (UInt32 i = 0; i < n; ++i) {
        interleaved[static_cast<size_t>(i) * ch + c] = driver.Output(c)[i];
      }
    }
    if (!writer.WriteFloats(interleaved.data(), n, error)) {
      return false;
    }
    frames += n;
  }
  driver.UseCallback(nullptr);
  if (source->NonFiniteSamples() > 0) {
    outcome.warnings.push_back(options.input + ": " + std::to_string(source->NonFiniteSamples()) +
                               " non-finite input samples (NaN or infinite) were treated as "
                               "silence");
  }
  // Until Commit succeeds, OUT keeps its earlier contents.
  if (!writer.Close(error) || !file.Commit(error)) {
    return false;
  }
  outcome.summary = out + ": " + std::to_string(frames) + " frames, " + std::to_string(channels) +
                    " channel" + (channels == 1 ? "" : "s") + " at " + std::to_string(sampleRate) +
                    " Hz through " + bundle.name + ", block " + std::to_string(options.blockSize) +
                    (options.settle ? "" : ", cold start");
  return true;
}
