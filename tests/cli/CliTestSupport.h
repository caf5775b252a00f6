// Shared by the command-line tests: a temporary folder, running the built
// corvel binary, writing and reading audio files, and a reference render
// that drives a standalone Corvel directly, as a host would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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

// A named pipe holding the start of an audio file and kept open for
// writing: a program reading it waits for the rest for as long as the object
// lives, so a test can stop it in the middle of its work however fast the
// machine runs it.
class EndlessInput {
public:
  // The pipe at `path`, fed the first bytes of `audioFile` (what the pipe
  // holds without blocking).
  EndlessInput(const std::string& path, const std::string& audioFile);
  ~EndlessInput();
  EndlessInput(const EndlessInput&) = delete;
  EndlessInput& operator=(const EndlessInput&) = delete;
  bool Ready() const { return mFd >= 0; }

private:
  std::string mPath;
  int mFd = -1;
};

struct RunResult {
  int exitCode = -1; // -1 when ended by a signal
  int signal = 0;    // the signal that ended it, or 0
  std::string out, err;
};

// How a program is started besides its arguments. It never leaves a core
// file, whatever signal ends it.
struct RunOptions {
  std::string cwd;              // empty: the test's own
  std::string stdoutPath;       // empty: captured into RunResult::out
  long long fileSizeLimit = -1; // bytes (as `ulimit -f` sets), -1: none
  std::vector<int> ignoredSignals;

  RunOptions& InFolder(std::string path) {
    cwd = std::move(path);
    return *this;
  }
  RunOptions& StdoutTo(std::string path) {
    stdoutPath = std::move(path);
    return *this;
  }
  RunOptions& LimitFileSize(long long bytes) {
    fileSizeLimit = bytes;
    return *this;
  }
  RunOptions& Ignore(int signal) {
    ignoredSignals.push_back(signal);
    return *this;
  }
};

// Runs a program with args, stdout and stderr captured.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});
// Starts a program without waiting; returns the process id. Output is discarded.
int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const RunOptions& options = {});
// Waits for a started process; fills exitCode or signal.
RunResult WaitProgram(int pid);

// The same for the corvel binary.
RunResult RunCorvel(const std::vector<std::string>& args, const RunOptions& options = {});
int StartCorvel(const std::vector<std::string>& args);
inline RunResult WaitCorvel(int pid) {
  return WaitProgram(pid);
}

// Waits (up to ten seconds) until `ready` holds, checking every millisecond.
bool WaitUntil(const std::function<bool()>& ready);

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

// How a reference render starts: cold, as a host's first render, or after
// as much silence as the slowest glide of the controls needs to come to rest.
enum class Start { Cold, Settled };

// A standalone Corvel in "1-1" or "2-2", the settings applied before
// initialisation, run through the double buffer road in blocks of
// blockSize; each change is applied before its frame (counted from the
// input's start) by ending the block there.
Planar ReferenceRender(const Planar& in, double sampleRate, int blockSize,
                       const std::vector<RefChange>& settings,
                       const std::vector<RefChange>& changes = {}, Start start = Start::Settled);

// The same through the float road (float buffers in and out, as a host with
// 32-bit buffers drives it), blocks of blockSize.
std::vector<std::vector<float>> ReferenceRenderFloat(const std::vector<std::vector<float>>& in,
                                                     double sampleRate, int blockSize,
                                                     const std::vector<RefChange>& settings,
                                                     Start start = Start::Settled);
