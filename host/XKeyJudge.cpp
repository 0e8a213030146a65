// SDL key events judged by their own X key events; see XKeyJudge.h.
#include "host/XKeyJudge.h"

#include <SDL.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace host {

void XKeyJudge::noteXEvent(const void* xevent) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event == nullptr) return;
  display_ = event->xany.display;
  switch (event->type) {
    case KeyPress:
    case KeyRelease:
      last_ = Last::Key;
      state_ = event->xkey.state;
      keycode_ = event->xkey.keycode;
      break;
    // SDL reconciles its keyboard with the live one on these.
    case KeymapNotify:
    case FocusIn:
      last_ = Last::Reconcile;
      break;
    case MappingNotify:
      if (event->xmapping.request != MappingPointer) mapStale_ = true;
      last_ = Last::Nothing;
      break;
    default:
      last_ = Last::Nothing;
      break;
  }
}

XKeyJudge::Judged XKeyJudge::judge(const void* sdlKeyEvent) {
  const auto& key = *static_cast<const SDL_KeyboardEvent*>(sdlKeyEvent);
  Judged judged{Origin::Unknown, key.keysym.mod};
  if (last_ == Last::Reconcile) {
    // Every key SDL sends for one reconciliation is its own.
    judged.origin = Origin::LiveKeyboard;
    return judged;
  }
  if (last_ != Last::Key) return judged;
  last_ = Last::Nothing;
  if (mapStale_) readModifierMap();
  // The X state is the one before the key; a modifier key's own press or
  // release counts as SDL's state does, after it.
  const unsigned own = keycode_ < 256 ? keyModifier_[keycode_] : 0;
  const unsigned state = key.type == SDL_KEYDOWN ? (state_ | own) : (state_ & ~own);
  judged.origin = Origin::OwnXEvent;
  judged.mod = modifiersOf(state, key.keysym.mod);
  return judged;
}

uint16_t XKeyJudge::modifiersOf(unsigned state, uint16_t sdlMod) const {
  uint16_t mod = sdlMod & uint16_t(~(KMOD_ALT | KMOD_CTRL | KMOD_MODE));
  // SDL's side of the key, where it has one, else the left.
  if (state & altMask_) mod |= (sdlMod & KMOD_ALT) ? (sdlMod & KMOD_ALT) : KMOD_LALT;
  if (state & ControlMask) mod |= (sdlMod & KMOD_CTRL) ? (sdlMod & KMOD_CTRL) : KMOD_LCTRL;
  if (state & levelThreeMask_) mod |= KMOD_MODE;
  return mod;
}

void XKeyJudge::readModifierMap() {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) return;
  mapStale_ = false;
  altMask_ = levelThreeMask_ = 0;
  for (uint8_t& bits : keyModifier_) bits = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) {
    altMask_ = Mod1Mask;  // the usual map
    levelThreeMask_ = Mod5Mask;
    return;
  }
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
      if (keycode == 0) continue;
      keyModifier_[keycode] |= uint8_t(1u << modifier);
      const KeySym sym = XkbKeycodeToKeysym(display, keycode, 0, 0);
      if (sym == XK_Alt_L || sym == XK_Alt_R) altMask_ |= 1u << modifier;
      if (sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch) levelThreeMask_ |= 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  // A modifier that both set cannot tell them apart: it counts as Alt.
  levelThreeMask_ &= ~altMask_;
}

} // namespace host
