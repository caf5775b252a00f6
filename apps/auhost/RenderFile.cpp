#include "RenderFile.h"

#include "AUHostBundle.h"
#include "HostUnit.h"
#include "RenderDriver.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace {

// Closes a libsndfile handle on scope exit.
class SoundFile {
public:
  SoundFile() = default;
  ~SoundFile() {
    if (mFile) {
      sf_close(mFile);
    }
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  bool Open(const std::string& path, int mode, SF_INFO& info) {
    mFile = sf_open(path.c_str(), mode, &info);
    return mFile != nullptr;
  }
  SNDFILE* get() const { return mFile; }
  int Close() {
    const int status = mFile ? sf_close(mFile) : 0;
    mFile = nullptr;
    return status;
  }

private:
  SNDFILE* mFile = nullptr;
};

// Removes a file this render made on scope exit unless it was kept: a failed
// render leaves no partial output behind.
class RemoveUnlessKept {
public:
  explicit RemoveUnlessKept(std::string path) : mPath(std::move(path)) {}
  ~RemoveUnlessKept() {
    if (mArmed) {
      std::remove(mPath.c_str());
    }
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void Arm() { mArmed = true; }
  void Keep() { mArmed = false; }

private:
  std::string mPath;
  bool mArmed = false;
};

int ContainerFor(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (ext == "wav")
    return SF_FORMAT_WAV;
  if (ext == "aif" || ext == "aiff")
    return SF_FORMAT_AIFF;
  if (ext == "caf")
    return SF_FORMAT_CAF;
  if (ext == "w64")
    return SF_FORMAT_W64;
  return 0;
}

// Whether a unit of the component runs at this rate: a host learns it by
// asking one, before any file is touched.
bool UnitRunsAt(AudioComponent component, double sampleRate) {
  HostUnit probe;
  return HostUnit::New(component, probe) == noErr &&
         SetProp(probe.get(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0,
                 Float64{sampleRate}) == noErr;
}

void SweepFrames(std::uint64_t start, UInt32 frames, float* interleaved) {
  const double seconds = static_cast<double>(kSweepFrames) / kSweepRate;
  const double k = std::log(1000.0); // 20 Hz to 20 kHz
  for (UInt32 i = 0; i < frames; ++i) {
    const double t = static_cast<double>(start + i) / kSweepRate;
    const double up =
        2.0 * std::numbers::pi * 20.0 * seconds / k * (std::exp(k * t / seconds) - 1.0);
    const double down =
        2.0 * std::numbers::pi * 20000.0 * seconds / k * (1.0 - std::exp(-k * t / seconds));
    interleaved[2 * i] = static_cast<float>(0.25 * std::sin(up));
    interleaved[2 * i + 1] = static_cast<float>(0.25 * std::sin(down));
  }
}

} // namespace

bool RenderFile(const RenderOptions& options, std::string& error) {
  AUHostBundle bundle;
  if (!LoadAUBundle(options.bundle, bundle, error)) {
    return false;
  }

  SoundFile input;
  SF_INFO inInfo{};
  int channels = 2;
  int sampleRate = kSweepRate;
  std::uint64_t totalFrames = kSweepFrames;
  if (!options.input.empty()) {
    if (!input.Open(options.input, SFM_READ, inInfo)) {
      error = options.input + ": cannot read: " + sf_strerror(nullptr);
      return false;
    }
    channels = inInfo.channels;
    sampleRate = inInfo.samplerate;
    totalFrames = static_cast<std::uint64_t>(std::max<sf_count_t>(inInfo.frames, 0));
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
  }

  const int container = ContainerFor(options.output);
  if (container == 0) {
    error = options.output + ": unknown extension (wav, aif, aiff, caf or w64)";
    return false;
  }
  SF_INFO outInfo{};
  outInfo.samplerate = sampleRate;
  outInfo.channels = channels;
  outInfo.format = container | SF_FORMAT_FLOAT;
  if (!sf_format_check(&outInfo)) {
    error = options.output + ": this container cannot hold the audio";
    return false;
  }
  // Declared before the file, so the file is closed before it is removed.
  RemoveUnlessKept partialOutput(options.output);
  SoundFile output;
  if (!output.Open(options.output, SFM_WRITE, outInfo)) {
    error = options.output + ": cannot write: " + sf_strerror(nullptr);
    return false;
  }
  partialOutput.Arm();

  HostUnit unit;
  OSStatus status = HostUnit::New(bundle.component, unit);
  const auto ch = static_cast<UInt32>(channels);
  const auto block = static_cast<UInt32>(options.blockSize);
  if (status == noErr) {
    status = ConfigureUnit(unit.get(), sampleRate, ch, ch, block);
  }
  for (const ParamSet& set : options.sets) {
    if (status == noErr) {
      status = AudioUnitSetParameter(unit.get(), static_cast<AudioUnitParameterID>(set.index),
                                     kAudioUnitScope_Global, 0, static_cast<float>(set.value), 0);
    }
  }
  // The block of input the callback hands over, planar.
  std::vector<float> interleaved(static_cast<size_t>(block) * ch);
  std::vector<float> planar(static_cast<size_t>(block) * ch);
  RenderDriver driver(unit.get(), ch, ch, block);
  if (status == noErr) {
    status = driver.UseCallback([&](std::uint64_t, UInt32 frames, float* const* planes, UInt32 n) {
      for (UInt32 c = 0; c < n; ++c) {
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

  for (std::uint64_t done = 0; done < totalFrames;) {
    const auto n = static_cast<UInt32>(std::min<std::uint64_t>(block, totalFrames - done));
    if (input.get()) {
      if (sf_readf_float(input.get(), interleaved.data(), n) != static_cast<sf_count_t>(n)) {
        error = options.input + ": read error: " + sf_strerror(input.get());
        return false;
      }
    } else {
      SweepFrames(done, n, interleaved.data());
    }
    for (UInt32 c = 0; c < ch; ++c) {
      for (UInt32 i = 0; i < n; ++i) {
        planar[static_cast<size_t>(c) * block + i] = interleaved[static_cast<size_t>(i) * ch + c];
      }
    }
    status = driver.Render(n);
    if (status != noErr) {
      error =
          "render failed at frame " + std::to_string(done) + ": status " + std::to_string(status);
      return false;
    }
    for (UInt32 c = 0; c < ch; ++c) {
      for (UInt32 i = 0; i < n; ++i) {
        interleaved[static_cast<size_t>(i) * ch + c] = driver.Output(c)[i];
      }
    }
    if (sf_writef_float(output.get(), interleaved.data(), n) != static_cast<sf_count_t>(n)) {
      error = options.output + ": write error: " + sf_strerror(output.get());
      return false;
    }
    done += n;
  }
  driver.UseCallback(nullptr);
  if (output.Close() != 0) {
    error = options.output + ": cannot finish the file";
    return false;
  }
  partialOutput.Keep();
  std::printf("%s: %llu frames, %d channel%s at %d Hz through %s, block %d\n",
              options.output.c_str(), static_cast<unsigned long long>(totalFrames), channels,
              channels == 1 ? "" : "s", sampleRate, bundle.name.c_str(), options.blockSize);
  return true;
}
