// The keyboard layout's language from the locale; see KeyboardLayout.h.
#include "host/KeyboardLayout.h"

#include <cstdlib>  // Required for: getenv()
#include <cstring>  // Required for: strncmp()
#include <initializer_list>

namespace host {

uint16_t keyboardLanguage() {
  // The precedence the C library gives the character-type category.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::strncmp(value, "he", 2) == 0 ? LANGUAGE_HEBREW : 0;
  }
  return 0;
}

} // namespace host
