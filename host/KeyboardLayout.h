#pragma once
// The language of the active keyboard layout, as a Windows language identifier
// (the low 16 bits of a keyboard layout handle). Linux has no per-thread layout
// the program can read, so it is derived from the locale: a Hebrew locale gives
// 0x040D, any other 0.

#include <cstdint>

namespace host {

// Windows' identifier of Hebrew.
constexpr uint16_t LANGUAGE_HEBREW = 0x040D;

// From the first non-empty of $LC_ALL, $LC_CTYPE and $LANG: LANGUAGE_HEBREW when
// it starts with "he" (he_IL.UTF-8, he), else 0. Read at every call.
uint16_t keyboardLanguage();

} // namespace host
