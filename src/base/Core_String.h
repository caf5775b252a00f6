// Core_String: growable NUL-terminated text. An empty string reads as "".
#pragma once

#include <cstring>
#include <string>

class Core_String {
public:
  Core_String() = default;
  explicit Core_String(const char* text) { Set(text); }

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }

  // A null text clears the string.
  void Set(const char* text) { mText.assign(text ? text : ""); }
  // Copies at most n bytes, stopping early at a NUL.
  void Set(const char* text, int n) {
    mText.clear();
    if (!text || n <= 0) {
      return;
    }
    mText.assign(text, strnlen(text, static_cast<size_t>(n)));
  }
  void Append(const char* text) { mText.append(text ? text : ""); }
  void Clear() { mText.clear(); }

  // Keeps the first n characters.
  void SetLength(int n) {
    if (n >= 0 && n < GetLength()) {
      mText.resize(static_cast<size_t>(n));
    }
  }
  // Removes the character at idx, if there is one.
  void DeleteChar(int idx) {
    if (idx >= 0 && idx < GetLength()) {
      mText.erase(static_cast<size_t>(idx), 1);
    }
  }

  bool operator==(const char* text) const { return mText == (text ? text : ""); }

private:
  std::string mText;
};
