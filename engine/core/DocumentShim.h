/*
 * Turns attribute texts into numbers, flags and pairs, and names into 32-bit hashes. Most
 * single-value fromString overloads go straight through shim::extract; the bool and unsigned long
 * ones add their own rules around it, and the two-part ones run their own stream. Each overload
 * returns the reference it was given, and a part that does not convert keeps the caller's value,
 * so callers set their default first.
 */
#pragma once
// Stand-ins for the text helpers (vector, colour, name hash, attribute parsers)
// until the shared ones are in the tree; the data documents only need these.
// Remove this file and include the shared headers instead once they exist.

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "host/Utf.h"

namespace Engine {

struct cVector2 {
  float x = 0.0f;
  float y = 0.0f;
  cVector2() = default;
  cVector2(float ax, float ay) : x(ax), y(ay) {}
  bool operator==(const cVector2& o) const { return x == o.x && y == o.y; }
};

struct cColor {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// Works on 16-bit units, not on wchar_t, whose size differs between platforms. Each step mixes in
// the previous h, so order counts; null or empty text gives 0.
inline uint32_t hashString(const wchar_t* text) {
  uint32_t h = 0;
  std::u16string units;
  for (; text && *text; ++text) host::appendUtf16(units, *text);
  for (char16_t u : units) h ^= uint32_t(u) + 0x9E3779B9u + (h << 6) + (h >> 2);
  return h;
}
// Going through c_str() ends the hash at the first embedded null character.
inline uint32_t hashString(const std::wstring& text) { return hashString(text.c_str()); }

namespace shim {
template <class T>
T& extract(T& out, const std::wstring& text) {
  if (text.empty()) return out;
  std::wistringstream in(text);
  in.imbue(std::locale::classic());
  T value{};
  if (in >> value) out = value;
  return out;
}
} // namespace shim

inline float& fromString(float& out, const std::wstring& t) { return shim::extract(out, t); }
inline double& fromString(double& out, const std::wstring& t) { return shim::extract(out, t); }
inline int& fromString(int& out, const std::wstring& t) { return shim::extract(out, t); }
inline unsigned& fromString(unsigned& out, const std::wstring& t) { return shim::extract(out, t); }
inline long& fromString(long& out, const std::wstring& t) { return shim::extract(out, t); }
inline long long& fromString(long long& out, const std::wstring& t) { return shim::extract(out, t); }
inline bool& fromString(bool& out, const std::wstring& t) {
  // 2 stands for "nothing read": a failed read, like any number other than 0 and 1, leaves out
  // alone.
  long v = 2;
  shim::extract(v, t);
  if (v == 0 || v == 1) out = v == 1;
  return out;
}
inline unsigned long& fromString(unsigned long& out, const std::wstring& t) {
  // Only a lower-case "0x" selects hexadecimal: "0x1F" gives 31.
  if (t.size() >= 2 && t[0] == L'0' && t[1] == L'x') {
    std::wistringstream in(t.substr(2));
    unsigned long v;
    if (in >> std::hex >> v) out = v;
    return out;
  }
  return shim::extract(out, t);
}
inline std::pair<int, int>& fromString(std::pair<int, int>& out, const std::wstring& t) {
  std::wistringstream in(t);
  int a, b;
  if (!(in >> a)) return out;
  out.first = a;
  // Skips exactly one separator, whatever it is: "3,4" and "3;4" both give 3 and 4. With "3" alone
  // the second read fails and out.second is kept.
  in.get();
  if (in >> b) out.second = b;
  return out;
}
inline cVector2& fromString(cVector2& out, const std::wstring& t) {
  std::wistringstream in(t);
  in.imbue(std::locale::classic());
  float a, b;
  if (!(in >> a)) return out;
  // x is stored before y is tried, so a text with one number changes x only.
  out.x = a;
  in.get();
  if (in >> b) out.y = b;
  return out;
}

} // namespace Engine
