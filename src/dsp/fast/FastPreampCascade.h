// FastPreampCascade: the preamp's 16x oversampling for the fast chain, both channels at once.
//
// The plain preamp runs two cascades per channel, one for the saturated term (the shaper on
// every sub-sample of 0.5623413251903491 x) and one for the dry term (x itself), and adds their
// results. Both cascades are linear and identical, so, with u the sub-samples of x:
//   down(shape(pad up(x))) + down(up(x)) = down(shape(pad u) + u).
// This cascade raises x once, turns every sub-sample u into u + shape(pad u) (FastPreampTerm,
// which also scales u by pad in one product), and lowers that once: half the filtering, with
// results equal but for rounding. Each decimator leaves its halving out (FastHalfBand.h); the
// four halvings are one exact scale by 1/16 at the end.
#pragma once

#include <array>

#include "FastHalfBand.h"
#include "FastPreamp.h"

class FastPreampCascade {
public:
  // The cascade's filter states and the shaped sub-samples between raising and lowering, apart
  // from the stages, so a caller may hold them in its own variables through a stretch of frames.
  struct History {
    FastInterpolator<12>::History up1;
    FastInterpolator<4>::History up2;
    FastInterpolator<3>::History up3;
    FastInterpolator<2>::History up4;
    FastDecimator<2>::History down4;
    FastDecimator<3>::History down3;
    FastDecimator<4>::History down2;
    FastDecimator<12>::History down1;
    std::array<Lanes4, 8> shaped; // the sixteen sub-samples, in pairs
  };
  History history{};

  // Raises one sample to sixteen sub-samples and shapes them; Lower brings them down.
  template <class Isa> void Raise(History& h, Lanes2 x) const {
    const Lanes4 level1 = mUp1.Up<Isa>(h.up1, x);
    std::array<Lanes4, 2> level2;
    for (int k = 0; k < 2; ++k) {
      level2[k] = mUp2.Up<Isa>(h.up2, Half(level1, k));
    }
    std::array<Lanes4, 4> level3;
    for (int k = 0; k < 4; ++k) {
      level3[k] = mUp3.Up<Isa>(h.up3, Half(level2[k / 2], k % 2));
    }
    for (int k = 0; k < 8; ++k) {
      h.shaped[k] = FastPreampTerm<Isa>(mUp4.Up<Isa>(h.up4, Half(level3[k / 2], k % 2)));
    }
  }

  // The sample that the last Raise's sub-samples come down to: the preamp's output.
  template <class Isa> Lanes2 Lower(History& h) const {
    std::array<Lanes2, 8> level3;
    for (int k = 0; k < 8; ++k) {
      level3[k] = mDown4.DownTwice<Isa>(h.down4, h.shaped[k]);
    }
    std::array<Lanes2, 4> level2;
    for (int k = 0; k < 4; ++k) {
      level2[k] = mDown3.DownTwice<Isa>(h.down3, JoinPair(level3[2 * k], level3[2 * k + 1]));
    }
    std::array<Lanes2, 2> level1;
    for (int k = 0; k < 2; ++k) {
      level1[k] = mDown2.DownTwice<Isa>(h.down2, JoinPair(level2[2 * k], level2[2 * k + 1]));
    }
    return mDown1.DownTwice<Isa>(h.down1, JoinPair(level1[0], level1[1])) * (1.0 / 16.0);
  }

private:
  static Lanes2 Half(Lanes4 pair, int k) {
    return k == 0 ? FirstOfPair<Lanes2>(pair) : SecondOfPair<Lanes2>(pair);
  }

  FastInterpolator<12> mUp1;
  FastInterpolator<4> mUp2;
  FastInterpolator<3> mUp3;
  FastInterpolator<2> mUp4;
  FastDecimator<2> mDown4;
  FastDecimator<3> mDown3;
  FastDecimator<4> mDown2;
  FastDecimator<12> mDown1;
};
