/*
 * Implements a parameter that stores its value in plain units. The Init functions set the kind,
 * texts, range, step and display precision. SetNormalized, GetNormalized and GetNonNormalized
 * convert between plain values and 0..1 through a power-law shape. The display functions format
 * the value for hosts, preferring an entry from the display-text list over the number.
 */
#include "IParam.h"

#include "FixedText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

// NaN and out-of-range values are handled before the cast, because converting them to int is
// undefined. For example, 3.9 gives 3, -3.9 gives -3, and 1e20 gives INT_MAX.
int TruncToInt(double x) {
  if (std::isnan(x)) {
    return 0;
  }
  if (x >= static_cast<double>(INT_MAX)) {
    return INT_MAX;
  }
  if (x <= static_cast<double>(INT_MIN)) {
    return INT_MIN;
  }
  return static_cast<int>(x);
}

IParam::IParam() = default;

void IParam::SetTexts(const char* name, const char* label, const char* group) {
  CopyFixedText(mName, name);
  CopyFixedText(mLabel, label);
  CopyFixedText(mParamGroup, group);
}

void IParam::FixType(EParamType type) {
  // The first Init wins. InitBool fixes kTypeBool and then calls InitEnum, whose
  // FixType(kTypeEnum) changes nothing, so the kind stays bool.
  if (mType == kTypeNone) {
    mType = type;
  }
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, const char* group) {
  FixType(kTypeBool);
  InitEnum(name, defaultVal ? 1 : 0, 2, label, group);
  // Entries are appended, so calling InitBool a second time adds duplicates; the first entry for
  // each value still wins.
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label,
                      const char* group) {
  FixType(kTypeEnum);
  SetTexts(name, label, group);
  mValue = mDefault = static_cast<double>(defaultVal);
  mMin = 0.0;
  // nEnums 2 gives a maximum of 1; nEnums 0 or 1 also gives 1, which keeps the maximum above the
  // minimum.
  mMax = std::max(static_cast<double>(nEnums - 1), 1.0);
  mStep = 1.0;
  // The shape is reset to linear, which is why SetShape must come after Init.
  mShape = 1.0;
  mDisplayPrecision = 0;
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                     const char* group) {
  FixType(kTypeInt);
  SetTexts(name, label, group);
  mValue = mDefault = static_cast<double>(defaultVal);
  mMin = static_cast<double>(minVal);
  // minVal 5 with maxVal 5 gives a maximum of 6.
  mMax = std::max(static_cast<double>(maxVal), mMin + 1.0);
  mStep = 1.0;
  mShape = 1.0;
  mDisplayPrecision = 0;
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, const char* group, double shape) {
  FixType(kTypeDouble);
  SetTexts(name, label, group);
  mValue = mDefault = defaultVal;
  mMin = minVal;
  // min 0, max 0 and step 0.1 give a maximum of 0.1.
  mMax = std::max(maxVal, minVal + step);
  mStep = step;
  SetShape(shape);

  // Digits after the point: as many as it takes to make the step whole, up to 6.
  mDisplayPrecision = 0;
  // Step 0.5 gives 0.5 and then 5.0, so 1 digit; step 0.25 gives 2.5 and then 25, so 2 digits; a
  // whole step gives 0.
  for (double d = step; mDisplayPrecision < 6 && d != std::floor(d); d *= 10.0) {
    ++mDisplayPrecision;
  }
}

void IParam::SetShape(double shape) {
  // A shape of 0 is refused because GetNormalized uses 1.0 / mShape.
  if (shape != 0.0) {
    mShape = shape;
  }
}

void IParam::SetDisplayText(int value, const char* text) {
  DisplayText entry{};
  entry.mValue = value;
  CopyFixedText(entry.mText, text);
  // No duplicate check is made here; GetDisplayText returns the first match.
  mDisplayTexts.Add(entry);
}

int IParam::Int() const {
  return TruncToInt(mValue);
}

void IParam::GetBounds(double* pMin, double* pMax) const {
  if (pMin) {
    *pMin = mMin;
  }
  if (pMax) {
    *pMax = mMax;
  }
}

void IParam::Set(double value) {
  if (std::isnan(value)) {
    return;
  }
  // With range 0..10, -3 stores 0, 12 stores 10, and 3.7 stays 3.7.
  mValue = value < mMin ? mMin : std::min(mMax, value);
}

void IParam::SetNormalized(double normalizedValue) {
  // With range 0..10 and shape 2, n 0.5 gives 2.5; an int parameter with step 1 then rounds this
  // to floor(2.5 + 0.5) = 3.
  mValue = mMin + (mMax - mMin) * std::pow(normalizedValue, mShape);
  if (mType != kTypeDouble) {
    // The value is rounded to the nearest multiple of the step, counted from zero rather than from
    // the minimum.
    mValue = std::floor(mValue / mStep + 0.5) * mStep;
  }
  mValue = std::min(mValue, mMax);
}

double IParam::GetNormalized() const {
  return GetNormalized(mValue);
}

double IParam::GetNormalized(double nonNormalizedValue) const {
  // The value is clamped, then the shape is inverted: 2.5 in 0..10 with shape 2 gives 0.25, whose
  // square root is 0.5. The Init widening keeps max - min nonzero for positive steps.
  double c = std::clamp(nonNormalizedValue, mMin, mMax);
  return std::pow((c - mMin) / (mMax - mMin), 1.0 / mShape);
}

// Unlike SetNormalized, this neither limits the input nor rounds the result to the step.
double IParam::GetNonNormalized(double normalizedValue) const {
  return mMin + (mMax - mMin) * std::pow(normalizedValue, mShape);
}

double IParam::DBToAmp() const {
  // The constant is ln(10) / 20, so the result is 10^(dB / 20). For example, 0 dB gives 1, and -6
  // dB gives about 0.501.
  return std::exp(mValue * 0.1151292546497);
}

void IParam::GetDisplayForHost(double value, bool normalized, char* out,
                               bool withDisplayText) const {
  if (!out) {
    return;
  }
  if (normalized) {
    value = GetNonNormalized(value);
  }
  if (withDisplayText) {
    // Lookup uses the truncated value; for a bool, 1 finds "on".
    const char* text = GetDisplayText(TruncToInt(value));
    if (text[0]) {
      CopyText(out, MAX_PARAM_DISPLAY_LEN, text);
      return;
    }
  }
  // Negation touches only the numeric output, not the display-text lookup above.
  if (mNegateDisplay) {
    value = -value;
  }
  if (mDisplayPrecision == 0) {
    // Precision 0 prints the truncated integer, so -2.7 shows "-2".
    std::snprintf(out, MAX_PARAM_DISPLAY_LEN, "%d", TruncToInt(value));
  } else {
    std::snprintf(out, MAX_PARAM_DISPLAY_LEN, "%.*f", mDisplayPrecision, value);
  }
}

const char* IParam::GetLabelForHost() const {
  const char* text = GetDisplayText(Int());
  // The unit label is dropped when a display text replaces the number.
  return text[0] ? "" : mLabel;
}

const char* IParam::GetDisplayText(int value) const {
  // A linear search in insertion order; the first entry for a value wins.
  for (int i = 0; i < mDisplayTexts.GetSize(); ++i) {
    const DisplayText& entry = mDisplayTexts.Get()[i];
    if (entry.mValue == value) {
      return entry.mText;
    }
  }
  return "";
}

const char* IParam::GetDisplayTextAtIdx(int idx, int* pValue) const {
  if (idx < 0 || idx >= mDisplayTexts.GetSize()) {
    return "";
  }
  const DisplayText& entry = mDisplayTexts.Get()[idx];
  if (pValue) {
    *pValue = entry.mValue;
  }
  return entry.mText;
}

bool IParam::MapDisplayText(const char* text, int* pValue) const {
  if (!text) {
    return false;
  }
  for (int i = 0; i < mDisplayTexts.GetSize(); ++i) {
    const DisplayText& entry = mDisplayTexts.Get()[i];
    // The match is case-sensitive, so "On" does not find "on".
    if (std::strcmp(entry.mText, text) == 0) {
      if (pValue) {
        *pValue = entry.mValue;
      }
      return true;
    }
  }
  return false;
}
