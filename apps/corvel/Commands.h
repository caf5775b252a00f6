// The commands, with their messages and exit statuses.
#pragma once

#include "CliArgs.h"

constexpr int EXIT_DONE = 0;
constexpr int EXIT_RUNTIME_FAILURE = 1; // files, audio, the system
constexpr int EXIT_USAGE = 2;           // the command line itself

// Each prints its result to stdout and its errors, one line each, to
// stderr as "corvel: ...", and returns the exit status.
int RunRender(const RenderOptions& options);
int RunParams();
int RunResponse(const ResponseOptions& options);
int RunPreset(const PresetOptions& options);
int RunSnapshot(const SnapshotOptions& options);

// "corvel: <message>" on stderr.
void PrintError(const std::string& message);
void PrintWarning(const std::string& message);
// Checks that everything printed on stdout reached it: EXIT_DONE, or
// EXIT_RUNTIME_FAILURE after a message saying what was lost.
int FinishStdout();
