// `corvel-auhost validate`: the validation sequence over a loaded bundle.
// Each group prints its checks as it runs them.
#pragma once

#include "AUHostBundle.h"
#include "CheckReport.h"

struct ValidationContext {
  const AUHostBundle& bundle;
  CheckReport& report;
};

// Runs every group; returns the number of failed checks.
int RunValidation(const AUHostBundle& bundle, CheckReport& report);

void ValidateDoors(ValidationContext& ctx);
void ValidateProperties(ValidationContext& ctx);
void ValidateParameters(ValidationContext& ctx);
void ValidateFormats(ValidationContext& ctx);
void ValidateRendering(ValidationContext& ctx);
void ValidateState(ValidationContext& ctx);
