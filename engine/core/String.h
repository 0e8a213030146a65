#pragma once
// Engine::cString: the engine's string type over std::string (narrow, UTF-8)
// and std::wstring (wide). Both forms are also thrown as exception values.

#include <string>

namespace Engine {

// Wide text to narrow UTF-8, unbounded.
std::string toNarrow(const std::wstring& text);
// Narrow UTF-8 to wide text.
std::wstring toWide(const std::string& text);

template <class Base>
class cString : public Base {
public:
  using Char = typename Base::value_type;
  using Base::Base;
  cString() = default;
  cString(const Base& other) : Base(other) {}
  cString(Base&& other) : Base(std::move(other)) {}

  static std::string toNarrow(const std::wstring& text) { return Engine::toNarrow(text); }
  static std::wstring toWide(const std::string& text) { return Engine::toWide(text); }
};

// The narrow form also takes a zero-terminated wide text and converts it.
template <>
class cString<std::string> : public std::string {
public:
  using std::string::string;
  cString() = default;
  cString(const std::string& other) : std::string(other) {}
  cString(std::string&& other) : std::string(std::move(other)) {}
  explicit cString(const wchar_t* wide) : std::string(Engine::toNarrow(wide ? wide : L"")) {}

  static std::string toNarrow(const std::wstring& text) { return Engine::toNarrow(text); }
  static std::wstring toWide(const std::string& text) { return Engine::toWide(text); }
};

} // namespace Engine
