// `corvel params`: the thirteen parameters as a fresh instance has them.
#pragma once

#include <string>

// One line per parameter: index, name (the host name; "Oversampling" for
// index 11, whose host name is empty), range, default, label, and the
// display texts the parameter carries, or else what its steps do.
std::string FormatParamsListing();
