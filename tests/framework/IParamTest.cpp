/*
 * Exercises IParam on its own. It covers the defaults of an uninitialised parameter and the Init
 * calls, which set range and step but keep the first kind. It also checks precision derived from
 * the step, the normalized mapping with shape and step rounding, plain Set clamping, display
 * formatting with negation and display texts, exact text lookup, cutting of long names and the dB
 * conversion.
 */
#include "IParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Formats a value through GetDisplayForHost into a MAX_PARAM_DISPLAY_LEN buffer; normalized says
// whether value is 0..1, texts whether display texts may replace the number.
std::string Display(const IParam& p, double value, bool normalized = false, bool texts = true) {
  char buf[MAX_PARAM_DISPLAY_LEN];
  p.GetDisplayForHost(value, normalized, buf, texts);
  return buf;
}

} // namespace

TEST(IParam, FreshParameterHasModelDefaults) {
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 1.0);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_STREQ(p.GetNameForHost(), "");
  EXPECT_TRUE(p.GetCanAutomate());
  // An untyped parameter rounds like an integer one.
  p.SetNormalized(0.7);
  // 0.7 of the default 0..1 range rounds to the nearest whole step, 1.
  EXPECT_EQ(p.Value(), 1.0);
}

TEST(IParam, InitOperationsSetRangesAndKeepTheFirstKind) {
  IParam i;
  i.InitInt("Gain", 10, 0, 20, "%");
  EXPECT_EQ(i.Type(), IParam::kTypeInt);
  EXPECT_EQ(i.Value(), 10.0);
  EXPECT_EQ(i.GetMax(), 20.0);
  EXPECT_EQ(i.GetPrecision(), 0);
  EXPECT_EQ(Display(i, i.Value()), "10");
  EXPECT_STREQ(i.GetLabelForHost(), "%");

  IParam degenerate;
  degenerate.InitInt("x", 3, 3, 3);
  // An empty range is widened by one step: 3..3 becomes 3..4 here, and below 2..2 with step 0.5
  // becomes 2..2.5.
  EXPECT_EQ(degenerate.GetMax(), 4.0);

  IParam e;
  e.InitEnum("Mode", 0, 1);
  EXPECT_EQ(e.GetMin(), 0.0);
  EXPECT_EQ(e.GetMax(), 1.0);

  IParam b;
  b.InitBool("On", true);
  EXPECT_EQ(b.Type(), IParam::kTypeBool);
  EXPECT_EQ(b.Value(), 1.0);
  EXPECT_EQ(Display(b, b.Value()), "on");
  EXPECT_STREQ(b.GetLabelForHost(), "");
  // A later Init changes the range but not the kind.
  b.InitInt("On", 0, 0, 5);
  EXPECT_EQ(b.Type(), IParam::kTypeBool);
  EXPECT_EQ(b.GetMax(), 5.0);
}

TEST(IParam, InitDoublePrecisionFollowsTheStep) {
  struct Case {
    double step;
    int precision;
  } cases[] = {{1.0, 0}, {0.1, 1}, {0.01, 2}, {0.25, 2}, {1.0 / 3.0, 6}};
  for (const Case& c : cases) {
    IParam p;
    p.InitDouble("d", 0.0, 0.0, 10.0, c.step);
    EXPECT_EQ(p.GetPrecision(), c.precision) << "step " << c.step;
  }
  IParam shaped;
  shaped.InitDouble("d", 0.0, 0.0, 10.0, 0.1, "", "", 0.0);
  EXPECT_EQ(shaped.GetShape(), 1.0); // shape 0 keeps the previous one
  IParam narrow;
  narrow.InitDouble("d", 0.0, 2.0, 2.0, 0.5);
  EXPECT_EQ(narrow.GetMax(), 2.5);
}

TEST(IParam, NormalizedMappingWithShapeAndStep) {
  IParam p;
  p.InitInt("p", 0, 0, 20);
  // 0.52 of 0..20 is 10.4, which rounds to the step.
  p.SetNormalized(0.52); // 10.4 rounds to 10
  EXPECT_EQ(p.Value(), 10.0);
  p.SetNormalized(1.0);
  EXPECT_EQ(p.Value(), 20.0);
  p.Set(10.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.5);
  EXPECT_EQ(p.GetNormalized(-5.0), 0.0);
  // Plain values outside the range map to the ends, 0 and 1.
  EXPECT_EQ(p.GetNormalized(25.0), 1.0);

  IParam shaped;
  shaped.InitInt("s", 0, 0, 100);
  shaped.SetShape(2.0);
  shaped.SetNormalized(0.5);
  // With shape 2, normalized 0.5 becomes 25 of 100 because 0.5 squared is 0.25; GetNormalized and
  // GetNonNormalized invert the same curve.
  EXPECT_EQ(shaped.Value(), 25.0);
  EXPECT_DOUBLE_EQ(shaped.GetNormalized(25.0), 0.5);
  EXPECT_DOUBLE_EQ(shaped.GetNonNormalized(0.5), 25.0);

  // An int parameter re-initialised with a step of 5 from a minimum of 2:
  // values round to multiples of 5 counted from 0, with no low clamp.
  IParam stepped;
  stepped.InitInt("st", 2, 0, 1);
  stepped.InitDouble("st", 2.0, 2.0, 52.0, 5.0);
  ASSERT_EQ(stepped.Type(), IParam::kTypeInt);
  struct Case {
    double mapped;
    double stored;
  } cases[] = {{12.4, 10.0}, {2.2, 0.0}, {52.0, 50.0}, {51.0, 50.0}};
  for (const Case& c : cases) {
    // The normalized input is computed back from the wanted plain value, e.g. (12.4-2)/50 = 0.208.
    // Rounding to multiples of 5 then gives 10, and 2.2 drops to 0 below the minimum.
    stepped.SetNormalized((c.mapped - 2.0) / 50.0);
    EXPECT_DOUBLE_EQ(stepped.Value(), c.stored) << "mapped " << c.mapped;
  }
}

TEST(IParam, PlainSetClampsWithoutRoundingAndIgnoresNaN) {
  IParam p;
  p.InitInt("p", 5, 0, 20);
  p.Set(-3.0);
  EXPECT_EQ(p.Value(), 0.0);
  p.Set(7.6);
  // Int truncates the held 7.6 to 7.
  EXPECT_EQ(p.Value(), 7.6);
  EXPECT_EQ(p.Int(), 7);
  p.Set(99.0);
  EXPECT_EQ(p.Value(), 20.0);
  p.Set(std::nan(""));
  // A NaN leaves the previous value, here the clamped 20.
  EXPECT_EQ(p.Value(), 20.0);
}

TEST(IParam, DisplayFormattingWithNegationAndTexts) {
  IParam d;
  d.InitDouble("d", 0.0, -10.0, 10.0, 0.1);
  d.NegateDisplay();
  EXPECT_EQ(Display(d, 3.5), "-3.5");
  EXPECT_EQ(Display(d, 0.0), "-0.0"); // the negated zero keeps its sign

  IParam i;
  i.InitInt("i", 0, -10, 10);
  i.NegateDisplay();
  EXPECT_EQ(Display(i, 2.7), "-2"); // truncated after negation
  EXPECT_EQ(Display(i, 0.0), "0");

  IParam t;
  t.InitInt("t", 0, -10, 10);
  t.SetDisplayText(3, "three");
  t.SetDisplayText(3, "again"); // the first of two duplicates wins
  // Display texts are matched on the truncated value, so 3.9 shows "three". -3.9 truncates to -3,
  // has no text and prints as a number; with texts off, 3 also prints as a number.
  EXPECT_EQ(Display(t, 3.9), "three");
  EXPECT_EQ(Display(t, -3.9), "-3");
  EXPECT_EQ(Display(t, 3.0, false, false), "3");
  // Normalized 0.65 over -10..10 is -10 + 0.65*20 = 3.
  EXPECT_EQ(Display(t, 0.65, true), "three"); // normalized 0.65 maps to 3
  // Both duplicates are stored, but lookup by value finds the first. Index 2 is past the end and
  // returns an empty string.
  EXPECT_EQ(t.GetNDisplayTexts(), 2);
  int v = 0;
  EXPECT_STREQ(t.GetDisplayTextAtIdx(1, &v), "again");
  EXPECT_EQ(v, 3);
  EXPECT_STREQ(t.GetDisplayTextAtIdx(2, &v), "");

  // Huge values are cut to the caller's field, never past it.
  IParam wide;
  wide.InitDouble("w", 0.0, -1e300, 1e300, 0.001);
  // 1e300 printed with 3 decimals would need far more room than the field.
  EXPECT_LT(Display(wide, 1e300).size(), static_cast<size_t>(MAX_PARAM_DISPLAY_LEN));
}

TEST(IParam, MapDisplayTextIsExact) {
  IParam b;
  b.InitBool("b", false);
  int v = -1;
  EXPECT_TRUE(b.MapDisplayText("on", &v));
  EXPECT_EQ(v, 1);
  v = -1;
  // Matching is case-sensitive, and on failure the output value is left untouched; an untyped
  // parameter has no texts to match.
  EXPECT_FALSE(b.MapDisplayText("ON", &v));
  EXPECT_EQ(v, -1);
  IParam none;
  EXPECT_FALSE(none.MapDisplayText("on", &v));
}

TEST(IParam, TextsLongerThanTheFieldAreCut) {
  IParam p;
  std::string longName(100, 'x');
  p.InitInt(longName.c_str(), 0, 0, 1, longName.c_str(), longName.c_str());
  p.SetDisplayText(0, longName.c_str());
  // Name and display text both keep MAX_PARAM_NAME_LEN - 1 characters plus the terminator.
  EXPECT_EQ(std::string(p.GetNameForHost()), std::string(MAX_PARAM_NAME_LEN - 1, 'x'));
  EXPECT_EQ(std::string(p.GetDisplayText(0)).size(), static_cast<size_t>(MAX_PARAM_NAME_LEN - 1));
}

TEST(IParam, DBToAmp) {
  IParam p;
  p.InitDouble("db", 0.0, -60.0, 60.0, 0.1);
  EXPECT_EQ(p.DBToAmp(), 1.0);
  p.Set(20.0);
  // The amplitude is 10^(dB/20): 0 dB gives 1 and 20 dB gives 10.
  EXPECT_NEAR(p.DBToAmp(), 10.0, 1e-9);
}
