// Error texts for failed file and stream writes, and the final check of
// standard output that every command which prints makes.
#pragma once

#include <cstdio>
#include <string>

// What a failed system call's errno means to a user: "disk full" rather than
// "No space left on device", and the system's own text for the rest.
std::string DescribeIoError(int errnum);

// Flushes a stream the program printed its results to and tells whether
// everything reached it. False with "<name>: write error: <reason>" when
// something was lost (a full disk, a closed pipe, /dev/full).
bool FinishOutput(std::FILE* stream, const char* name, std::string& error);
