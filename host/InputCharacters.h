#pragma once
// The characters a window's event gives, as Windows' character messages carry
// them: UTF-16 units of typed text in arrival order, plus the control characters
// that SDL's text input leaves out (backspace 0x08, tab 0x09, enter 0x0D, escape
// 0x1B, Ctrl+A..Z 0x01..0x1A), made from key presses. The window procedure
// queues each unit on the input service.

#include <string>

namespace host {
namespace input {

// The units one SDL event (an SDL_Event*) gives, in order; empty for events that
// give none. Key presses with Alt held give none (Windows sends those as system
// keys). Text characters beyond U+FFFF are dropped: the fonts are keyed by
// 16-bit units. Control characters inside text events are dropped too, since
// the key presses above already give them.
std::u16string charactersFromSdlEvent(const void* sdlEvent);

} // namespace input
} // namespace host
