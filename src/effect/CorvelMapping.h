// What each parameter step means in the circuit. Tables rather than formulas:
// the gain-pot run deliberately breaks at step 10 (0.088, where the first run
// would continue to 0.09), so the neutral knob position sits where the
// circuit is flattest.
#pragma once

#include <array>

// Shelf pot value for the gain knobs (indices 0 to 3), steps 0 to 20.
inline constexpr std::array<double, 21> CORVEL_POT_VALUES = {
    0.04,  0.045, 0.05,  0.055, 0.06,  0.065, 0.07,  0.075, 0.08,  0.085, 0.088,
    0.098, 0.108, 0.118, 0.128, 0.138, 0.148, 0.158, 0.168, 0.178, 0.188};

// Output gain (indices 4 and 5): 10^((v - 10) / 40), 0.5 dB per step, exactly
// 1 at step 10.
inline constexpr std::array<double, 21> CORVEL_OUTPUT_GAINS = {0.5623413251903491,
                                                               0.5956621435290105,
                                                               0.6309573444801932,
                                                               0.6683439175686147,
                                                               0.7079457843841379,
                                                               0.7498942093324559,
                                                               0.7943282347242815,
                                                               0.8413951416451951,
                                                               0.8912509381337456,
                                                               0.9440608762859234,
                                                               1.0,
                                                               1.0592537251772889,
                                                               1.1220184543019633,
                                                               1.1885022274370185,
                                                               1.2589254117941673,
                                                               1.333521432163324,
                                                               1.4125375446227544,
                                                               1.4962356560944334,
                                                               1.5848931924611136,
                                                               1.6788040181225603,
                                                               1.7782794100389228};

// Steps 0 to 7 of the four selectors.
inline constexpr std::array<double, 8> CORVEL_LOWPASS_POTS = {0.01, 0.13, 0.23, 0.28,
                                                              0.35, 0.43, 0.48, 0.53};
inline constexpr std::array<double, 8> CORVEL_HIGHPASS_POTS = {250,   50,   25, 20,
                                                               16.25, 12.5, 10, 7.5};
// Divisors of the sample rate giving the shelf frequency scale: larger moves
// the shelf up.
inline constexpr std::array<double, 8> CORVEL_LOW_FREQ_DIVISORS = {0.1, 0.3, 0.6, 1, 1.5, 3, 5, 7};
inline constexpr std::array<double, 8> CORVEL_HIGH_FREQ_DIVISORS = {12, 10, 7.5, 5.5, 4.5, 3, 2, 1};
