/*
 * Carries out render, params and response after parsing. Each prints errors and warnings to
 * standard error with a "corvel:" prefix and returns an exit status. RunRender first checks what
 * the paths alone decide, then gathers settings, opens the source and picks and checks the output
 * format. Only then does it create the output, stream the audio through RenderStream, close the
 * writer and commit the file. RunResponse claims its plot file, measures, prints the table and
 * then writes and commits the plot. Commands that print to stdout end with FinishStdout, so an
 * error on stdout still changes the status.
 */
#include "Commands.h"

#include "AudioFile.h"
#include "DemoSignal.h"
#include "IoErrors.h"
#include "ParamsListing.h"
#include "PresetAssignments.h"
#include "Render.h"
#include "Response.h"
#include "SafeOutputFile.h"
#include "Settling.h"
#include "SvgPlot.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& data, const std::string& name, std::string& error) {
  // write may take only part of the data, hence the loop. EINTR is retried, and a return of 0 with
  // bytes left is reported as ENOSPC, since errno then describes nothing.
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error = name + ": write error: " + DescribeIoError(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// "44100 Hz", or "22050.5 Hz".
std::string FormatRate(double rate) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g Hz", rate);
  return text;
}

// Opens the input, or the demo signal when there is none.
std::unique_ptr<AudioSource> OpenSource(const std::string& inPath, std::string& error) {
  if (inPath.empty()) {
    return std::make_unique<DemoSignal>();
  }
  // On failure Open has already set error, and null tells the caller to print it.
  auto reader = std::make_unique<AudioReader>();
  if (!reader->Open(inPath, error)) {
    return nullptr;
  }
  return reader;
}

} // namespace

// Called last, so an output error found only when stdout is finished still turns the status into
// EXIT_RUNTIME_FAILURE.
int FinishStdout() {
  std::string error;
  if (!FinishOutput(stdout, "stdout", error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  return EXIT_DONE;
}

void PrintError(const std::string& message) {
  std::fprintf(stderr, "corvel: %s\n", message.c_str());
}

void PrintWarning(const std::string& message) {
  std::fprintf(stderr, "corvel: warning: %s\n", message.c_str());
}

int RunRender(const RenderOptions& options) {
  const std::string& out = options.outPath;
  // What the command line alone decides comes first: no file is touched.
  if (ContainerForPath(out) == 0) {
    PrintError(out + ": unknown file type; use one of " + KnownExtensions());
    return EXIT_USAGE;
  }
  if (!options.inPath.empty() && SameFile(options.inPath, out)) {
    PrintError(out + ": is the input file; write the output to another file");
    return EXIT_USAGE;
  }
  // `corvel render take.wav`, OUT forgotten, would put the demo signal over
  // the recording the user meant to render.
  if (options.inPath.empty() && PathExists(out)) {
    PrintError(out +
               ": already exists; with one file name, render writes the demo signal "
               "there (give IN and OUT to render a file, or remove " +
               out + " first)");
    return EXIT_USAGE;
  }

  std::string error;
  // A preset file's values come first; --set applies on top of them.
  std::vector<ParamAssignment> sets;
  // A preset that cannot be read is a runtime failure, exit 1, not a usage error.
  if (!options.presetPath.empty() && !ReadPresetAssignments(options.presetPath, sets, error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  // The preset's entries come first and --set entries after them, so the --set entries are the
  // later ones in the list.
  sets.insert(sets.end(), options.sets.begin(), options.sets.end());
  std::unique_ptr<AudioSource> source = OpenSource(options.inPath, error);
  if (!source) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  const std::string inName = options.inPath.empty() ? "demo signal" : options.inPath;
  if (source->Channels() < 1 || source->Channels() > 2) {
    PrintError(inName + ": " + std::to_string(source->Channels()) +
               " channels; corvel renders mono and stereo files only");
    return EXIT_RUNTIME_FAILURE;
  }
  if (!CorvelSupportsSampleRate(source->SampleRate())) {
    PrintError(inName + ": " + FormatRate(source->SampleRate()) +
               " is not a sample rate Corvel runs at (" + FormatRate(CORVEL_MIN_SAMPLE_RATE) +
               " to " + FormatRate(CORVEL_MAX_SAMPLE_RATE) + ")");
    return EXIT_RUNTIME_FAILURE;
  }
  OutputFormatChoice format;
  if (!ChooseOutputFormat(out, options.encoding, source->Format(), source->Channels(),
                          source->SampleRate(), format, error)) {
    // With --encoding given the message names it; otherwise the chooser's message stands alone.
    // Either way an unusable format is a usage error, even though the input is already open.
    const bool explicitEncoding = options.encoding != Encoding::FromInput;
    PrintError(explicitEncoding
                   ? "--encoding " + std::string(EncodingName(options.encoding)) + ": " + error
                   : error);
    return EXIT_USAGE;
  }
  if (!CheckOutputWritable(out, format.format, source->Channels(), source->SampleRate(), error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  // The note is printed only once the output is known to be writable, so a run that stops earlier
  // shows just the error.
  if (!format.note.empty()) {
    PrintWarning(format.note);
  }

  SafeOutputFile file;
  AudioWriter writer;
  if (!file.Create(out, error) || !writer.Open(file.Fd(), out, format.format, source->SampleRate(),
                                               source->Channels(), error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  // Progress is drawn only when not quiet and stderr is a terminal, so redirected stderr gets
  // messages alone.
  Progress progress(!options.quiet && isatty(STDERR_FILENO) == 1, source->Frames(),
                    source->SampleRate());
  const RenderSettings settings{options.blockSize, sets, options.changes, options.settle};
  RenderResult result;
  // The sink captures writer by reference; writer lives until this function returns, past
  // RenderStream.
  const AudioSink sink = [&writer](double* frames, std::uint64_t n, std::string& err) {
    return writer.Write(frames, n, err);
  };
  // Short-circuit order matters: the writer is closed only after a successful render and the file
  // committed only after a successful close, so a failed render is never committed.
  if (!RenderStream(*source, sink, settings, progress, result, error) || !writer.Close(error) ||
      !file.Commit(error)) {
    progress.Abandon();
    PrintError(error);
    return EXIT_RUNTIME_FAILURE; // the destructors remove the temporary file
  }
  progress.Finish(result.frames);

  // Only a settled start can fall short of settling; with --no-settle this warning never appears.
  if (options.settle && !result.settled) {
    PrintWarning("the effect did not come to rest within " + FormatValue(SETTLE_SECONDS_LIMIT) +
                 " s of silence; " + out + " starts while its settings are still gliding");
  }
  if (source->NonFiniteSamples() > 0) {
    PrintWarning(inName + ": " + std::to_string(source->NonFiniteSamples()) +
                 " non-finite input samples (NaN or infinite) were treated as silence");
  }

  for (const TimedAssignment& t : result.unreached) {
    PrintWarning("--at " + std::to_string(t.frame) + ": the input ends at frame " +
                 std::to_string(result.frames) + "; that change was not applied");
  }
  if (writer.ClippedSamples() > 0) {
    PrintWarning(out + ": " + std::to_string(writer.ClippedSamples()) +
                 " samples beyond full scale were clipped (a float encoding keeps them)");
  }
  return EXIT_DONE;
}

int RunParams() {
  std::fputs(FormatParamsListing().c_str(), stdout);
  return FinishStdout();
}

int RunResponse(const ResponseOptions& options) {
  std::string error;
  // Claim the plot's file first, so a bad path fails before the measurement.
  SafeOutputFile plot;
  if (!options.plotPath.empty() && !plot.Create(options.plotPath, error)) {
    PrintError(error);
    return EXIT_RUNTIME_FAILURE;
  }
  const std::vector<double> freqs =
      ResponseFrequencies(options.sampleRate, options.pointsPerDecade);
  // hardware_concurrency may return 0 when the count is unknown; the max keeps at least one
  // thread.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const std::vector<ResponsePoint> points =
      MeasureResponse(options.sets, options.sampleRate, freqs, threads);
  const std::string setting = DescribeSetting(options.sets);
  std::fputs(FormatResponseTable(points, options.sampleRate, setting).c_str(), stdout);

  if (!options.plotPath.empty()) {
    char heading[64];
    std::snprintf(heading, sizeof heading, "Corvel response at %.10g Hz", options.sampleRate);
    const std::string svg = ResponseSvg(points, options.sampleRate, heading, "setting: " + setting);
    // The table is already on stdout at this point, so a failed plot still exits 1 after the table
    // was printed.
    if (!WriteAll(plot.Fd(), svg, options.plotPath, error) || !plot.Commit(error)) {
      PrintError(error);
      return EXIT_RUNTIME_FAILURE;
    }
  }
  return FinishStdout();
}
