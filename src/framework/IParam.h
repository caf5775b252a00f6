// IParam: one automatable parameter.
//
// A typed plain value with a range, a step and a power-law shape that maps it
// to and from the normalized 0..1 range hosts and editor controls work in,
// plus the texts shown for it. The plug-in base owns one per declared
// parameter; every writer outside construction holds the plug-in mutex.
#pragma once

#include "Core_TypedBuf.h"

#include <cstddef>

// Size of the fixed text fields (name, label, group, display texts),
// terminator included; longer texts are cut.
constexpr int MAX_PARAM_NAME_LEN = 32;
// Callers of GetDisplayForHost pass buffers of at least this size.
constexpr int MAX_PARAM_DISPLAY_LEN = 32;

class IParam {
public:
  enum EParamType { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };

  IParam();

  // Each Init copies the texts, sets value and default to defaultVal and fixes
  // the kind only while it is still none. Ranges are widened so that
  // maximum >= minimum + one step.
  void InitBool(const char* name, bool defaultVal, const char* label = "", const char* group = "");
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "",
                const char* group = "");
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               const char* group = "");
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "", double shape = 1.0);

  // Stores shape unless it is exactly 0. Init calls reset the shape, so set
  // it after them.
  void SetShape(double shape);

  // Appends {value, text}; the first of two entries for one value wins.
  void SetDisplayText(int value, const char* text);

  EParamType Type() const { return mType; }
  double Value() const { return mValue; }
  // The value truncated toward zero (saturating; a NaN reads as 0).
  int Int() const;
  bool Bool() const { return Int() != 0; }
  double Default() const { return mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  int GetPrecision() const { return mDisplayPrecision; }
  void GetBounds(double* pMin, double* pMax) const;

  // Plain set: below the minimum stores the minimum, else the smaller of the
  // maximum and value; no rounding to the step. A NaN changes nothing.
  void Set(double value);

  // value = min + (max - min) * n^shape, rounded to a multiple of step
  // (counted from 0) for every kind but double, then limited to the maximum.
  void SetNormalized(double normalizedValue);
  double GetNormalized() const;
  double GetNormalized(double nonNormalizedValue) const;
  double GetNonNormalized(double normalizedValue) const;

  // The value read as decibels, as a linear gain.
  double DBToAmp() const;

  // Formats value (mapped from normalized first when asked) into out, which
  // holds MAX_PARAM_DISPLAY_LEN chars: the display text of the value when
  // withDisplayText and one exists, else the number with the display
  // precision, negated when the negate-display flag is set.
  void GetDisplayForHost(double value, bool normalized, char* out,
                         bool withDisplayText = true) const;
  void GetDisplayForHost(char* out, bool withDisplayText = true) const {
    GetDisplayForHost(mValue, false, out, withDisplayText);
  }

  const char* GetNameForHost() const { return mName; }
  const char* GetParamGroupForHost() const { return mParamGroup; }
  // "" when the current value has a display text, else the unit label.
  const char* GetLabelForHost() const;

  const char* GetDisplayText(int value) const; // "" when none
  int GetNDisplayTexts() const { return mDisplayTexts.GetSize(); }
  // "" and pValue untouched for idx outside the list.
  const char* GetDisplayTextAtIdx(int idx, int* pValue = nullptr) const;
  // Exact byte comparison; on a match stores the entry's value and returns true.
  bool MapDisplayText(const char* text, int* pValue) const;

  void NegateDisplay() { mNegateDisplay = true; }
  bool GetNegateDisplay() const { return mNegateDisplay; }
  bool GetCanAutomate() const { return mCanAutomate; }
  void SetCanAutomate(bool canAutomate) { mCanAutomate = canAutomate; }
  bool GetIsMeta() const { return mIsMeta; }
  void SetIsMeta(bool meta) { mIsMeta = meta; }

private:
  struct DisplayText {
    int mValue;
    char mText[MAX_PARAM_NAME_LEN];
  };

  void SetTexts(const char* name, const char* label, const char* group);
  void FixType(EParamType type);

  EParamType mType = kTypeNone;
  double mValue = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[MAX_PARAM_NAME_LEN] = {};
  char mLabel[MAX_PARAM_NAME_LEN] = {};
  char mParamGroup[MAX_PARAM_NAME_LEN] = {};
  bool mNegateDisplay = false;
  bool mCanAutomate = true;
  bool mIsMeta = false;
  Core_TypedBuf<DisplayText> mDisplayTexts;
};

// A double truncated toward zero to int, saturating at the int range; NaN is 0.
int TruncToInt(double x);
