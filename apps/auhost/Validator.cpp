/*
 * Runs the six groups in order over one report, prints its summary and returns the failure count.
 */
#include "Validator.h"

int RunValidation(const AUHostBundle& bundle, CheckReport& report) {
  ValidationContext ctx{bundle, report};
  ValidateDoors(ctx);
  ValidateProperties(ctx);
  ValidateParameters(ctx);
  ValidateFormats(ctx);
  ValidateRendering(ctx);
  ValidateState(ctx);
  report.PrintSummary();
  return report.Failed();
}
