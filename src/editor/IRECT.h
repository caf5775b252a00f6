// IRECT: the editor's integer rectangle, left, top, right, bottom; right and
// bottom are one past the last pixel, y grows downwards.
//
// "Empty" means all four sides are 0 (a rectangle of zero size elsewhere is
// not empty by this test): controls and the drawing pass rely on the all-zero
// rectangle as "nothing".
#pragma once

#include <algorithm>

struct IRECT {
  int L = 0;
  int T = 0;
  int R = 0;
  int B = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  void Clear() { *this = IRECT(); }
  int W() const { return R - L; }
  int H() const { return B - T; }
  float MW() const { return static_cast<float>(L + R) * 0.5f; }
  float MH() const { return static_cast<float>(T + B) * 0.5f; }

  bool operator==(const IRECT& other) const = default;

  bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  // Whether other lies wholly inside this rectangle.
  bool Contains(const IRECT& other) const {
    return other.L >= L && other.T >= T && other.R <= R && other.B <= B;
  }
  // Touching edges count as meeting.
  bool Intersects(const IRECT& other) const {
    return !Empty() && !other.Empty() && R >= other.L && L < other.R && B >= other.T && T < other.B;
  }
  IRECT Intersect(const IRECT& other) const {
    if (!Intersects(other)) {
      return IRECT();
    }
    return IRECT(std::max(L, other.L), std::max(T, other.T), std::min(R, other.R),
                 std::min(B, other.B));
  }
  IRECT Union(const IRECT& other) const {
    if (Empty()) {
      return other;
    }
    if (other.Empty()) {
      return *this;
    }
    return IRECT(std::min(L, other.L), std::min(T, other.T), std::max(R, other.R),
                 std::max(B, other.B));
  }
};
