#pragma once
// The one text codec of the program: UTF-8 <-> wide (UTF-32 on Linux) <-> UTF-16.
// Contract: every conversion is total and never throws. Characters beyond U+FFFF
// become surrogate pairs in UTF-16 and are joined again on the way back; lone
// surrogates pass through unchanged (in UTF-8 as their 3-byte form), so
// wide -> UTF-16 -> wide and wide -> UTF-8 -> wide round trips are exact.
// Malformed UTF-8 bytes decode to U+FFFD, one per bad byte.

#include <cstddef>   // size_t
#include <cstdint>   // uint8_t
#include <string>

namespace host {

std::string wideToUtf8(const std::wstring& text);
std::wstring utf8ToWide(const std::string& text);
std::wstring utf8ToWide(const char* bytes, size_t size);
// The bytes of the UTF-8 character that starts bytes (size > 0): the length of
// its sequence, or 1 for a byte that decodes to U+FFFD.
size_t utf8CharacterLength(const char* bytes, size_t size);

std::u16string wideToUtf16(const std::wstring& text);
std::wstring utf16ToWide(const std::u16string& units);
std::wstring utf16ToWide(const char16_t* units, size_t count);

// UTF-16 little-endian bytes, as Windows keeps wide text in files.
std::string wideToUtf16le(const std::wstring& text, bool withBom = false);
// Reads count units (2 * count bytes) of UTF-16LE; a leading FF FE is not skipped.
std::wstring utf16leToWide(const void* bytes, size_t count);

// Appends the UTF-16 units of one wide character (one or two units).
void appendUtf16(std::u16string& out, wchar_t ch);

} // namespace host
