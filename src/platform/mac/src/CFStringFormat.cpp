// The formatter behind CFStringCreateWithFormat: printf conversions, each run
// through snprintf on its own, plus %@ for CF objects.
#include <cstdio>
#include <cstring>
#include <string>

#include "CFStringObject.h"

namespace corvelmac {
namespace {

// The length modifier parsed from a conversion, before it is rewritten for snprintf.
enum class Length { None, Char, Short, Long, LongLong, Size, Max, PtrDiff, LongDouble };

// Appends snprintf's output for one conversion with one argument.
template <class T>
void appendFormatted(std::string& out, const std::string& conversionText, T value) {
  // Formats once into a 128-byte stack buffer. snprintf returns the full length it needed, so a
  // 200-character result makes a second pass into 201 bytes. A negative return (an encoding error)
  // appends nothing.
  char small[128];
  const int needed = std::snprintf(small, sizeof small, conversionText.c_str(), value);
  if (needed < 0)
    return;
  if (static_cast<std::size_t>(needed) < sizeof small) {
    out.append(small, static_cast<std::size_t>(needed));
    return;
  }
  std::string large(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(large.data(), large.size(), conversionText.c_str(), value);
  out.append(large.data(), static_cast<std::size_t>(needed));
}

// Each case reads the argument at the type that matches the modifier produced by lengthText, so
// snprintf and va_arg agree. hh and h fall to int because char and short are promoted to int when
// passed as varargs.
void appendSigned(std::string& out, std::string conversionText, Length length, va_list& arguments) {
  switch (length) {
  case Length::Long:
    appendFormatted(out, conversionText, va_arg(arguments, long));
    break;
  case Length::LongLong:
    appendFormatted(out, conversionText, va_arg(arguments, long long));
    break;
  case Length::Size:
    // z is read as long and rewritten to l, which keeps the two in step.
    appendFormatted(out, conversionText, va_arg(arguments, long));
    break;
  case Length::Max:
    appendFormatted(out, conversionText, va_arg(arguments, long long));
    break;
  case Length::PtrDiff:
    appendFormatted(out, conversionText, va_arg(arguments, long));
    break;
  default:
    appendFormatted(out, conversionText, va_arg(arguments, int));
    break;
  }
}

void appendUnsigned(std::string& out, std::string conversionText, Length length,
                    va_list& arguments) {
  // Mirrors appendSigned with unsigned types; hh, h and no modifier read unsigned int.
  switch (length) {
  case Length::Long:
    appendFormatted(out, conversionText, va_arg(arguments, unsigned long));
    break;
  case Length::LongLong:
    appendFormatted(out, conversionText, va_arg(arguments, unsigned long long));
    break;
  case Length::Size:
    appendFormatted(out, conversionText, va_arg(arguments, unsigned long));
    break;
  case Length::Max:
    appendFormatted(out, conversionText, va_arg(arguments, unsigned long long));
    break;
  case Length::PtrDiff:
    appendFormatted(out, conversionText, va_arg(arguments, unsigned long));
    break;
  default:
    appendFormatted(out, conversionText, va_arg(arguments, unsigned int));
    break;
  }
}

// Rewrites a length modifier of the input into one snprintf takes with the
// argument types used above (z, j and t become l and ll).
std::string lengthText(Length length) {
  // Returns "" for no modifier, and "L" only matters for floating conversions.
  switch (length) {
  case Length::Char:
    return "hh";
  case Length::Short:
    return "h";
  case Length::Long:
  case Length::Size:
  case Length::PtrDiff:
    return "l";
  case Length::LongLong:
  case Length::Max:
    return "ll";
  case Length::LongDouble:
    return "L";
  default:
    return "";
  }
}

} // namespace

// A single left-to-right pass. Working on a va_copy leaves the caller's list untouched, and each
// conversion consumes its arguments in format order.
std::string formatText(const std::string& format, va_list arguments) {
  va_list args;
  va_copy(args, arguments);
  std::string out;
  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    const char c = format[i++];
    if (c != '%') {
      // Literal bytes are copied one at a time, so UTF-8 in the format passes through unchanged.
      out.push_back(c);
      continue;
    }
    if (i >= n)
      break;
    if (format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // Flags, width and precision are copied, with * replaced by its value.
    std::string conversionText = "%";
    while (i < n && std::strchr("-+ #0'", format[i]) != nullptr)
      conversionText.push_back(format[i++]);
    // A star consumes an int before the conversion's own argument, as printf does, and is written
    // back as digits: "%*d" with 5 and 42 becomes "%5d", giving "   42". A negative star turns
    // into a leading '-', which snprintf reads as left-justification.
    const auto copyNumberOrStar = [&] {
      if (i < n && format[i] == '*') {
        conversionText += std::to_string(va_arg(args, int));
        ++i;
      }
      while (i < n && format[i] >= '0' && format[i] <= '9')
        conversionText.push_back(format[i++]);
    };
    copyNumberOrStar();
    if (i < n && format[i] == '.') {
      conversionText.push_back(format[i++]);
      copyNumberOrStar();
    }
    Length length = Length::None;
    if (i < n && format[i] == 'h') {
      ++i;
      length = Length::Short;
      if (i < n && format[i] == 'h')
        ++i, length = Length::Char;
    } else if (i < n && format[i] == 'l') {
      ++i;
      length = Length::Long;
      if (i < n && format[i] == 'l')
        ++i, length = Length::LongLong;
    } else if (i < n && (format[i] == 'q')) {
      ++i, length = Length::LongLong;
    } else if (i < n && format[i] == 'z') {
      ++i, length = Length::Size;
    } else if (i < n && format[i] == 'j') {
      ++i, length = Length::Max;
    } else if (i < n && format[i] == 't') {
      ++i, length = Length::PtrDiff;
    } else if (i < n && format[i] == 'L') {
      ++i, length = Length::LongDouble;
    }
    if (i >= n)
      break;
    const char conversion = format[i++];
    switch (conversion) {
    case 'd':
    case 'i':
      appendSigned(out, conversionText + lengthText(length) + conversion, length, args);
      break;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      appendUnsigned(out, conversionText + lengthText(length) + conversion, length, args);
      break;
    case 'c':
      // %c always reads an int, because char is promoted to int, and any length modifier is
      // dropped.
      appendFormatted(out, conversionText + 'c', va_arg(args, int));
      break;
    case 's': {
      const char* text = va_arg(args, const char*);
      // A null %s prints "(null)" rather than passing null to snprintf.
      appendFormatted(out, conversionText + 's', text != nullptr ? text : "(null)");
      break;
    }
    case 'p':
      appendFormatted(out, conversionText + 'p', va_arg(args, void*));
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      // Only L reads a long double. l on a float conversion is left out of the text, and a double
      // is read.
      if (length == Length::LongDouble) {
        appendFormatted(out, conversionText + 'L' + conversion, va_arg(args, long double));
      } else {
        appendFormatted(out, conversionText + conversion, va_arg(args, double));
      }
      break;
    case '@':
      // %@ inserts the object's description; flags and width are not applied to it.
      out += describeObject(va_arg(args, CFTypeRef));
      break;
    case 'n':
      // Writing through a caller's pointer from a format is never wanted.
      (void)va_arg(args, void*);
      break;
    default:
      // Unknown conversion: keep its text, consume nothing.
      out += conversionText + lengthText(length) + conversion;
      break;
    }
  }
  // Pairs with the va_copy at the start.
  va_end(args);
  return out;
}

} // namespace corvelmac
