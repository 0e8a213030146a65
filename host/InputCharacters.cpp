// Character messages from SDL events; see InputCharacters.h.
#include "host/InputCharacters.h"

#include <SDL.h>

#include "host/Utf.h"

namespace host {
namespace input {
namespace {

char16_t controlCharacter(const SDL_Keysym& key) {
  if (key.mod & KMOD_ALT) return 0;
  switch (key.sym) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    default: break;
  }
  if ((key.mod & KMOD_CTRL) == 0) return 0;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return char16_t(key.sym - SDLK_a + 1);
  // Layouts whose letter keys carry other scripts: Windows still uses the
  // key's Latin letter for Ctrl combinations.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
    return char16_t(key.scancode - SDL_SCANCODE_A + 1);
  return 0;
}

} // namespace

std::u16string charactersFromSdlEvent(const void* sdlEvent) {
  std::u16string units;
  if (sdlEvent == nullptr) return units;
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  if (e.type == SDL_KEYDOWN) {
    if (const char16_t ch = controlCharacter(e.key.keysym)) units.push_back(ch);
  } else if (e.type == SDL_TEXTINPUT) {
    for (const wchar_t ch : utf8ToWide(e.text.text)) {
      const uint32_t cp = static_cast<uint32_t>(ch);
      if (cp < 0x20 || cp == 0x7F || cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return units;
}

} // namespace input
} // namespace host
