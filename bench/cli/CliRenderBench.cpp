// What file access adds to `corvel render`: a 60 s stereo 44.1 kHz WAV
// (oversampling off, defaults otherwise) rendered from memory to memory
// (ProcessOnly), from file to file (RenderFile: decoding, converting and
// encoding on a second thread beside the processing), and copied file to
// file with no processing (CopyFileOnly: the whole file cost, done in line).
// RenderFile should stay within a tenth of ProcessOnly; stall_ms is how long
// its processing thread waited for file work. The CPU column is the
// processing thread's alone. Where the machine offers no second core, the
// file work adds its CPU time (CopyFileOnly) to the wall time instead.
#include "AudioFile.h"
#include "EffectRunner.h"
#include "Render.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr std::uint64_t FRAMES = 60 * RATE;
constexpr int BLOCK = 512;

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/corvel-bench-" + name;
}

// A music-like test signal: two tones and some noise, different per channel.
std::vector<double> Signal() {
  std::vector<double> interleaved(FRAMES * 2);
  unsigned x = 1;
  for (std::uint64_t i = 0; i < FRAMES; ++i) {
    x = x * 1664525u + 1013904223u;
    const double noise = static_cast<double>(x >> 8) / 8388608.0 - 1.0;
    const double t = static_cast<double>(i) / RATE;
    interleaved[2 * i] = 0.3 * std::sin(2 * M_PI * 110 * t) + 0.05 * noise;
    interleaved[2 * i + 1] = 0.3 * std::sin(2 * M_PI * 3000 * t) - 0.05 * noise;
  }
  return interleaved;
}

// The two input files, written once per run and removed at exit.
class InputFiles {
public:
  ~InputFiles() {
    for (const std::string& path : {mS16, mF32}) {
      if (!path.empty()) {
        unlink(path.c_str());
      }
    }
  }

  const std::string& Get(int subtype) {
    std::string& path = subtype == SF_FORMAT_PCM_16 ? mS16 : mF32;
    if (path.empty()) {
      path = TempPath(subtype == SF_FORMAT_PCM_16 ? "in-s16.wav" : "in-f32.wav");
      SF_INFO info{};
      info.format = SF_FORMAT_WAV | subtype;
      info.samplerate = RATE;
      info.channels = 2;
      SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
      if (!f) {
        return path; // the benchmark reports that it cannot open it
      }
      sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
      const std::vector<double> signal = Signal();
      sf_writef_double(f, signal.data(), static_cast<sf_count_t>(FRAMES));
      sf_close(f);
    }
    return path;
  }

private:
  std::string mS16, mF32;
};

InputFiles s_inputs;

void ReportRealtime(benchmark::State& state) {
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60.0,
                                                    benchmark::Counter::kIsRate);
}

void BM_ProcessOnly(benchmark::State& state) {
  const std::vector<double> signal = Signal();
  std::vector<double> left(FRAMES), right(FRAMES);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::uint64_t i = 0; i < FRAMES; ++i) {
      left[i] = signal[2 * i];
      right[i] = signal[2 * i + 1];
    }
    EffectRunner runner(2, RATE, BLOCK, {});
    state.ResumeTiming();
    for (std::uint64_t pos = 0; pos < FRAMES; pos += BLOCK) {
      const int n = static_cast<int>(std::min<std::uint64_t>(BLOCK, FRAMES - pos));
      double* io[] = {left.data() + pos, right.data() + pos};
      runner.Process(io, io, n);
    }
    benchmark::DoNotOptimize(left.data());
  }
  ReportRealtime(state);
}

// Decoding, converting and encoding, with or without the effect between.
void FileToFile(benchmark::State& state, bool process) {
  const int subtype = static_cast<int>(state.range(0));
  const std::string in = s_inputs.Get(subtype);
  const std::string out = TempPath("out.wav");
  double waited = 0.0;
  for (auto _ : state) {
    AudioReader reader;
    AudioWriter writer;
    std::string error;
    const int fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (!reader.Open(in, error) || !writer.Open(fd, out, reader.Format(), RATE, 2, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (process) {
      Progress progress(false, FRAMES, RATE);
      RenderResult result;
      // Cold, as ProcessOnly runs, so that the difference is the file work.
      RenderSettings cold;
      cold.settle = false;
      RenderStream(
          reader,
          [&writer](double* frames, std::uint64_t n, std::string& e) {
            return writer.Write(frames, n, e);
          },
          cold, progress, result, error);
      waited += result.waitedForFiles;
    } else {
      std::vector<double> chunk(16384 * 2);
      std::uint64_t got = 0;
      while (reader.Read(chunk.data(), 16384, got, error) && got > 0) {
        writer.Write(chunk.data(), got, error);
      }
    }
    writer.Close(error);
    close(fd);
  }
  unlink(out.c_str());
  ReportRealtime(state);
  if (process) {
    // Time the processing thread stood still for want of decoded input or a
    // free chunk: the part of the file work a second core does not hide.
    state.counters["stall_ms"] = 1e3 * waited / static_cast<double>(state.iterations());
  }
}

void BM_RenderFile(benchmark::State& state) {
  FileToFile(state, true);
}
void BM_CopyFileOnly(benchmark::State& state) {
  FileToFile(state, false);
}

} // namespace

// Other work on the machine only ever slows a run down, so with
// --benchmark_repetitions the fastest repetition ("_min") is the figure to
// compare; --benchmark_enable_random_interleaving spreads the disturbance.
double Fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_ProcessOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_RenderFile)
    ->ArgName("subtype")
    ->Arg(SF_FORMAT_PCM_16)
    ->Arg(SF_FORMAT_FLOAT)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_CopyFileOnly)
    ->ArgName("subtype")
    ->Arg(SF_FORMAT_PCM_16)
    ->Arg(SF_FORMAT_FLOAT)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
