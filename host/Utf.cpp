// UTF-8 / UTF-32 / UTF-16 conversions; see Utf.h for the contract.
#include "host/Utf.h"

namespace host {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The lead byte carries the length mark and the top bits, and each following byte carries six
// more, highest first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
  // A negative wchar_t arrives here as a huge unsigned value, so this test catches it too.
  if (cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // NOTE: lone surrogates (D800-DFFF) are encoded like any BMP value on purpose.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The character at p (size > 0 bytes) into cp; returns its bytes. A byte that
// does not start a well-formed sequence is U+FFFD alone.
size_t decodeUtf8(const uint8_t* p, size_t size, uint32_t& cp) {
  const uint8_t b = p[0];
  size_t len;
  uint32_t minimum = 0;
  cp = b;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; minimum = 0x80; }
  else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; minimum = 0x800; }
  else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; minimum = 0x10000; }
  else len = 0;
  // The length test must come before the loop, which reads p[k] up to len - 1. A sequence cut off
  // by the end of the input therefore fails without reading past it.
  bool ok = len != 0 && len <= size;
  for (size_t k = 1; ok && k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) ok = false;
    else cp = (cp << 6) | (p[k] & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 yields 0, below 0x80, so C0 is replaced alone and 80
  // is then decoded, and replaced, by the next call. Surrogate values are let through, matching
  // what appendUtf8 writes.
  if (ok && cp >= minimum && cp <= 0x10FFFF) return len;
  cp = kReplacement;
  return 1;
}

bool isHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

std::string wideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t ch : text) appendUtf8(out, static_cast<uint32_t>(ch));
  return out;
}

std::wstring utf8ToWide(const std::string& text) { return utf8ToWide(text.data(), text.size()); }

std::wstring utf8ToWide(const char* bytes, size_t size) {
  std::wstring out;
  // Each character uses up at least one byte, so size is an upper bound on the result's length.
  out.reserve(size);
  for (size_t i = 0; i < size;) {
    uint32_t cp;
    // The step is at least 1 and at most size - i, so the loop always advances and ends exactly at
    // size.
    i += decodeUtf8(reinterpret_cast<const uint8_t*>(bytes) + i, size - i, cp);
    out += static_cast<wchar_t>(cp);
  }
  return out;
}

size_t utf8CharacterLength(const char* bytes, size_t size) {
  uint32_t cp;
  return decodeUtf8(reinterpret_cast<const uint8_t*>(bytes), size, cp);
}

void appendUtf16(std::u16string& out, wchar_t ch) {
  uint32_t cp = static_cast<uint32_t>(ch);
  if (cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The remaining 20 bits are split in two halves of ten. U+1F600 leaves 0xF600, giving D83D and
    // DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

std::u16string wideToUtf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t ch : text) appendUtf16(out, ch);
  return out;
}

std::wstring utf16ToWide(const std::u16string& units) { return utf16ToWide(units.data(), units.size()); }

std::wstring utf16ToWide(const char16_t* units, size_t count) {
  std::wstring out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = units[i];
    // The bound is tested before units[i + 1] is read. A high half without its partner is emitted
    // alone, and the next unit is examined afresh, so it can still start a pair.
    if (isHigh(u) && i + 1 < count && isLow(units[i + 1])) {
      out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      out += static_cast<wchar_t>(u);
    }
  }
  return out;
}

std::string wideToUtf16le(const std::wstring& text, bool withBom) {
  const std::u16string units = wideToUtf16(text);
  std::string out;
  out.reserve(units.size() * 2 + 2);
  if (withBom) out += "\xFF\xFE";
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::wstring utf16leToWide(const void* bytes, size_t count) {
  // Units are put together byte by byte, low byte first, so the source needs no alignment and the
  // host's byte order does not matter.
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::u16string units(count, u'\0');
  for (size_t i = 0; i < count; ++i)
    units[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return utf16ToWide(units);
}

} // namespace host
