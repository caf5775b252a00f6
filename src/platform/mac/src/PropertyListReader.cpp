/*
 * Parses XML property-list text into Core Foundation objects by recursive descent over a
 * string_view with one cursor. readXmlPropertyList strips a UTF-8 byte-order mark and runs a
 * Reader, which reads an optional plist wrapper around exactly one value and refuses anything
 * after it but white space, comments, processing instructions and declarations. readValue
 * dispatches on each opening tag to booleans, dictionaries, arrays or leaf elements whose text
 * readText decodes, and makeInteger, makeReal and makeData turn that text into numbers and bytes.
 * Every failure returns null, and the Owned guard releases partly built objects as the failure
 * unwinds, so only a complete result is handed out as a new reference.
 */
#include "PropertyListReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CFObject.h"
#include "CorvelMac/HostSupport.h"

namespace corvelmac {
namespace {

// Deeper nesting than any real property list; it bounds the recursion.
constexpr int kMaxDepth = 128;

// Releases a CF object on scope exit unless handed on.
class Owned {
public:
  explicit Owned(CFTypeRef object = nullptr) : mObject(object) {}
  ~Owned() { CFRelease(mObject); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  CFTypeRef get() const { return mObject; }
  // Hands the reference to the caller and empties the guard so the destructor leaves it alone;
  // readDocument, readDictionary and readArray call this only once their result is complete.
  CFTypeRef release() {
    CFTypeRef object = mObject;
    mObject = nullptr;
    return object;
  }

private:
  CFTypeRef mObject;
};

// Holds the text and one read position; each read method advances mPos past what it accepted, and
// a failed read leaves mPos wherever it stopped, since any failure abandons the whole document.
class Reader {
public:
  explicit Reader(std::string_view text) : mText(text) {}

  // Accepts a bare value or one wrapped in <plist ...>...</plist>; attributes on the plist tag are
  // ignored because peekTag keeps only the name.
  CFPropertyListRef readDocument() {
    skipMisc();
    bool wrapped = false;
    Tag tag;
    // Empty text, or text whose first non-blank character is not '<', yields null.
    if (!peekTag(tag))
      return nullptr;
    if (tag.name == "plist" && !tag.closing) {
      consumeTag(tag);
      wrapped = true;
      // <plist/> holds no value and is refused.
      if (tag.selfClosing)
        return nullptr;
    }
    // The guard releases the value if the closing plist tag or the trailing text turns out wrong.
    Owned value(readValue(0));
    if (value.get() == nullptr)
      return nullptr;
    skipMisc();
    if (wrapped) {
      if (!peekTag(tag) || tag.name != "plist" || !tag.closing)
        return nullptr;
      consumeTag(tag);
      skipMisc();
    }
    // Anything left over, such as a second value, makes the whole document fail.
    if (mPos != mText.size())
      return nullptr;
    return value.release();
  }

private:
  // One parsed tag; keeping end lets a caller peek at a tag and decide before moving mPos onto it.
  struct Tag {
    std::string name;
    bool closing = false;
    bool selfClosing = false;
    std::size_t end = 0; // position after '>'
  };

  // Skips white space, comments, processing instructions and declarations.
  void skipMisc() {
    for (;;) {
      while (mPos < mText.size() && std::strchr(" \t\r\n", mText[mPos]) != nullptr)
        ++mPos;
      // An unterminated comment or instruction makes skipPast jump to the end of the text, so the
      // parse then finds no tag and fails.
      if (startsWith("<!--")) {
        skipPast("-->");
      } else if (startsWith("<?")) {
        skipPast("?>");
      } else if (startsWith("<!") && !startsWith("<![CDATA[")) {
        skipPast(">");
      } else {
        return;
      }
    }
  }
  bool startsWith(std::string_view prefix) const {
    // substr clamps at the end of the text, so a tail shorter than the prefix simply compares
    // unequal.
    return mText.substr(mPos, prefix.size()) == prefix;
  }
  void skipPast(std::string_view terminator) {
    const std::size_t found = mText.find(terminator, mPos);
    // A missing terminator moves to the end of the text rather than failing here.
    mPos = found == std::string_view::npos ? mText.size() : found + terminator.size();
  }

  // Reads the tag at mPos without moving; it fails unless mPos is at '<' with a later '>'. For
  // "</dict>" the name is dict with closing set, for "<true/>" it is true with selfClosing set,
  // and everything after the first white space is dropped.
  bool peekTag(Tag& tag) const {
    if (mPos >= mText.size() || mText[mPos] != '<')
      return false;
    const std::size_t close = mText.find('>', mPos);
    if (close == std::string_view::npos)
      return false;
    std::string_view inside = mText.substr(mPos + 1, close - mPos - 1);
    tag = Tag{};
    if (!inside.empty() && inside.front() == '/') {
      tag.closing = true;
      inside.remove_prefix(1);
    }
    if (!inside.empty() && inside.back() == '/') {
      tag.selfClosing = true;
      inside.remove_suffix(1);
    }
    const std::size_t nameEnd = inside.find_first_of(" \t\r\n");
    tag.name = std::string(inside.substr(0, nameEnd));
    tag.end = close + 1;
    // A tag such as "< dict>" or "</>" has an empty name and is rejected.
    return !tag.name.empty();
  }
  void consumeTag(const Tag& tag) { mPos = tag.end; }

  // Character data up to the next '<' (CDATA sections included), entities decoded.
  bool readText(std::string& out) {
    out.clear();
    while (mPos < mText.size()) {
      if (startsWith("<![CDATA[")) {
        // The 9 skips the "<![CDATA[" opener and the 3 below skips "]]>"; CDATA text is copied
        // raw, with no entity decoding.
        const std::size_t end = mText.find("]]>", mPos + 9);
        if (end == std::string_view::npos)
          return false;
        out.append(mText.substr(mPos + 9, end - mPos - 9));
        mPos = end + 3;
        continue;
      }
      const char c = mText[mPos];
      if (c == '<')
        return true;
      if (c != '&') {
        out.push_back(c);
        ++mPos;
        continue;
      }
      const std::size_t semicolon = mText.find(';', mPos);
      // A bare '&', or more than 12 characters from '&' to ';', fails the read.
      if (semicolon == std::string_view::npos || semicolon - mPos > 12)
        return false;
      if (!appendEntity(mText.substr(mPos + 1, semicolon - mPos - 1), out))
        return false;
      mPos = semicolon + 1;
    }
    // Running out of text before a '<' means no closing tag can follow, so this also fails.
    return false;
  }

  // Decodes the five predefined XML entities and numeric references such as "#233" or "#xE9"; any
  // other name fails.
  static bool appendEntity(std::string_view name, std::string& out) {
    if (name == "lt")
      return out.push_back('<'), true;
    if (name == "gt")
      return out.push_back('>'), true;
    if (name == "amp")
      return out.push_back('&'), true;
    if (name == "quot")
      return out.push_back('"'), true;
    if (name == "apos")
      return out.push_back('\''), true;
    if (name.size() < 2 || name[0] != '#')
      return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty())
      return false;
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // strtoul must consume every digit; zero, values past U+10FFFF and UTF-16 surrogates are
    // refused, so only encodable scalar values reach appendUtf8.
    if (*end != '\0' || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    appendUtf8(static_cast<std::uint32_t>(code), out);
    return true;
  }
  // Chooses 1 to 4 bytes by range; e.g. U+00E9 is under 0x800, giving 0xC0 | 3 = 0xC3 and 0x80 |
  // 0x29 = 0xA9.
  static void appendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // The text of a simple element whose opening tag was consumed, and its closing tag.
  bool readElementText(const std::string& name, std::string& out) {
    if (!readText(out))
      return false;
    Tag tag;
    // The closing tag must match the opening name exactly; an element nested inside a leaf element
    // fails here because readText stops at its '<'.
    if (!peekTag(tag) || !tag.closing || tag.name != name)
      return false;
    consumeTag(tag);
    return true;
  }

  CFPropertyListRef readValue(int depth) {
    // Each container passes depth + 1, so with kMaxDepth 128 a value nested 129 levels below the
    // top value fails instead of recursing further.
    if (depth > kMaxDepth)
      return nullptr;
    skipMisc();
    Tag tag;
    // A closing tag where a value belongs, such as a key with no value before </dict>, fails.
    if (!peekTag(tag) || tag.closing)
      return nullptr;
    consumeTag(tag);
    if (tag.name == "true" || tag.name == "false") {
      // Both <true/> and <true></true> are accepted; any text inside is read and discarded.
      if (!tag.selfClosing) {
        std::string ignored;
        if (!readElementText(tag.name, ignored))
          return nullptr;
      }
      // The shared boolean constants are retained so the caller owns a reference exactly as with
      // every other result.
      return CFRetain(tag.name == "true" ? kCFBooleanTrue : kCFBooleanFalse);
    }
    if (tag.name == "dict")
      return tag.selfClosing ? emptyDictionary() : readDictionary(depth);
    if (tag.name == "array")
      return tag.selfClosing ? emptyArray() : readArray(depth);
    // Leaf elements share this path; a self-closing one such as <string/> has empty text, which
    // gives an empty string or empty data but a null integer or real.
    std::string text;
    if (!tag.selfClosing && !readElementText(tag.name, text))
      return nullptr;
    if (tag.name == "string")
      return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (tag.name == "integer")
      return makeInteger(text);
    if (tag.name == "real")
      return makeReal(text);
    if (tag.name == "data")
      return makeData(text);
    // Any other element name, such as <date>, fails the whole document.
    return nullptr;
  }

  // Self-closing <dict/> and <array/> become immutable empty containers with the standard
  // retaining callbacks.
  static CFPropertyListRef emptyDictionary() {
    return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
  }
  static CFPropertyListRef emptyArray() {
    return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  }

  // Reads key/value pairs until </dict>, the opening tag being already consumed; a repeated key
  // replaces the earlier value, as CFDictionarySetValue does.
  CFPropertyListRef readDictionary(int depth) {
    Owned dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks));
    // Owned stores a const CFTypeRef, so the mutable handle is cast back for CFDictionarySetValue.
    auto* mutableDict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(dict.get()));
    for (;;) {
      skipMisc();
      Tag tag;
      if (!peekTag(tag))
        return nullptr;
      // The tag is consumed before it is checked; on failure the position no longer matters
      // because the document is abandoned.
      consumeTag(tag);
      if (tag.closing && tag.name == "dict")
        break;
      if (tag.name != "key" || tag.closing)
        return nullptr;
      std::string keyText;
      // <key/> gives an empty-string key.
      if (!tag.selfClosing && !readElementText("key", keyText))
        return nullptr;
      Owned key(CFStringCreateWithCString(nullptr, keyText.c_str(), kCFStringEncodingUTF8));
      Owned value(readValue(depth + 1));
      // Both guards release what was made if either part failed; on success the dictionary takes
      // its own references through its callbacks and the guards drop theirs.
      if (key.get() == nullptr || value.get() == nullptr)
        return nullptr;
      CFDictionarySetValue(mutableDict, key.get(), value.get());
    }
    return dict.release();
  }

  // Tags are only peeked here so that readValue consumes each element's opening tag itself; any
  // closing tag other than </array> fails.
  CFPropertyListRef readArray(int depth) {
    Owned array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    auto* mutableArray = static_cast<CFMutableArrayRef>(const_cast<void*>(array.get()));
    for (;;) {
      skipMisc();
      Tag tag;
      if (!peekTag(tag))
        return nullptr;
      if (tag.closing) {
        if (tag.name != "array")
          return nullptr;
        consumeTag(tag);
        break;
      }
      Owned value(readValue(depth + 1));
      if (value.get() == nullptr)
        return nullptr;
      CFArrayAppendValue(mutableArray, value.get());
    }
    return array.release();
  }

  // Strips XML white space from both ends; all-blank text becomes empty.
  static std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
      return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
  }

  // Decimal, or hex with a 0x prefix: "0x1F" goes to strtoll in base 16 and gives 31; trailing
  // characters or a value outside long long fail.
  static CFPropertyListRef makeInteger(const std::string& raw) {
    const std::string text = trimmed(raw);
    if (text.empty())
      return nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    // Cleared first so the ERANGE test reflects only this call.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (*end != '\0' || errno == ERANGE)
      return nullptr;
    const SInt64 wide = value;
    return CFNumberCreate(nullptr, kCFNumberSInt64Type, &wide);
  }

  static CFPropertyListRef makeReal(const std::string& raw) {
    const std::string text = trimmed(raw);
    if (text.empty())
      return nullptr;
    char* end = nullptr;
    // Any form strtod accepts is taken, provided nothing follows it.
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0')
      return nullptr;
    return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
  }

  // Maps the standard base64 alphabet to 0..63; -1 marks any other character.
  static int base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
      return c - 'A';
    if (c >= 'a' && c <= 'z')
      return c - 'a' + 26;
    if (c >= '0' && c <= '9')
      return c - '0' + 52;
    if (c == '+')
      return 62;
    if (c == '/')
      return 63;
    return -1;
  }

  // Shifts 6 bits per character into buffer and emits a byte whenever 8 or more are pending; fewer
  // than 8 leftover bits are dropped. E.g. "TWE=": T=19 and W=22 give 12 bits and byte (1238 >> 4)
  // & 0xFF = 77 ('M'); E=4 gives byte (79236 >> 2) & 0xFF = 97 ('a'); '=' then ends the data,
  // giving "Ma".
  static CFPropertyListRef makeData(const std::string& text) {
    std::string bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
    bool padding = false;
    for (const char c : text) {
      // White space anywhere inside the data is skipped.
      if (std::strchr(" \t\r\n", c) != nullptr)
        continue;
      if (c == '=') {
        padding = true;
        continue;
      }
      const int value = base64Value(c);
      // After the first '=' only more '=' or white space may follow; any other character fails.
      if (value < 0 || padding)
        return nullptr;
      // High bits shifted out of buffer do not matter, since only the byte just below the pending
      // bit count is read.
      buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
      }
    }
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
  }

  // A view, so the text given to the constructor must outlive the Reader.
  std::string_view mText;
  // Index of the next unread character; each step that moves it stops at mText.size() at most.
  std::size_t mPos = 0;
};

} // namespace

CFPropertyListRef readXmlPropertyList(std::string_view text) {
  // Editors on some systems start UTF-8 files with a byte-order mark; XML
  // allows one before the declaration.
  constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8ByteOrderMark))
    text.remove_prefix(kUtf8ByteOrderMark.size());
  // std::string allocation failures throw; catching them keeps exceptions out of the C entry
  // point, while Owned releases any partial result during unwinding.
  try {
    return Reader(text).readDocument();
  } catch (const std::exception&) {
    return nullptr; // out of memory
  }
}

} // namespace corvelmac

// Null bytes or a non-positive length return null without parsing; otherwise the caller's buffer
// is viewed in place for the parse.
extern "C" CFPropertyListRef CorvelMacPropertyListCreateFromXML(const UInt8* bytes,
                                                                CFIndex length) {
  if (bytes == nullptr || length <= 0)
    return nullptr;
  return corvelmac::readXmlPropertyList(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
}
