// Float samples to double and back, for the float road between a host's buffers and the
// effect's double processing. Conversions are exact one way and round to nearest the other,
// whatever the vector width; the functions use the widest vectors the processor has (chosen
// when the library loads), since they run on every sample of every block.
//
// Doubles beyond the float range become the largest float of their sign, never an infinity.
//
// Render-path safe: no allocation, no lock. from and to never overlap.
#pragma once

void ConvertToDouble(const float* from, double* to, int n);
void ConvertToFloat(const double* from, float* to, int n);
// to[i] += from[i] as float.
void AccumulateAsFloat(const double* from, float* to, int n);
