// Shared by the command-line tests: a temporary folder, running the built
// corvel binary, writing and reading audio files, and a reference render
// that drives a standalone Corvel directly, as a host would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path(const std::string& name) const { return mPath + "/" + name; }
  const std::string& Root() const { return mPath; }
  // Names in the folder, sorted.
  std::vector<std::string> List() const;

private:
  std::string mPath;
};

struct RunResult {
  int exitCode = -1; // -1 when ended by a signal
  int signal = 0;    // the signal that ended it, or 0
  std::string out, err;
};

// Runs the corvel binary with args, stdout and stderr captured.
RunResult RunCorvel(const std::vector<std::string>& args);

// Starts corvel without waiting; returns the process id. Output is discarded.
int StartCorvel(const std::vector<std::string>& args);
// Waits for a started process; fills exitCode or signal.
RunResult WaitCorvel(int pid);

// Planar audio: one vector per channel.
using Planar = std::vector<std::vector<double>>;

// Writes planar doubles with the given libsndfile format (SF_FORMAT_WAV | ...).
void WriteAudio(const std::string& path, int format, int sampleRate, const Planar& audio);
Planar ReadAudioDouble(const std::string& path, int* sampleRate = nullptr, int* format = nullptr);
std::vector<std::vector<float>> ReadAudioFloat(const std::string& path);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Deterministic noise, peak `amplitude`, different per channel.
Planar TestNoise(int channels, size_t frames, double amplitude, unsigned seed = 1);

struct RefChange {
  std::uint64_t frame;
  int param;
  double value;
};

// A standalone Corvel in "1-1" or "2-2", the settings applied before
// initialisation, run through the double buffer road in blocks of
// blockSize; each change is applied before its frame by ending the block
// there.
Planar ReferenceRender(const Planar& in, double sampleRate, int blockSize,
                       const std::vector<RefChange>& settings,
                       const std::vector<RefChange>& changes = {});

// The same through the float road (float buffers in and out, as a host with
// 32-bit buffers drives it), blocks of blockSize.
std::vector<std::vector<float>> ReferenceRenderFloat(const std::vector<std::vector<float>>& in,
                                                     double sampleRate, int blockSize,
                                                     const std::vector<RefChange>& settings);
