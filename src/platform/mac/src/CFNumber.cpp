// CFNumber (an integer or a floating-point value with the type it was made
// as) and the two CFBoolean constants.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "CFObject.h"

namespace corvelmac {
namespace {

bool isKnownType(CFNumberType type) {
  // The check relies on the known types forming one contiguous range of enum values, from SInt32
  // through Double.
  return type >= kCFNumberSInt32Type && type <= kCFNumberDoubleType;
}
bool isFloatType(CFNumberType type) {
  return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type ||
         type == kCFNumberDoubleType;
}

// Holds either an integer or a double, chosen by the constructor, with the unused field left at 0.
// isFloat, derived from the stored type, decides which field is live. The type it was made as is
// kept for CFNumberGetType.
class NumberObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kNumberType;

  NumberObject(CFNumberType type, SInt64 integer)
      : CFObject(kType, false), mType(type), mInteger(integer) {}
  NumberObject(CFNumberType type, double real) : CFObject(kType, false), mType(type), mReal(real) {}

  CFNumberType type() const { return mType; }
  bool isFloat() const { return isFloatType(mType); }
  SInt64 integer() const { return mInteger; }
  double real() const { return mReal; }

  bool equals(const CFObject& other) const override {
    if (other.typeID() != kType)
      return false;
    const auto& that = static_cast<const NumberObject&>(other);
    // Two integers are compared exactly. Otherwise both sides are compared as doubles, so integer
    // 3 equals float 3.0, and a NaN equals another NaN.
    if (!isFloat() && !that.isFloat())
      return mInteger == that.mInteger;
    return asDouble() == that.asDouble() || (std::isnan(asDouble()) && std::isnan(that.asDouble()));
  }
  CFHashCode hash() const override {
    // Equal numbers must hash alike across integer and floating types.
    const double value = asDouble();
    if (std::isnan(value))
      return 0x7ff8;
    // The value is truncated toward zero, so integer 3 and float 3.0 hash alike, as equality
    // requires. Float 3.7 also hashes as 3.
    return static_cast<CFHashCode>(static_cast<SInt64>(value));
  }
  std::string describe() const override;

  double asDouble() const { return isFloat() ? mReal : static_cast<double>(mInteger); }

private:
  CFNumberType mType;
  SInt64 mInteger = 0;
  double mReal = 0.0;
};

std::string NumberObject::describe() const {
  if (!isFloat())
    return std::to_string(mInteger);
  char text[40];
  // Printing 17 significant digits lets a double read back unchanged, so 0.1 prints as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", mReal);
  return text;
}

class BooleanObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kBooleanType;
  // The base is built with true, matching mImmortal in CFObject, so retain and release do not
  // count on booleans.
  explicit BooleanObject(bool value) : CFObject(kType, true), mValue(value) {}
  bool value() const { return mValue; }
  std::string describe() const override { return mValue ? "true" : "false"; }

private:
  bool mValue;
};

// Integer conversion with clamping; exact when in range.
template <class T> bool integerToInteger(SInt64 value, T& out) {
  // For example, 5000000000 read as SInt32 stores 2147483647 and reports false.
  if (value < static_cast<SInt64>(std::numeric_limits<T>::min())) {
    out = std::numeric_limits<T>::min();
    return false;
  }
  if (value > static_cast<SInt64>(std::numeric_limits<T>::max())) {
    out = std::numeric_limits<T>::max();
    return false;
  }
  out = static_cast<T>(value);
  return true;
}

// Floating to integer: cut toward zero, clamped, NaN as 0; exact only for an
// integral value in range.
template <class T> bool realToInteger(double value, T& out) {
  if (std::isnan(value)) {
    out = 0;
    return false;
  }
  const double truncated = std::trunc(value);
  // The limits as doubles: min is a power of two, max + 1 is one too.
  const double low = static_cast<double>(std::numeric_limits<T>::min());
  // Every max is not exact as a double: SInt64's max rounds up to 2^63. The bound -min is exact
  // for both widths, so the test below uses it. For SInt32, 1e10 clamps to 2147483647 and reports
  // false.
  const double highExclusive = -low;
  if (truncated < low) {
    out = std::numeric_limits<T>::min();
    return false;
  }
  if (truncated >= highExclusive) {
    out = std::numeric_limits<T>::max();
    return false;
  }
  out = static_cast<T>(truncated);
  // For example, 3.9 stores 3 and reports false, while -2.0 stores -2 and reports true.
  return truncated == value;
}

template <class T> void store(void* valuePtr, T value) {
  // memcpy lets valuePtr be unaligned and avoids type-punning through a cast pointer.
  std::memcpy(valuePtr, &value, sizeof value);
}

template <class T> T load(const void* valuePtr) {
  T value;
  std::memcpy(&value, valuePtr, sizeof value);
  return value;
}

CFNumberRef createNumber(CFNumberType type, const void* valuePtr) {
  // valuePtr must point to a value of the named type. Float32 is widened to double, and Float64
  // and double share one path.
  if (!isKnownType(type) || valuePtr == nullptr)
    return nullptr;
  NumberObject* number = nullptr;
  switch (type) {
  case kCFNumberSInt32Type:
    number = new (std::nothrow) NumberObject(type, SInt64{load<SInt32>(valuePtr)});
    break;
  case kCFNumberSInt64Type:
    number = new (std::nothrow) NumberObject(type, load<SInt64>(valuePtr));
    break;
  case kCFNumberIntType:
    number = new (std::nothrow) NumberObject(type, SInt64{load<int>(valuePtr)});
    break;
  case kCFNumberFloat32Type:
    number = new (std::nothrow) NumberObject(type, static_cast<double>(load<Float32>(valuePtr)));
    break;
  case kCFNumberFloat64Type:
  case kCFNumberDoubleType:
    number = new (std::nothrow) NumberObject(type, load<double>(valuePtr));
    break;
  default:
    break;
  }
  return handleOf<CFNumberRef>(number);
}

Boolean getNumberValue(CFNumberRef numberRef, CFNumberType type, void* valuePtr) {
  const auto* number = objectAs<NumberObject>(numberRef);
  if (number == nullptr || !isKnownType(type) || valuePtr == nullptr)
    return false;
  // Each case stores a value, clamped or rounded where needed. It returns true only when that
  // value is exact.
  switch (type) {
  case kCFNumberSInt32Type:
  // Int is written with the same 32-bit path as SInt32.
  case kCFNumberIntType: {
    SInt32 value = 0;
    const bool exact = number->isFloat() ? realToInteger(number->real(), value)
                                         : integerToInteger(number->integer(), value);
    store(valuePtr, value);
    return exact;
  }
  case kCFNumberSInt64Type: {
    SInt64 value = number->integer();
    // An integer source always fits 64 bits, so only a float source can be inexact.
    const bool exact = number->isFloat() ? realToInteger(number->real(), value) : true;
    store(valuePtr, value);
    return exact;
  }
  case kCFNumberFloat32Type: {
    const double wide = number->asDouble();
    const auto value = static_cast<Float32>(wide);
    store(valuePtr, value);
    if (std::isnan(wide))
      return true;
    if (!number->isFloat())
      return static_cast<long double>(value) == static_cast<long double>(number->integer());
    // A double such as 0.1 cannot be held exactly as Float32, so it reports false. A NaN counts as
    // exact.
    return static_cast<double>(value) == wide;
  }
  default: { // Float64 and double
    const double value = number->asDouble();
    store(valuePtr, value);
    if (number->isFloat())
      return true;
    // An integer above 2^53, such as 2^53 + 1, rounds as a double and reports false.
    return static_cast<long double>(value) == static_cast<long double>(number->integer());
  }
  }
}

CFNumberType numberType(CFNumberRef numberRef) {
  const auto* number = objectAs<NumberObject>(numberRef);
  return number != nullptr ? number->type() : 0;
}

Boolean numberIsFloat(CFNumberRef numberRef) {
  const auto* number = objectAs<NumberObject>(numberRef);
  return number != nullptr && number->isFloat();
}

Boolean booleanValue(CFBooleanRef booleanRef) {
  const auto* boolean = objectAs<BooleanObject>(booleanRef);
  return boolean != nullptr && boolean->value();
}

CFBooleanRef makeBooleanConstant(bool value) {
  // Never destroyed, like every constant.
  return handleOf<CFBooleanRef>(new BooleanObject(value));
}

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

const CFBooleanRef kCFBooleanTrue = makeBooleanConstant(true);
const CFBooleanRef kCFBooleanFalse = makeBooleanConstant(false);

CFTypeID CFNumberGetTypeID(void) {
  return kNumberType;
}
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  return createNumber(theType, valuePtr);
}
CFNumberType CFNumberGetType(CFNumberRef number) {
  return numberType(number);
}
Boolean CFNumberIsFloatType(CFNumberRef number) {
  return numberIsFloat(number);
}
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  return getNumberValue(number, theType, valuePtr);
}

CFTypeID CFBooleanGetTypeID(void) {
  return kBooleanType;
}
Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  return booleanValue(boolean);
}

} // extern "C"
