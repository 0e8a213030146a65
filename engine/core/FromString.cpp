// The Engine::fromString parsers: standard stream extraction in the classic locale,
// always into a temporary so that a failed read leaves the caller's value alone
// (libstdc++ would store 0 or the type's limit on failure).
#include "engine/core/FromString.h"

#include "engine/core/String.h"

#include <cstdint>
#include <ios>
#include <locale>
#include <sstream>

namespace Engine {
namespace {

class cReader {
public:
  explicit cReader(const std::wstring& text) : stream_(text) { stream_.imbue(std::locale::classic()); }

  std::wistream& stream() { return stream_; }

  // Extracts one T; assigns it to value only when the extraction succeeds.
  template <class T>
  bool read(T& value) {
    T temporary{};
    if (!(stream_ >> temporary)) return false;
    value = temporary;
    return true;
  }

  // Skips the one separator character between two values.
  void skipSeparator() { stream_.get(); }

  // Reads count floats separated by one character each; stops at the first failure.
  void readFloats(float* values, int count) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) skipSeparator();
      if (!read(values[i])) return;
    }
  }

private:
  std::wistringstream stream_;
};

template <class T>
T& readSingle(T& out, const std::wstring& text) {
  if (text.empty()) return out;
  cReader reader(text);
  reader.read(out);
  return out;
}

} // namespace

template <> float& fromString<float>(float& out, const std::wstring& text) { return readSingle(out, text); }
template <> double& fromString<double>(double& out, const std::wstring& text) { return readSingle(out, text); }
template <> bool& fromString<bool>(bool& out, const std::wstring& text) { return readSingle(out, text); }
template <> int& fromString<int>(int& out, const std::wstring& text) { return readSingle(out, text); }

template <>
unsigned int& fromString<unsigned int>(unsigned int& out, const std::wstring& text) {
  return readSingle(out, text);
}

template <>
unsigned short& fromString<unsigned short>(unsigned short& out, const std::wstring& text) {
  return readSingle(out, text);
}

template <> long& fromString<long>(long& out, const std::wstring& text) {
  // Read as int32 so that values a 32-bit long cannot hold fail as they would there.
  int32_t value = 0;
  if (text.empty()) return out;
  cReader reader(text);
  if (reader.read(value)) out = value;
  return out;
}

template <> long long& fromString<long long>(long long& out, const std::wstring& text) {
  return readSingle(out, text);
}

template <> unsigned long& fromString<unsigned long>(unsigned long& out, const std::wstring& text) {
  if (text.empty()) return out;
  // Only a lower-case prefix switches to hexadecimal.
  const bool hex = text.size() >= 2 && text[0] == L'0' && text[1] == L'x';
  cReader reader(hex ? text.substr(2) : text);
  if (hex) reader.stream() >> std::hex;
  uint32_t value = 0;   // 32-bit range, as the value's type has on the data's home system
  if (reader.read(value)) out = value;
  return out;
}

template <> cColor& fromString<cColor>(cColor& out, const std::wstring& text) {
  if (text.empty()) return out;
  cReader reader(text);
  reader.stream() >> std::hex;
  uint32_t value = 0;
  if (!reader.read(value)) return out;
  const float scale = 1.0f / 255.0f;
  out.r = static_cast<float>((value >> 16) & 0xFF) * scale;
  out.g = static_cast<float>((value >> 8) & 0xFF) * scale;
  out.b = static_cast<float>(value & 0xFF) * scale;
  if (text.size() > 6) out.a = static_cast<float>((value >> 24) & 0xFF) * scale;
  return out;
}

template <> cVector2& fromString<cVector2>(cVector2& out, const std::wstring& text) {
  float values[2] = {out.x, out.y};
  cReader(text).readFloats(values, 2);
  out.x = values[0];
  out.y = values[1];
  return out;
}

template <>
std::pair<int, int>& fromString<std::pair<int, int>>(std::pair<int, int>& out, const std::wstring& text) {
  cReader reader(text);
  if (!reader.read(out.first)) return out;
  reader.skipSeparator();
  reader.read(out.second);
  return out;
}

template <> FloatTriple& fromString<FloatTriple>(FloatTriple& out, const std::wstring& text) {
  cReader(text).readFloats(out, 3);
  return out;
}

template <> FloatQuad& fromString<FloatQuad>(FloatQuad& out, const std::wstring& text) {
  cReader(text).readFloats(out, 4);
  return out;
}

template <> std::string& fromString<std::string>(std::string& out, const std::wstring& text) {
  if (text.empty()) return out;
  std::istringstream words(cString<std::string>::toNarrow(text));
  words.imbue(std::locale::classic());
  std::string word;
  if (words >> word) out = word;
  return out;
}

template <> std::wstring& fromString<std::wstring>(std::wstring& out, const std::wstring& text) {
  if (!text.empty()) out = text;
  return out;
}

} // namespace Engine
