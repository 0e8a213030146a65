#pragma once
// Engine::fromString: turns the wide text of a data-document attribute or a
// configuration value into a typed value. `out` holds the caller's default on entry
// and keeps it when the text is empty or does not begin with a value; the parsers
// never throw and never report failure. Numbers use the classic locale (point ".").

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

#include <string>
#include <utility>   // Required for: std::pair

namespace Engine {

// Only the value types specialised below can be parsed.
template <class T>
T& fromString(T& out, const std::wstring& text) = delete;

// One number each: leading white space is skipped and reading stops at the first
// character that cannot continue the number ("12ab" gives 12). A number out of the
// type's range fails. NOTE: a float followed by "e" without exponent digits fails.
template <> float& fromString<float>(float& out, const std::wstring& text);
template <> double& fromString<double>(double& out, const std::wstring& text);
// "0" is false and "1" is true; any other number and the words true/false fail.
template <> bool& fromString<bool>(bool& out, const std::wstring& text);
template <> int& fromString<int>(int& out, const std::wstring& text);
template <> unsigned int& fromString<unsigned int>(unsigned int& out, const std::wstring& text);
template <> unsigned short& fromString<unsigned short>(unsigned short& out, const std::wstring& text);
// Long values are 32-bit: a number outside int32 fails.
template <> long& fromString<long>(long& out, const std::wstring& text);
// The 64-bit integer. std::int64_t is `long` on this platform and so gets the
// 32-bit rule above; use long long for 64-bit values.
template <> long long& fromString<long long>(long long& out, const std::wstring& text);
// Decimal, or hexadecimal after a leading lower-case "0x" ("0X1F" reads as 0).
// Unsigned long values are 32-bit: a number above 0xFFFFFFFF fails.
template <> unsigned long& fromString<unsigned long>(unsigned long& out, const std::wstring& text);

// One hexadecimal number. A text of at most 6 characters is RRGGBB and keeps the
// alpha; a longer one is AARRGGBB. The count is of the whole text, so "0x" plus six
// digits is read as AARRGGBB with alpha 0. Each channel is its byte times 1/255.
// A text that holds no hexadecimal number keeps the colour.
template <> cColor& fromString<cColor>(cColor& out, const std::wstring& text);

// Multi-value forms: the values are separated by exactly one character of any kind
// (a blank or a comma alike), after which white space is skipped. When a component
// fails, it and every later one keep their previous values; earlier ones are set.
template <> cVector2& fromString<cVector2>(cVector2& out, const std::wstring& text);
template <> std::pair<int, int>& fromString<std::pair<int, int>>(std::pair<int, int>& out,
                                                                 const std::wstring& text);
using FloatTriple = float[3];
using FloatQuad = float[4];
template <> FloatTriple& fromString<FloatTriple>(FloatTriple& out, const std::wstring& text);
template <> FloatQuad& fromString<FloatQuad>(FloatQuad& out, const std::wstring& text);

// The first white-space-delimited word of the text, in UTF-8.
template <> std::string& fromString<std::string>(std::string& out, const std::wstring& text);
// The whole text, unchanged.
template <> std::wstring& fromString<std::wstring>(std::wstring& out, const std::wstring& text);

} // namespace Engine
