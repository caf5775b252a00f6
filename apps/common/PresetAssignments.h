// A program or bank file of Corvel's as parameter assignments, for renders
// that start from a saved setting (`--preset FILE`).
//
// The file is checked whole, as the plug-in checks it before loading it: a
// program file gives its values, a bank file those of its current program
// (the plug-in's own preset, at its defaults, when the bank holds no
// programs). The normalized values map to plain values exactly as the
// plug-in maps them: along the range, rounded to the nearest whole step.
#pragma once

#include "ParamAssignment.h"

#include <string>
#include <vector>

// One assignment per parameter, in index order. False with a one-line
// message naming the file.
bool ReadPresetAssignments(const std::string& path, std::vector<ParamAssignment>& out,
                           std::string& error);
