// ITimeInfo: transport and musical time, filled by a binding's GetTime. The
// caller sets starting values; the binding overwrites only what the host
// reports.
#pragma once

struct ITimeInfo {
  double mTempo = 120.0;    // beats per minute
  double mSamplePos = 0.0;  // samples
  double mPPQPos = 0.0;     // quarter notes
  double mLastBar = 0.0;    // quarter notes
  double mCycleStart = 0.0; // quarter notes
  double mCycleEnd = 0.0;   // quarter notes
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
};
