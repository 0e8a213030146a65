#pragma once
// Text helpers shared across the engine: the 32-bit name hash, narrow case folding,
// extension and file-name extraction, the "mm:ss" clock text, UTF-8 conversion, XML
// escaping, replace-all and the counted UTF-16 text of binary buffers.
// Single thread: formatTime, getExtension and getFileName return shared static storage.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine {

// The name hash: h = 0; for each unit u, h ^= u + 0x9E3779B9 + (h << 6) + (h >> 2),
// in wrapping 32-bit arithmetic. The empty text hashes to 0.
// Wide forms run over UTF-16 code units, so a character beyond U+FFFF hashes as its
// surrogate pair and keys match files written on a 16-bit wchar_t system. The
// zero-terminated forms stop at the first NUL; a null pointer hashes to 0.
uint32_t hashString(const wchar_t* text);
uint32_t hashString(const std::wstring& text);
// Narrow forms take each byte as a sign-extended signed char (0xE9 adds 0xFFFFFFE9),
// so a name hashes alike narrow and wide only when every character is below 128.
uint32_t hashString(const char* text);
uint32_t hashString(const std::string& text);
// As the narrow form with A-Z lower-cased first (no other byte changes).
uint32_t hashStringNoCase(const std::string& text);

// A-Z become a-z in place; every other byte (UTF-8 included) is unchanged.
void toLowerCase(std::string& text);

// The lower-cased text after the last "." (empty without one). The result lives in a
// static string that the next call overwrites.
const std::string& getExtension(const std::string& path);
// The lower-cased text after the last "/", the whole path without one, empty for a
// path ending in "/". Same static-result rule as getExtension.
const std::string& getFileName(const std::string& path);

// "mm:ss" of the whole seconds (truncated). Negative and NaN times show "00:00";
// from 100 minutes on the text stays "99:59". Points to a static buffer that the
// next call overwrites.
const wchar_t* formatTime(float seconds);

// Wide text to UTF-8 and back through the engine's one codec; malformed UTF-8 bytes
// become U+FFFD, never an error.
void toUtf8(const std::wstring& text, std::string& out);
void fromUtf8(const std::string& text, std::wstring& out);

// A copy of text fit for an XML attribute value: & ' > < " replaced by their entities
// (ampersand first, so the entities' own ampersands are not escaped twice); tab, line
// feed and carriage return as the references &#9; &#10; &#13; so they read back as
// themselves; characters XML 1.0 forbids (other control characters, lone surrogates,
// U+FFFE, U+FFFF, values beyond U+10FFFF) dropped, so the document stays readable.
std::wstring escapeXml(const std::wstring& text);

// Replaces every occurrence of find present before the call, left to right; text
// that a replacement inserts is never searched again. An empty find changes nothing.
void replaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement);

// Counted UTF-16 text: a u32 little-endian count n of UTF-16 units, then the 2n
// bytes of the units (little-endian, no terminator). Surrogate pairs become one wide
// character. A count of 0 leaves out unchanged.
//
// Trusts the buffer to hold the whole text; returns the bytes consumed, 4 + 2n.
size_t readCountedText(const void* bytes, std::wstring& out);
// Bounds-checked form for outside data: returns the bytes consumed, or 0 (out
// unchanged) when the count or the units do not fit in the available bytes.
size_t readCountedText(const void* bytes, size_t available, std::wstring& out);
// Appends text in the same form to out. Throws std::length_error for a text of
// more than 0xFFFFFFFF units.
void writeCountedText(std::string& out, const std::wstring& text);

} // namespace Engine
