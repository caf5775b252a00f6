/*
 * Runs programs in child processes with stdin from /dev/null and stdout and stderr sent to files,
 * then reaps them and decodes how they ended; it also manages throwaway folders, a FIFO input that
 * never reaches its end, libsndfile audio reads and writes, and in-process reference renders.
 * RunProgram makes a TempDir for the captured streams, Spawn forks and execs, WaitProgram reaps,
 * and the captured files are read back before the TempDir is removed. ReferenceRender and
 * ReferenceRenderFloat share MakeReferencePlug and an optional Settle pass, then feed a Corvel
 * block by block while holding its mutex, as a host would.
 */
#include "CliTestSupport.h"

#include "Corvel.h"
#include "Settling.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to execve so the child gets the test process's environment.
extern char** environ;

namespace {

// Everything the child needs is made before fork: after it, only calls that
// are safe in a child of a threaded process.
int Spawn(const std::string& program, const std::vector<std::string>& args,
          const RunOptions& options, const std::string& outPath, const std::string& errPath) {
  // argv[0] is the program path itself, and the list ends with nullptr as execve requires; the
  // pointers refer to the caller's strings, which outlive the exec.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  // The parent returns the child's pid, or -1 when fork failed; WaitProgram treats any negative
  // pid as a failed run.
  if (pid != 0) {
    return pid;
  }
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Any failure to redirect or to enter the folder ends the child with 127, the same code as a
  // failed execve, so the test sees an exit code rather than a hang.
  if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
      dup2(err, STDERR_FILENO) < 0 || (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)) {
    _exit(127);
  }
  // A core limit of zero keeps crash tests from leaving core files.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Soft and hard limits are set alike, so the child cannot raise the limit. A write past it
  // raises SIGXFSZ, or fails with EFBIG when that signal is ignored.
  if (options.fileSizeLimit >= 0) {
    const auto limit = static_cast<rlim_t>(options.fileSizeLimit);
    const rlimit fileSize{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
  }
  // Ignored dispositions survive execve, so the program starts with these signals ignored.
  for (int sig : options.ignoredSignals) {
    signal(sig, SIG_IGN);
  }
  // The signal mask is inherited across fork and exec; clearing it lets the program receive
  // signals that a test thread may have blocked.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // execve returns only on failure.
  execve(argv[0], argv.data(), environ);
  _exit(127);
}

// Errors are swallowed so the destructor never throws, including when the folder was never
// created.
void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

} // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when set and non-empty; mkdtemp fills in the XXXXXX in place.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/corvel-cli-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    // The test is marked failed but construction goes on, and later paths then point under a
    // folder that does not exist.
    ADD_FAILURE() << "mkdtemp failed";
  }
  mPath = tmpl;
}

TempDir::~TempDir() {
  RemoveTree(mPath);
}

EndlessInput::EndlessInput(const std::string& path, const std::string& audioFile) : mPath(path) {
  // A pipe holds 64 KiB by default: less than that never blocks the write.
  const std::string start = ReadBytes(audioFile).substr(0, 60000);
  // Removes anything left at the path by an earlier run, so mkfifo does not fail because the name
  // exists.
  unlink(path.c_str());
  if (mkfifo(path.c_str(), 0600) != 0) {
    // mFd stays -1, so Ready() reports false.
    return;
  }
  // Read and write: opening does not wait for a reader, and the pipe always
  // has a writer, so its reader never sees the end.
  mFd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  // A short write counts as failure: the descriptor is closed and Ready() is false, while the FIFO
  // stays until the destructor unlinks it.
  if (mFd >= 0 && write(mFd, start.data(), start.size()) != static_cast<ssize_t>(start.size())) {
    close(mFd);
    mFd = -1;
  }
}

EndlessInput::~EndlessInput() {
  if (mFd >= 0) {
    close(mFd);
  }
  // Unlinks even when opening failed, since the FIFO may still exist.
  unlink(mPath.c_str());
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  // readdir gives no order, hence the sort; a folder that cannot be opened yields an empty list.
  if (DIR* d = opendir(mPath.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  // io is removed on return, after the captured files have been read.
  TempDir io;
  // With a caller-given stdoutPath the output stays in that file and r.out is left empty.
  const std::string outPath = options.stdoutPath.empty() ? io.Path("stdout") : options.stdoutPath;
  const std::string errPath = io.Path("stderr");
  const int pid = Spawn(program, args, options, outPath, errPath);
  RunResult r = WaitProgram(pid);
  if (options.stdoutPath.empty()) {
    r.out = ReadBytes(outPath);
  }
  r.err = ReadBytes(errPath);
  return r;
}

int StartProgram(const std::string& program, const std::vector<std::string>& args,
                 const RunOptions& options) {
  // Both streams go to /dev/null, so nothing needs to be read back.
  return Spawn(program, args, options, "/dev/null", "/dev/null");
}

RunResult WaitProgram(int pid) {
  RunResult r;
  int status = 0;
  // Blocks until the child ends; without WUNTRACED a stopped child is not reported.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run the program";
    return r;
  }
  // If neither macro matches, the defaults stay: exitCode -1 and signal 0.
  if (WIFEXITED(status)) {
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

RunResult RunCorvel(const std::vector<std::string>& args, const RunOptions& options) {
  return RunProgram(CORVEL_BINARY, args, options);
}

int StartCorvel(const std::vector<std::string>& args) {
  return StartProgram(CORVEL_BINARY, args);
}

bool WaitUntil(const std::function<bool()>& ready) {
  // 10000 checks with 1 ms sleeps make at least ten seconds; one last check follows the loop.
  for (int i = 0; i < 10000; ++i) {
    if (ready()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ready();
}

void WriteAudio(const std::string& path, int format, int sampleRate, const Planar& audio) {
  SF_INFO info{};
  info.format = format;
  info.samplerate = sampleRate;
  // The channel count is the number of vectors and the frame count is taken from channel 0, so
  // every channel must be as long as the first.
  info.channels = static_cast<int>(audio.size());
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT_NE returns from this void function, so nothing is written after a failed open.
  ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
  // With clipping on, values beyond full scale saturate when libsndfile converts to integer
  // encodings, instead of wrapping.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const size_t frames = audio[0].size();
  // Frame i, channel c lands at i*channels+c: in stereo, frame 3's second channel is element 7.
  std::vector<double> interleaved(frames * audio.size());
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < audio.size(); ++c) {
      interleaved[i * audio.size() + c] = audio[c][i];
    }
  }
  EXPECT_EQ(sf_writef_double(f, interleaved.data(), static_cast<sf_count_t>(frames)),
            static_cast<sf_count_t>(frames));
  sf_close(f);
}

Planar ReadAudioDouble(const std::string& path, int* sampleRate, int* format) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  // Sized for every frame of every channel, read in one call.
  std::vector<double> interleaved(static_cast<size_t>(info.frames * info.channels));
  sf_readf_double(f, interleaved.data(), info.frames);
  sf_close(f);
  // Either out-parameter may be nullptr and is then skipped.
  if (sampleRate) {
    *sampleRate = info.samplerate;
  }
  if (format) {
    *format = info.format;
  }
  Planar out(static_cast<size_t>(info.channels),
             std::vector<double>(static_cast<size_t>(info.frames)));
  // Undoes the interleaving: element i*channels+c becomes out[c][i].
  for (size_t i = 0; i < out[0].size(); ++i) {
    for (size_t c = 0; c < out.size(); ++c) {
      out[c][i] = interleaved[i * out.size() + c];
    }
  }
  return out;
}

std::vector<std::vector<float>> ReadAudioFloat(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  // The same read as ReadAudioDouble, converted by libsndfile to float, without the rate or
  // format.
  std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, interleaved.data(), info.frames);
  sf_close(f);
  std::vector<std::vector<float>> out(static_cast<size_t>(info.channels),
                                      std::vector<float>(static_cast<size_t>(info.frames)));
  for (size_t i = 0; i < out[0].size(); ++i) {
    for (size_t c = 0; c < out.size(); ++c) {
      out[c][i] = interleaved[i * out.size() + c];
    }
  }
  return out;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // Streams the whole file; a missing file yields an empty string.
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

Planar TestNoise(int channels, size_t frames, double amplitude, unsigned seed) {
  Planar out(static_cast<size_t>(channels), std::vector<double>(frames));
  unsigned x = seed;
  for (size_t i = 0; i < frames; ++i) {
    for (auto& channel : out) {
      // A linear congruential step modulo 2^32 through unsigned wraparound. One step per channel
      // per frame, so the channels draw different values.
      x = x * 1664525u + 1013904223u;
      // x>>8 is 0 to 16777215; dividing by 2^23 and subtracting 1 maps it into [-1, 1). For
      // example, 8388608 gives 0 and 0 gives -amplitude.
      channel[i] = amplitude * (static_cast<double>(x >> 8) / 8388608.0 - 1.0);
    }
  }
  return out;
}

namespace {

std::unique_ptr<Corvel> MakeReferencePlug(int channels, double sampleRate, int blockSize,
                                          const std::vector<RefChange>& settings) {
  auto plug = std::make_unique<Corvel>(IPluginInstanceInfo{});
  plug->SetSampleRate(sampleRate);
  plug->SetBlockSize(blockSize);
  // Two-channel connections are made first; for mono the second input and output are disconnected,
  // leaving a 1-1 layout.
  plug->SetInputChannelConnections(0, 2, true);
  plug->SetOutputChannelConnections(0, 2, true);
  if (channels == 1) {
    plug->SetInputChannelConnections(1, 1, false);
    plug->SetOutputChannelConnections(1, 1, false);
  }
  // Settings go in before OnParamReset so the reset starts from them rather than from defaults.
  for (const RefChange& s : settings) {
    plug->SetParameterFromHost(s.param, s.value);
  }
  plug->OnParamReset();
  return plug;
}

// The silence the slowest glide needs, in blocks of blockSize.
template <typename Sample>
void Settle(Corvel& plug, int channels, double sampleRate, int blockSize) {
  // If SETTLE_SECONDS_LIMIT were 0.5 at 44100 Hz, this would be 22050 frames: 43 blocks of 512 and
  // a last block of 34.
  const auto frames = static_cast<size_t>(std::ceil(SETTLE_SECONDS_LIMIT * sampleRate));
  std::vector<Sample> silence(static_cast<size_t>(blockSize)), out(static_cast<size_t>(blockSize));
  for (size_t pos = 0; pos < frames; pos += static_cast<size_t>(blockSize)) {
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blockSize), frames - pos));
    // Both channel slots share one silent input and one scratch output whose contents are thrown
    // away; mono uses only the first.
    Sample* ins[2] = {silence.data(), silence.data()};
    Sample* outs[2] = {out.data(), out.data()};
    // The lock is taken per block, as a host's render call would take it.
    Core_MutexLock lock(plug.GetMutex());
    plug.AttachInputBuffers(0, channels, ins, n);
    plug.AttachOutputBuffers(0, channels, outs);
    EXPECT_TRUE(plug.ProcessBuffers(Sample(0), n));
  }
}

} // namespace

Planar ReferenceRender(const Planar& in, double sampleRate, int blockSize,
                       const std::vector<RefChange>& settings,
                       const std::vector<RefChange>& changes, Start start) {
  const int channels = static_cast<int>(in.size());
  auto plug = MakeReferencePlug(channels, sampleRate, blockSize, settings);
  if (start == Start::Settled) {
    Settle<double>(*plug, channels, sampleRate, blockSize);
  }
  Planar out(in.size(), std::vector<double>(in[0].size()));
  const size_t frames = in[0].size();
  size_t nextChange = 0;
  for (size_t pos = 0; pos < frames;) {
    // changes must be sorted by frame. Every change at or before pos applies before the block;
    // several at one frame apply in order, so the last one for a parameter wins.
    while (nextChange < changes.size() && changes[nextChange].frame <= pos) {
      plug->SetParameterFromHost(changes[nextChange].param, changes[nextChange].value);
      ++nextChange;
    }
    // Blocks end at the next multiple of blockSize, so a change splits a block without moving
    // later boundaries. With blockSize 512 and a change at 700, the blocks are 0–512, 512–700 and
    // 700–1024.
    size_t end = std::min(frames, (pos / blockSize + 1) * blockSize);
    if (nextChange < changes.size()) {
      end = std::min<size_t>(end, changes[nextChange].frame);
    }
    // The loop above leaves the next change after pos, so n is at least 1.
    const int n = static_cast<int>(end - pos);
    // The const_cast is needed because AttachInputBuffers takes mutable pointers; a mono input
    // leaves the second slot null.
    double* ins[2] = {const_cast<double*>(in[0].data() + pos),
                      channels == 2 ? const_cast<double*>(in[1].data() + pos) : nullptr};
    double* outs[2] = {out[0].data() + pos, channels == 2 ? out[1].data() + pos : nullptr};
    Core_MutexLock lock(plug->GetMutex());
    plug->AttachInputBuffers(0, channels, ins, n);
    plug->AttachOutputBuffers(0, channels, outs);
    EXPECT_TRUE(plug->ProcessBuffers(0.0, n));
    pos = end;
  }
  return out;
}

std::vector<std::vector<float>> ReferenceRenderFloat(const std::vector<std::vector<float>>& in,
                                                     double sampleRate, int blockSize,
                                                     const std::vector<RefChange>& settings,
                                                     Start start) {
  const int channels = static_cast<int>(in.size());
  auto plug = MakeReferencePlug(channels, sampleRate, blockSize, settings);
  if (start == Start::Settled) {
    Settle<float>(*plug, channels, sampleRate, blockSize);
  }
  std::vector<std::vector<float>> out(in.size(), std::vector<float>(in[0].size()));
  const size_t frames = in[0].size();
  // Without changes, blocks are fixed at blockSize and only the last one may be shorter.
  for (size_t pos = 0; pos < frames; pos += static_cast<size_t>(blockSize)) {
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blockSize), frames - pos));
    float* ins[2] = {const_cast<float*>(in[0].data() + pos),
                     channels == 2 ? const_cast<float*>(in[1].data() + pos) : nullptr};
    float* outs[2] = {out[0].data() + pos, channels == 2 ? out[1].data() + pos : nullptr};
    Core_MutexLock lock(plug->GetMutex());
    plug->AttachInputBuffers(0, channels, ins, n);
    plug->AttachOutputBuffers(0, channels, outs);
    EXPECT_TRUE(plug->ProcessBuffers(0.0f, n));
  }
  return out;
}
