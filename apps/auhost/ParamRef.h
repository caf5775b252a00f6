// --set PARAM=VALUE as `corvel render` takes it: PARAM is an index 0-12 or a
// parameter's name compared without regard to case, spaces, '-' and '_'
// ("Oversampling" names index 11, whose host name is empty); VALUE is a
// plain number. The unit clamps values to the parameter's range itself.
#pragma once

#include <string>
#include <string_view>

struct ParamSet {
  int index = 0;
  double value = 0.0;
};

// False with a one-line message when the text is no assignment.
bool ParseParamSet(std::string_view text, ParamSet& out, std::string& error);
