// ChainBuild: which implementation of the effect's chain an instance runs.
//
// The reference is the plain chain: one sample at a time, every operation in
// the order the circuit formulas are written. The fast chain comes in one
// build per instruction set, each compiled for it; every build stays within
// a tight bound of the reference and gives the same bits for the same input
// every time. An instance picks its build when it is created and keeps it.
#pragma once

// Whether this compiler builds the wide builds. They lean on GCC's inlining
// of generic helpers, which pass 256-bit vectors by value, into functions
// compiled for the wider instruction sets; clang refuses such a helper
// compiled without AVX. Under clang (the fuzzing build) the baseline is the
// widest build, which a processor with AVX runs as well.
#if defined(__x86_64__) && !defined(__clang__)
#define CORVEL_CHAIN_WIDE_BUILDS 1
#else
#define CORVEL_CHAIN_WIDE_BUILDS 0
#endif

enum class ChainBuild {
  kReference, // the plain per-sample chain, for tests and comparisons
  kBaseline,  // the fast chain on the x86-64 baseline (two-lane vectors)
  kAvx2,      // the fast chain with 256-bit vectors and fused multiply-add
  kAvx512,    // the AVX2 build's arithmetic with the 32-register file
};

// The widest fast build this processor runs (found on the first call; call
// it when creating an instance, not while rendering).
ChainBuild WidestSupportedChainBuild();

// Whether this processor runs the build (the reference and the baseline run
// everywhere).
bool IsChainBuildSupported(ChainBuild build);

// A short lower-case name ("reference", "baseline", "avx2", "avx512").
const char* ChainBuildName(ChainBuild build);
