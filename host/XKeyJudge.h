#pragma once
// Judges each SDL key event by the X key event that made it.
//
// SDL keeps one modifier state for the program and, when the pointer enters
// the window or the window gains the focus, rewrites it from the live
// keyboard (X's KeymapNotify and FocusIn), sending key events of its own for
// the keys that differ. Key events still queued behind that moment then carry
// the live state instead of their own: on a lagging game an Alt+Enter struck
// quickly, while a display switch moves the window away from the pointer and
// back, arrives as an Alt release and then a plain Enter. And on X11, SDL
// reports AltGr (ISO_Level3_Shift) as the right Alt.
//
// Each X event reaches the program as a system event just before the SDL
// events it makes, and an X key event carries the modifiers of its own
// moment. The judge keeps the last one and rewrites the SDL key event's Alt,
// Ctrl and AltGr (KMOD_MODE) from it, by the display's modifier map. A key
// event that follows a keymap or focus event without an X key event of its
// own is SDL's, made from the live keyboard: a key pressed or released while
// the window was away. Key events with no X event before them at all (pushed
// by a test, another video driver) are left as they are.

#include <cstdint>

namespace host {

class XKeyJudge {
public:
  enum class Origin {
    Unknown,       // no X event came before it: judged by its own modifiers
    OwnXEvent,     // its own X key event came just before it
    LiveKeyboard,  // SDL made it from the live keyboard
  };
  struct Judged {
    Origin origin = Origin::Unknown;
    uint16_t mod = 0;  // SDL's KMOD_* bits as the key's own moment had them
  };

  // An event of the window's display (an XEvent*), as SDL passes it on.
  void noteXEvent(const void* xevent);
  // The origin and modifiers of an SDL key event (an SDL_KeyboardEvent*).
  Judged judge(const void* sdlKeyEvent);
  // The queue was taken empty: SDL sends the key events of one X event
  // together with it, so later ones (pushed by a test) come of none.
  void queueEmptied() { last_ = Last::Nothing; }

private:
  enum class Last { Nothing, Key, Reconcile };
  void readModifierMap();
  uint16_t modifiersOf(unsigned state, uint16_t sdlMod) const;

  Last last_ = Last::Nothing;
  unsigned state_ = 0;    // the X key event's modifier state (before the key)
  unsigned keycode_ = 0;  // its key
  void* display_ = nullptr;
  bool mapStale_ = true;
  // The X modifier bits (ShiftMask..Mod5Mask) that Alt and AltGr set, and
  // the keys that set them, as the display's modifier map says.
  unsigned altMask_ = 0, levelThreeMask_ = 0;
  uint8_t keyModifier_[256] = {};  // per keycode: the modifier bits it sets
};

} // namespace host
