#pragma once
// Judges each SDL key event by the X server's own event stream.
//
// SDL keeps one keyboard state for the program and, when the pointer enters
// the window or the window gains the focus, rewrites it from the live
// keyboard (XQueryKeymap), sending key events of its own for the keys that
// differ. On a lagging program the live keyboard is already past the X events
// still queued: a Return held after Alt+Enter comes up there early, so SDL
// releases it, and the Return repeats still queued then reach SDL as fresh
// presses with Alt up. SDL's modifier state has the same fault, and on X11
// SDL reports AltGr (ISO_Level3_Shift) as the right Alt.
//
// So the judge follows the stream instead. Each X event reaches the program
// as a system event just before the SDL events it makes. A KeyPress of a key
// the stream has down is a repeat; a KeyRelease is the key's release; a
// KeymapNotify (sent after every EnterNotify and FocusIn) carries the keys
// down at its point of the stream: a key down there that the stream had up
// was pressed while the window was away, and is the window's (taken) until
// its release. A key the window took stays taken until the stream shows it
// up. The modifiers of a key event are its own X event's. (SDL asks the
// server for detectable auto-repeat, which sends a held key's repeats as
// presses alone, without a release between them.)
//
// SDL's own key events (its reconciliation with the live keyboard, and its
// reset when the focus goes) reach no one, and the releases of the keys a
// screen saw pressed are made here, at the X event that shows them up: SDL
// drops an X release of a key its live view already has up. Key events with
// no X event before them (pushed by a test, another video driver, a key an
// input method filtered) are left to the caller, as SDL gives them.

#include <cstdint>
#include <vector>

namespace host {

class XKeyJudge {
public:
  enum class Origin {
    Unknown,    // no X event of its own came just before it
    OwnXEvent,  // its own X key event came just before it
    Sdl,        // SDL made it itself (reconciliation, focus reset)
  };
  struct Judged {
    Origin origin = Origin::Unknown;
    uint16_t mod = 0;     // SDL's KMOD_* bits as the key's own moment had them
    bool repeat = false;  // a press of a key the stream had down already
    bool taken = false;   // the key is the window's: the event reaches no one
  };
  // A key the stream shows up whose press a screen got: its release.
  struct Release {
    int scancode = 0;  // SDL's
    int32_t sym = 0;   // SDL's key code, as at the press
    uint16_t mod = 0;
  };

  // An event of the window's display (an XEvent*), as SDL passes it on;
  // the releases it shows are added to released.
  void noteXEvent(const void* xevent, std::vector<Release>& released);
  // The origin, modifiers and repeat of an SDL key event (an SDL_KeyboardEvent*).
  Judged judge(const void* sdlKeyEvent);
  // The press judged last reached a screen (its release will), or the window
  // took it (nothing of the key reaches a screen until it comes up).
  void handedOn(const void* sdlKeyEvent);
  void take();
  // SDL gave the keyboard focus away: the keys a screen saw pressed are no
  // screen's any more, and their releases go nowhere, as on Windows.
  void focusLost();
  // The queue was taken empty: SDL sends the key events of one X event
  // together with it, so later ones (pushed by a test) come of none.
  void queueEmptied() { last_ = Last::Nothing; }

private:
  enum class Last { Nothing, Key, SdlOwn };
  struct Key {
    bool down = false;    // as the stream has it
    bool taken = false;   // the window's until it comes up
    bool handed = false;  // a screen got its press; release holds its release
    Release release;
  };
  void noteKeymap(const char (&keys)[32], std::vector<Release>& released);
  void comeUp(Key& key, std::vector<Release>& released);
  void readModifierMap();
  uint16_t modifiersOf(unsigned state, uint16_t sdlMod) const;

  Last last_ = Last::Nothing;
  unsigned state_ = 0;    // the X key event's modifier state (before the key)
  unsigned keycode_ = 0;  // its key
  bool pressed_ = false;  // a KeyPress, else a KeyRelease
  bool wasDown_ = false;  // the stream had it down before a press
  Key* judged_ = nullptr; // the key of the last press judged by its own X event
  void* display_ = nullptr;
  bool mapStale_ = true;
  // The X modifier bits (ShiftMask..Mod5Mask) that Alt sets, and the bits
  // each key sets, as the display's modifier map says. AltGr sets a bit of
  // its own (Mod5 as a rule), and so is no Alt; where a map gives it Alt's
  // bit, it counts as Alt.
  unsigned altMask_ = 0;
  uint8_t keyModifier_[256] = {};
  Key keys_[256];
};

} // namespace host
