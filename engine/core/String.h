#pragma once
// Engine::cString: the engine's string type over std::string (narrow, UTF-8)
// and std::wstring (wide). Both forms are also thrown as exception values.
// Conversions are total and unbounded; see host/Utf.h for the codec's rules.

#include <string>

namespace Engine {

// Wide text to narrow UTF-8, unbounded.
std::string toNarrow(const std::wstring& text);
// Narrow UTF-8 to wide text; malformed bytes become U+FFFD.
std::wstring toWide(const std::string& text);

template <class Base>
class cString;

// The narrow form also takes a zero-terminated wide text and converts it.
template <>
class cString<std::string> : public std::string {
public:
  using std::string::string;
  cString() = default;
  cString(const std::string& other) : std::string(other) {}
  cString(std::string&& other) : std::string(std::move(other)) {}
  // A null pointer gives the empty text.
  explicit cString(const wchar_t* wide) : std::string(Engine::toNarrow(wide ? wide : L"")) {}

  static std::string toNarrow(const std::wstring& text) { return Engine::toNarrow(text); }
  static std::wstring toWide(const std::string& text) { return Engine::toWide(text); }
};

// The wide form. Search and replace are std::wstring's own find and replace.
template <>
class cString<std::wstring> : public std::wstring {
public:
  using std::wstring::wstring;
  cString() = default;
  cString(const std::wstring& other) : std::wstring(other) {}
  cString(std::wstring&& other) : std::wstring(std::move(other)) {}
  // The decimal text of value: a minus sign when negative, no leading zeros, no grouping.
  explicit cString(int value) : std::wstring(std::to_wstring(value)) {}

  // Lower-cases every character in place with the engine's one fixed mapping
  // (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic; everything else unchanged,
  // whatever the process locale). The length never changes.
  cString& toLower();

  static std::string toNarrow(const std::wstring& text) { return Engine::toNarrow(text); }
  static std::wstring toWide(const std::string& text) { return Engine::toWide(text); }
};

} // namespace Engine
