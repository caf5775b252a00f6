#include "CliTestSupport.h"

#include "Corvel.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<char*> Argv(const std::vector<std::string>& args) {
  static std::string binary = CORVEL_BINARY;
  std::vector<char*> argv{binary.data()};
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

int Spawn(const std::vector<std::string>& args, const std::string& outPath,
          const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv = Argv(args);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void RemoveTree(const std::string& path) {
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") {
        unlink((path + "/" + name).c_str());
      }
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

} // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/corvel-cli-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  mPath = tmpl;
}

TempDir::~TempDir() {
  RemoveTree(mPath);
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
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

RunResult RunCorvel(const std::vector<std::string>& args) {
  TempDir io;
  const std::string outPath = io.Path("stdout"), errPath = io.Path("stderr");
  const int pid = Spawn(args, outPath, errPath);
  RunResult r = WaitCorvel(pid);
  r.out = ReadBytes(outPath);
  r.err = ReadBytes(errPath);
  return r;
}

int StartCorvel(const std::vector<std::string>& args) {
  return Spawn(args, "/dev/null", "/dev/null");
}

RunResult WaitCorvel(int pid) {
  RunResult r;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "could not run " << CORVEL_BINARY;
    return r;
  }
  if (WIFEXITED(status)) {
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

void WriteAudio(const std::string& path, int format, int sampleRate, const Planar& audio) {
  SF_INFO info{};
  info.format = format;
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(audio.size());
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const size_t frames = audio[0].size();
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
  std::vector<double> interleaved(static_cast<size_t>(info.frames * info.channels));
  sf_readf_double(f, interleaved.data(), info.frames);
  sf_close(f);
  if (sampleRate) {
    *sampleRate = info.samplerate;
  }
  if (format) {
    *format = info.format;
  }
  Planar out(static_cast<size_t>(info.channels),
             std::vector<double>(static_cast<size_t>(info.frames)));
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
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Planar TestNoise(int channels, size_t frames, double amplitude, unsigned seed) {
  Planar out(static_cast<size_t>(channels), std::vector<double>(frames));
  unsigned x = seed;
  for (size_t i = 0; i < frames; ++i) {
    for (auto& channel : out) {
      x = x * 1664525u + 1013904223u;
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
  plug->SetInputChannelConnections(0, 2, true);
  plug->SetOutputChannelConnections(0, 2, true);
  if (channels == 1) {
    plug->SetInputChannelConnections(1, 1, false);
    plug->SetOutputChannelConnections(1, 1, false);
  }
  for (const RefChange& s : settings) {
    plug->SetParameterFromHost(s.param, s.value);
  }
  plug->OnParamReset();
  return plug;
}

} // namespace

Planar ReferenceRender(const Planar& in, double sampleRate, int blockSize,
                       const std::vector<RefChange>& settings,
                       const std::vector<RefChange>& changes) {
  const int channels = static_cast<int>(in.size());
  auto plug = MakeReferencePlug(channels, sampleRate, blockSize, settings);
  Planar out(in.size(), std::vector<double>(in[0].size()));
  const size_t frames = in[0].size();
  size_t nextChange = 0;
  for (size_t pos = 0; pos < frames;) {
    while (nextChange < changes.size() && changes[nextChange].frame <= pos) {
      plug->SetParameterFromHost(changes[nextChange].param, changes[nextChange].value);
      ++nextChange;
    }
    size_t end = std::min(frames, (pos / blockSize + 1) * blockSize);
    if (nextChange < changes.size()) {
      end = std::min<size_t>(end, changes[nextChange].frame);
    }
    const int n = static_cast<int>(end - pos);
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
                                                     const std::vector<RefChange>& settings) {
  const int channels = static_cast<int>(in.size());
  auto plug = MakeReferencePlug(channels, sampleRate, blockSize, settings);
  std::vector<std::vector<float>> out(in.size(), std::vector<float>(in[0].size()));
  const size_t frames = in[0].size();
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
