// Name hash and text utilities; see TextUtils.h for each contract.
#include "engine/core/TextUtils.h"

#include "host/Utf.h"

#include <cmath>      // Required for: std::isnan
#include <stdexcept>

namespace Engine {
namespace {

constexpr uint32_t kHashMix = 0x9E3779B9u;

inline uint32_t hashStep(uint32_t h, uint32_t unit) { return h ^ (unit + kHashMix + (h << 6) + (h >> 2)); }

// One wide character as its UTF-16 units, the codec's way: values beyond U+10FFFF
// (and negative wchar_t values) count as U+FFFD.
inline uint32_t hashWideChar(uint32_t h, wchar_t ch) {
  uint32_t cp = static_cast<uint32_t>(ch);
  if (cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x10000) return hashStep(h, cp);
  cp -= 0x10000;
  h = hashStep(h, 0xD800 + (cp >> 10));
  return hashStep(h, 0xDC00 + (cp & 0x3FF));
}

// A byte as a sign-extended signed char.
inline uint32_t narrowUnit(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

uint32_t readU32le(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The characters XML 1.0 allows in a document: tab, line feed, carriage return,
// U+0020-U+D7FF, U+E000-U+FFFD and U+10000-U+10FFFF. Lone surrogates, the other
// control characters, U+FFFE and U+FFFF are refused by every conforming parser.
bool isXmlChar(wchar_t ch) {
  const uint32_t u = static_cast<uint32_t>(ch);
  return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
         (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
}

size_t readCountedUnits(const unsigned char* p, uint32_t count, std::wstring& out) {
  if (count != 0) out = host::utf16leToWide(p + 4, count);
  return 4 + size_t{2} * count;
}

} // namespace

uint32_t hashString(const wchar_t* text) {
  uint32_t h = 0;
  if (!text) return h;
  for (; *text; ++text) h = hashWideChar(h, *text);
  return h;
}

uint32_t hashString(const std::wstring& text) {
  uint32_t h = 0;
  for (wchar_t ch : text) h = hashWideChar(h, ch);
  return h;
}

uint32_t hashString(const char* text) {
  uint32_t h = 0;
  if (!text) return h;
  for (; *text; ++text) h = hashStep(h, narrowUnit(*text));
  return h;
}

uint32_t hashString(const std::string& text) {
  uint32_t h = 0;
  for (char c : text) h = hashStep(h, narrowUnit(c));
  return h;
}

uint32_t hashStringNoCase(const std::string& text) {
  uint32_t h = 0;
  for (char c : text) h = hashStep(h, narrowUnit(lowerAscii(c)));
  return h;
}

void toLowerCase(std::string& text) {
  for (char& c : text) c = lowerAscii(c);
}

const std::string& getExtension(const std::string& path) {
  static std::string result;
  const size_t dot = path.rfind('.');
  result = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  toLowerCase(result);
  return result;
}

const std::string& getFileName(const std::string& path) {
  static std::string result;
  const size_t slash = path.rfind('/');
  result = slash == std::string::npos ? path : path.substr(slash + 1);
  toLowerCase(result);
  return result;
}

const wchar_t* formatTime(float seconds) {
  static wchar_t clock[6] = L"00:00";
  constexpr unsigned kLast = 99 * 60 + 59;
  // NOTE: the range checks come before the conversion, which is undefined for
  // negative, NaN and huge values.
  unsigned t = 0;
  if (std::isnan(seconds) || seconds < 0.0f) t = 0;
  else if (seconds >= static_cast<float>(kLast)) t = kLast;
  else t = static_cast<unsigned>(seconds);
  const unsigned m = t / 60;
  const unsigned s = t % 60;
  clock[0] = static_cast<wchar_t>(L'0' + m / 10);
  clock[1] = static_cast<wchar_t>(L'0' + m % 10);
  clock[2] = L':';
  clock[3] = static_cast<wchar_t>(L'0' + s / 10);
  clock[4] = static_cast<wchar_t>(L'0' + s % 10);
  clock[5] = L'\0';
  return clock;
}

void toUtf8(const std::wstring& text, std::string& out) { out = host::wideToUtf8(text); }

void fromUtf8(const std::string& text, std::wstring& out) { out = host::utf8ToWide(text); }

std::wstring escapeXml(const std::wstring& text) {
  // Order matters: the ampersand first.
  static const wchar_t* const kEscapes[][2] = {
      {L"&", L"&amp;"}, {L"'", L"&apos;"}, {L">", L"&gt;"}, {L"<", L"&lt;"}, {L"\"", L"&quot;"},
  };
  std::wstring copy = text;
  for (const auto& pair : kEscapes) replaceAll(copy, pair[0], pair[1]);

  // Every caller writes an attribute value. A character XML 1.0 forbids would make
  // the whole file unreadable (and a player's file lost), so it is dropped. Tab, line
  // feed and carriage return are allowed but a parser reads them back as blanks when
  // they stand in an attribute as they are, so they become character references.
  std::wstring out;
  out.reserve(copy.size());
  for (wchar_t ch : copy) {
    if (ch == L'\t') {
      out += L"&#9;";
    } else if (ch == L'\n') {
      out += L"&#10;";
    } else if (ch == L'\r') {
      out += L"&#13;";
    } else if (isXmlChar(ch)) {
      out += ch;
    }
  }
  return out;
}

void replaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement) {
  // An empty find would match at every position without ever advancing past input.
  if (find.empty()) return;
  size_t p = 0;
  while ((p = text.find(find, p)) != std::wstring::npos) {
    text.replace(p, find.size(), replacement);
    p += replacement.size();
  }
}

size_t readCountedText(const void* bytes, std::wstring& out) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return readCountedUnits(p, readU32le(p), out);
}

size_t readCountedText(const void* bytes, size_t available, std::wstring& out) {
  if (!bytes || available < 4) return 0;
  const auto* p = static_cast<const unsigned char*>(bytes);
  const uint32_t count = readU32le(p);
  if ((available - 4) / 2 < count) return 0;
  return readCountedUnits(p, count, out);
}

void writeCountedText(std::string& out, const std::wstring& text) {
  const std::string units = host::wideToUtf16le(text);
  const size_t count = units.size() / 2;
  if (count > 0xFFFFFFFFu) throw std::length_error("writeCountedText: text longer than 0xFFFFFFFF UTF-16 units");
  for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xFF);
  out += units;
}

} // namespace Engine
