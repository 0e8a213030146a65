// SDL key events judged by the X server's event stream; see XKeyJudge.h.
#include "host/XKeyJudge.h"

#include <SDL.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace host {

namespace {
// X key codes run 8..255; KeymapNotify carries no bits for 0..7.
constexpr unsigned kFirstKeycode = 8;
} // namespace

void XKeyJudge::noteXEvent(const void* xevent, std::vector<Release>& released) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event == nullptr) return;
  display_ = event->xany.display;
  last_ = Last::Nothing;
  switch (event->type) {
    case KeyPress:
    case KeyRelease: {
      if (event->xkey.keycode >= 256) break;
      last_ = Last::Key;
      state_ = event->xkey.state;
      keycode_ = event->xkey.keycode;
      pressed_ = event->type == KeyPress;
      Key& key = keys_[keycode_];
      if (pressed_) {
        wasDown_ = key.down;
        key.down = true;
        break;
      }
      if (mapStale_) readModifierMap();
      if (key.handed) key.release.mod = modifiersOf(state_ & ~unsigned(keyModifier_[keycode_]), key.release.mod);
      comeUp(key, released);
      break;
    }
    case KeymapNotify:
      noteKeymap(event->xkeymap.key_vector, released);
      last_ = Last::SdlOwn;
      break;
    // SDL rewrites its keyboard from the live one on a focus change, or
    // drops it all when the focus goes.
    case FocusIn:
    case FocusOut:
      last_ = Last::SdlOwn;
      break;
    case MappingNotify:
      if (event->xmapping.request != MappingPointer) mapStale_ = true;
      break;
    default:
      break;
  }
}

void XKeyJudge::noteKeymap(const char (&keys)[32], std::vector<Release>& released) {
  for (unsigned keycode = kFirstKeycode; keycode < 256; ++keycode) {
    const bool down = (static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8)) & 1u;
    Key& key = keys_[keycode];
    if (key.down && !down) comeUp(key, released);
    if (!key.down && down) {
      // Pressed while the window was away: no one here saw it struck.
      key.down = true;
      key.taken = true;
    }
  }
}

void XKeyJudge::comeUp(Key& key, std::vector<Release>& released) {
  if (key.handed) released.push_back(key.release);
  key = Key{};
}

XKeyJudge::Judged XKeyJudge::judge(const void* sdlKeyEvent) {
  const auto& event = *static_cast<const SDL_KeyboardEvent*>(sdlKeyEvent);
  Judged judged{Origin::Unknown, event.keysym.mod};
  judged_ = nullptr;
  if (last_ == Last::SdlOwn) {
    // Every key SDL sends for one reconciliation is its own.
    judged.origin = Origin::Sdl;
    return judged;
  }
  if (last_ != Last::Key) return judged;
  last_ = Last::Nothing;
  const bool press = event.type == SDL_KEYDOWN;
  // An X key event makes one SDL key event of its kind. A release after a
  // press is SDL's own (its keyboard reset at the end of a pump); a press
  // after a release whose SDL event SDL dropped is of no X event the judge
  // saw (an input method's), and is left as SDL gives it.
  if (press != pressed_) {
    if (!press) judged.origin = Origin::Sdl;
    return judged;
  }
  if (mapStale_) readModifierMap();
  // The X state is the one before the key; a modifier key's own press or
  // release counts as SDL's state does, after it.
  const unsigned own = keyModifier_[keycode_];
  judged.origin = Origin::OwnXEvent;
  judged.mod = modifiersOf(press ? (state_ | own) : (state_ & ~own), event.keysym.mod);
  if (!press) return judged;
  Key& key = keys_[keycode_];
  judged.repeat = wasDown_;
  judged.taken = key.taken;
  judged_ = &key;
  return judged;
}

void XKeyJudge::handedOn(const void* sdlKeyEvent) {
  if (judged_ == nullptr) return;
  const auto& event = *static_cast<const SDL_KeyboardEvent*>(sdlKeyEvent);
  judged_->handed = true;
  judged_->release = Release{event.keysym.scancode, event.keysym.sym, event.keysym.mod};
}

void XKeyJudge::take() {
  if (judged_ == nullptr) return;
  judged_->taken = true;
  judged_->handed = false;
}

void XKeyJudge::focusLost() {
  for (Key& key : keys_) {
    if (!key.handed) continue;
    key.handed = false;
    key.taken = true;
  }
}

uint16_t XKeyJudge::modifiersOf(unsigned state, uint16_t sdlMod) const {
  uint16_t mod = sdlMod & uint16_t(~(KMOD_ALT | KMOD_CTRL));
  // SDL's side of the key, where it has one, else the left.
  if (state & altMask_) mod |= (sdlMod & KMOD_ALT) ? (sdlMod & KMOD_ALT) : KMOD_LALT;
  if (state & ControlMask) mod |= (sdlMod & KMOD_CTRL) ? (sdlMod & KMOD_CTRL) : KMOD_LCTRL;
  return mod;
}

void XKeyJudge::readModifierMap() {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) return;
  mapStale_ = false;
  altMask_ = 0;
  for (uint8_t& bits : keyModifier_) bits = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) {
    altMask_ = Mod1Mask;  // the usual map
    return;
  }
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
      if (keycode == 0) continue;
      keyModifier_[keycode] |= uint8_t(1u << modifier);
      const KeySym sym = XkbKeycodeToKeysym(display, keycode, 0, 0);
      if (sym == XK_Alt_L || sym == XK_Alt_R) altMask_ |= 1u << modifier;
    }
  }
  XFreeModifiermap(map);
}

} // namespace host
