// The SDL2 game window and the translation of SDL events into window messages.
#include "host/SdlWindow.h"

#include "host/DisplayLoss.h"
#include "host/InputCharacters.h"
#include "host/NoDisplayText.h"
#include "host/SdlInputBackend.h"   // directInputKey
#include "host/StderrCapture.h"
#include "host/Sys.h"
#include "host/Utf.h"
#include "host/XHandles.h"
#include "host/XKeyJudge.h"

#include <bitset>
#include <vector>

#include <cstdlib>   // getenv

#include <SDL.h>
#include <SDL_syswm.h>   // the X events of system events
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>    // XMoveResizeWindow, XGetWindowProperty
#endif

namespace host {

struct SdlWindow::State {
  bool videoOk = false;
  std::string error;
  SDL_Window* window = nullptr;
  Handler handler;
  RawEventSink* sink = nullptr;
  Rect windowed;            // client rectangle to return to after full screen
  bool fullscreen = false;
  bool minimised = false;   // as the last MINIMIZED/RESTORED event said
  bool quitPending = false; // postQuit was called; the next check ends the pump
  // The key whose text may come next: SDL sends a key's text right after its
  // key-down. Taken by the first text after it; text after none has no key.
  uint32_t textKey = 0;
  // The key event just before was the window's: the text it makes is too.
  bool textTaken = false;
  // Keys the window took for itself, from their press until they come up:
  // their repeats and their release reach no one either. The handler takes
  // Alt+Enter. Kept by scan code for key events that no X event judged (see
  // XKeyJudge; it keeps the takes of the others).
  std::bitset<SDL_NUM_SCANCODES> takenKeys;
  // The modifiers of the last key event, as its own X event had them when
  // one judged it (keyModsJudged). Events wait in the queue together when
  // frames are slow; SDL's own modifier state is the one after the whole
  // queue, which may hold an Alt pressed after the text came.
  uint16_t keyMods = KMOD_NONE;
  bool keyModsJudged = false;
  XKeyJudge keyJudge;
  std::vector<XKeyJudge::Release> released;  // reused by noteXEvent

  // Judges a key event and hands it on: to the handler, then to the sink
  // unless the window took it.
  void takeKey(const SDL_Event& e);
  // A key event judged by its own X event: only presses; the stream makes
  // the releases (noteXEvent).
  void takeStreamKey(SDL_Event& e, const XKeyJudge::Judged& judged);
  // A key event no X event judged: SDL's repeat flag, and the takes by scan
  // code. True when the key is the window's.
  bool translateKey(const SDL_Event& e);
  // Messages for a press; true when the handler took it for the window
  // (a system key it handles: Alt+Enter).
  bool pressKey(const SDL_Event& e);
  // An X event of the window's display, for the judge; hands on the releases
  // of keys the stream shows up.
  void noteXEvent(const void* xevent);
  // Text that follows a key event: a system character with Alt held (not
  // AltGr) is no character, as on Windows.
  bool textIsSystemCharacter() const;

  uint32_t windowId() const { return window ? SDL_GetWindowID(window) : 0; }
  int displayIndex() const {
    const int i = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return i < 0 ? 0 : i;
  }
};

namespace {

// Virtual-key code of a key, 0 for keys the engine has no code for. Letters and
// digits follow the layout where it gives Latin ones, else their position.
uint32_t virtualKey(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return vk::KeyA + uint32_t(key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return vk::Key0 + uint32_t(key.sym - SDLK_0);
  const SDL_Scancode sc = key.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return vk::KeyA + uint32_t(sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return vk::Key0 + 1 + uint32_t(sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::F1 + uint32_t(sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_0: return vk::Key0;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return vk::Menu;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    default: return 0;
  }
}

#if defined(SDL_VIDEO_DRIVER_X11)
bool hasWindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data);
  const bool found = rc == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}
#endif

// SDL asks the window manager for full screen; with none (Xvfb), nothing would
// happen, so the window is placed over the display directly.
void coverDisplayWithoutWindowManager(SDL_Window* window, const SDL_Rect& bounds) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const XHandles x = xHandlesOf(window);
  auto* display = static_cast<Display*>(x.display);
  if (display == nullptr || hasWindowManager(display)) return;
  XMoveResizeWindow(display, x.window, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
  XRaiseWindow(display, x.window);
  XSync(display, False);
#else
  (void)window;
  (void)bounds;
#endif
}

// The X event (an XEvent*) a system event carries; null on another driver.
using XEventPtr = const void*;
XEventPtr xEventOf(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (message != nullptr && message->subsystem == SDL_SYSWM_X11) return &message->msg.x11.event;
#else
  (void)message;
#endif
  return nullptr;
}

// An X event of the window's display, passed on to the display-loss watch.
void noteSystemEvent(const SDL_SysWMmsg* message) {
  if (const XEventPtr x = xEventOf(message)) noteWindowEvent(x);
}

} // namespace

namespace {

// SDL falls back to drivers that draw into memory when no display opens. A
// game on one would run unseen and never end, and hold the single-instance
// name against every later start: they serve only a run that names them.
bool refusedFallback(std::string& error) {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && name == asked) return false;
  error = noDisplayText("");
  return true;
}

// Starts SDL's video subsystem once and keeps it until the process ends.
// NOTE: stopping it closes the X display, which makes Mesa unload its driver;
// loading that driver again leaks the memory its first load kept.
bool startVideo(std::string& error) {
  static bool started = false;
  if (started) return true;
  // Closing the window must reach the handler as Close, not end the program
  // behind the engine's back.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // What the display's libraries say while SDL tries them (xcb writes a
  // server's refusal to standard error) is kept aside: without a display the
  // player gets one line that says it all.
  StderrCapture said;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string reason = SDL_GetError();
    debugOut("SDL video: " + reason + "; " + said.take());
    error = noDisplayText(reason);
    return false;
  }
  if (refusedFallback(error)) {
    debugOut("SDL video: " + said.take());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  said.passOn();
  started = true;
  return true;
}

// An SDL window for GL with a depth and stencil buffer, the smaller pair
// where the larger is refused; null with error set when none is made.
SDL_Window* createGlWindow(const std::string& title, Uint32 flags, std::string& error) {
  const int depthStencil[2][2] = {{24, 8}, {16, 1}};
  for (const auto& ds : depthStencil) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, ds[0]);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, ds[1]);
    // The initial size is a placeholder: the graphics device sizes the window.
    if (SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                              800, 600, flags))
      return window;
    error = std::string("SDL_CreateWindow: ") + SDL_GetError();
  }
  return nullptr;
}

} // namespace

SdlWindow::SdlWindow() : s_(new State) { s_->videoOk = startVideo(s_->error); }

SdlWindow::~SdlWindow() {
  s_->handler = nullptr;   // the owner may be half torn down; send nothing now
  if (!s_->window) return;
  forgetGameWindow(xHandlesOf(s_->window).window);
  SDL_DestroyWindow(s_->window);
}

bool SdlWindow::videoReady() const { return s_->videoOk; }

std::string SdlWindow::videoDriver() const {
  const char* name = s_->videoOk ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}

bool SdlWindow::create(const std::wstring& title, bool hidden) {
  if (!s_->videoOk) return false;
  if (s_->window) {
    s_->error = "SdlWindow::create(): the window exists already";
    return false;
  }
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  const std::string utf8 = wideToUtf8(title);
  // Made hidden and shown by show(), which SDL's showing would wait for
  // without a bound (see mapGameWindow).
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  // On X11, GL reaches the window through GLX, SDL's default: with Mesa's
  // software renderer it shows each frame from shared memory, where its EGL
  // path copies every frame through the X connection (several times slower).
  holdErrorsUntilGameWindow();
  s_->window = createGlWindow(utf8, flags, s_->error);
  // Another program destroying the window ends the game as a lost display
  // does. The window's events of the system (its DestroyNotify among them)
  // come through the pump for that.
  const XHandles x = s_->window ? xHandlesOf(s_->window) : XHandles{};
  watchGameWindow(x.display, x.window);
  if (!s_->window) return false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  s_->error.clear();
  s_->fullscreen = false;
  s_->minimised = false;
  s_->windowed = clientRectOnDesktop();
  SDL_StartTextInput();
  if (!hidden) show();
  return true;
}

bool SdlWindow::exists() const { return s_->window != nullptr; }

std::string SdlWindow::errorText() const { return s_->error; }

bool SdlWindow::noDisplay() const { return !s_->videoOk; }

void SdlWindow::show() {
  if (!s_->window) return;
  // SDL maps a window it holds hidden and then waits for its MapNotify with no
  // bound; mapped first, with a bounded wait (whose end ends the game), SDL
  // finds it mapped.
  if ((SDL_GetWindowFlags(s_->window) & SDL_WINDOW_HIDDEN) != 0) {
    const XHandles x = xHandlesOf(s_->window);
    mapGameWindow(x.display, x.window);
  }
  SDL_ShowWindow(s_->window);
}

void SdlWindow::hide() {
  if (!s_->window) return;
  // SDL waits without a bound for the UnmapNotify of a window it finds mapped;
  // one another program destroyed is said unmapped there, and ends the game.
  hideGameWindow([this] { SDL_HideWindow(s_->window); });
}

void SdlWindow::restore() {
  if (!s_->window) return;
  // SDL restores a minimised or maximised window by showing it, with show()'s
  // unbounded wait for an unmapped (minimised) one: mapped first here.
  if ((SDL_GetWindowFlags(s_->window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
    const XHandles x = xHandlesOf(s_->window);
    mapGameWindow(x.display, x.window);
  }
  SDL_RestoreWindow(s_->window);
  s_->minimised = false;
}

void SdlWindow::raise() {
  if (s_->window) SDL_RaiseWindow(s_->window);
}

bool SdlWindow::isMinimised() const {
  if (!s_->window) return false;
  return s_->minimised || (SDL_GetWindowFlags(s_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlWindow::isVisible() const {
  return s_->window && (SDL_GetWindowFlags(s_->window) & SDL_WINDOW_SHOWN) != 0;
}

bool SdlWindow::setFullscreenDesktop(bool on) {
  if (!s_->window) return false;
  if (on == s_->fullscreen) return true;
  if (on) {
    s_->windowed = clientRectOnDesktop();
    if (SDL_SetWindowFullscreen(s_->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      s_->error = std::string("SDL_SetWindowFullscreen: ") + SDL_GetError();
      return false;
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(s_->displayIndex(), &bounds) == 0)
      coverDisplayWithoutWindowManager(s_->window, bounds);
    s_->fullscreen = true;
    return true;
  }
  if (SDL_SetWindowFullscreen(s_->window, 0) != 0) {
    s_->error = std::string("SDL_SetWindowFullscreen: ") + SDL_GetError();
    return false;
  }
  s_->fullscreen = false;
  // NOTE: a window manager would put the old rectangle back; without one the
  // window would stay as large as the desktop.
  SDL_SetWindowSize(s_->window, s_->windowed.width, s_->windowed.height);
  SDL_SetWindowPosition(s_->window, s_->windowed.x, s_->windowed.y);
  return true;
}

bool SdlWindow::isFullscreenDesktop() const { return s_->fullscreen; }

void SdlWindow::setClientRect(const Rect& r) {
  if (!s_->window || r.width <= 0 || r.height <= 0) return;
  if (s_->fullscreen) {
    s_->windowed = r;   // taken when the window leaves full screen
    return;
  }
  SDL_SetWindowSize(s_->window, r.width, r.height);
  SDL_SetWindowPosition(s_->window, r.x, r.y);
}

Rect SdlWindow::clientRectOnDesktop() const {
  Rect r;
  if (!s_->window) return r;
  SDL_GetWindowPosition(s_->window, &r.x, &r.y);
  SDL_GetWindowSize(s_->window, &r.width, &r.height);
  return r;
}

Size SdlWindow::desktopMode() const {
  SDL_DisplayMode mode{};
  if (!s_->videoOk || SDL_GetDesktopDisplayMode(s_->displayIndex(), &mode) != 0) return {};
  return {mode.w, mode.h};
}

Rect SdlWindow::workArea() const {
  SDL_Rect r{};
  if (!s_->videoOk || SDL_GetDisplayUsableBounds(s_->displayIndex(), &r) != 0) return {};
  return {r.x, r.y, r.w, r.h};
}

Borders SdlWindow::borders() const {
  Borders b;
  if (!s_->window) return b;
  // Fails (and leaves zeros) where nothing draws a frame, as under Xvfb.
  if (SDL_GetWindowBordersSize(s_->window, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
  return b;
}

void SdlWindow::setCursorVisible(bool visible) {
  if (s_->videoOk) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

Point SdlWindow::cursorPosition() const {
  Point p;
  if (!s_->videoOk) return p;
  // SDL's global state on X11 is refreshed only by raw input events, which
  // pointer motion sent through the X test extension (remote desktops, input
  // tools) does not make. The window's own state follows every motion event
  // the window gets, and while a button is held also outside it.
  if (s_->window == nullptr) {
    SDL_GetGlobalMouseState(&p.x, &p.y);
    return p;
  }
  int windowX = 0, windowY = 0;
  SDL_GetWindowPosition(s_->window, &windowX, &windowY);
  SDL_GetMouseState(&p.x, &p.y);
  return {windowX + p.x, windowY + p.y};
}

bool SdlWindow::setIcon(const uint32_t* argb, int width, int height) {
  if (!s_->window || argb == nullptr || width <= 0 || height <= 0) {
    s_->error = "SdlWindow::setIcon(): no window or no pixels";
    return false;
  }
  // SDL copies the pixels into the window's icon; the surface only borrows them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(argb), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    s_->error = std::string("SDL_CreateRGBSurfaceWithFormatFrom: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowIcon(s_->window, surface);
  SDL_FreeSurface(surface);
  return true;
}

void SdlWindow::setHandler(Handler handler) { s_->handler = std::move(handler); }

void SdlWindow::setRawEventSink(RawEventSink* sink) { s_->sink = sink; }

namespace {

bool deliver(const Window::Handler& handler, const WinMsg& msg) {
  return handler ? handler(msg) : false;
}

} // namespace

void SdlWindow::State::takeKey(const SDL_Event& e) {
  const XKeyJudge::Judged judged = keyJudge.judge(&e.key);
  SDL_Event own = e;
  own.key.keysym.mod = judged.mod;
  textTaken = false;
  switch (judged.origin) {
    case XKeyJudge::Origin::Sdl:
      // SDL's reconciliation with the live keyboard or its reset at a focus
      // change: the stream says what the keys did.
      return;
    case XKeyJudge::Origin::OwnXEvent:
      takeStreamKey(own, judged);
      return;
    case XKeyJudge::Origin::Unknown:
      keyMods = judged.mod;
      keyModsJudged = false;
      if (!translateKey(own) && sink) sink->onRawEvent(&own);
      return;
  }
}

void SdlWindow::State::takeStreamKey(SDL_Event& e, const XKeyJudge::Judged& judged) {
  if (e.type == SDL_KEYUP) return;
  keyMods = judged.mod;
  keyModsJudged = true;
  if (judged.taken) {
    textKey = 0;
    textTaken = true;
    return;
  }
  e.key.repeat = judged.repeat ? 1 : 0;
  if (pressKey(e)) {
    keyJudge.take();
    return;
  }
  if (!judged.repeat) keyJudge.handedOn(&e.key);
  if (sink) sink->onRawEvent(&e);
}

void SdlWindow::State::noteXEvent(const void* xevent) {
  textTaken = false;
  released.clear();
  keyJudge.noteXEvent(xevent, released);
  if (sink == nullptr) return;
  for (const XKeyJudge::Release& r : released) {
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.timestamp = SDL_GetTicks();
    up.key.windowID = windowId();
    up.key.state = SDL_RELEASED;
    up.key.keysym.scancode = static_cast<SDL_Scancode>(r.scancode);
    up.key.keysym.sym = r.sym;
    up.key.keysym.mod = r.mod;
    sink->onRawEvent(&up);
  }
}

bool SdlWindow::State::translateKey(const SDL_Event& e) {
  const SDL_Scancode scancode = e.key.keysym.scancode;
  if (scancode < SDL_NUM_SCANCODES && takenKeys.test(scancode)) {
    if (e.type == SDL_KEYUP || e.key.repeat != 0) {
      if (e.type == SDL_KEYUP) takenKeys.reset(scancode);
      return true;
    }
    takenKeys.reset(scancode);   // pressed anew: its release went elsewhere
  }
  if (e.type == SDL_KEYUP) return false;
  if (!pressKey(e)) return false;
  if (scancode < SDL_NUM_SCANCODES) takenKeys.set(scancode);
  return true;
}

bool SdlWindow::State::pressKey(const SDL_Event& e) {
  if (e.key.windowID != 0 && e.key.windowID != windowId()) return false;
  const SDL_Scancode scancode = e.key.keysym.scancode;
  // Every key, with a virtual-key code or not (minus, the keypad), owns the
  // text that follows it, so that it is never taken for another's.
  const uint32_t key = directInputKey(scancode);
  textKey = key;
  const uint32_t code = virtualKey(e.key.keysym);
  if (code == 0) return false;
  const uint16_t mod = e.key.keysym.mod;
  // As on Windows: Alt without Ctrl makes a system key; Ctrl+Alt (AltGr on
  // many layouts) types ordinary keys. A held system key acts once.
  if ((mod & KMOD_ALT) && !(mod & KMOD_CTRL))
    return e.key.repeat == 0 && deliver(handler, {WinMsgType::SysKeyDown, code, false, key});
  deliver(handler, {WinMsgType::KeyDown, code, false, key});
  // The control character the press makes (backspace, enter, Ctrl+letter).
  for (const char16_t ch : input::charactersFromSdlEvent(&e))
    deliver(handler, {WinMsgType::Char, uint32_t(ch), false, key});
  return false;
}

bool SdlWindow::State::textIsSystemCharacter() const {
  if (keyMods & KMOD_CTRL) return false;
  // X tells AltGr from Alt; where nothing judged the key (another driver
  // reports AltGr as the right Alt), only the left Alt makes one.
  return (keyMods & (keyModsJudged ? uint16_t(KMOD_ALT) : uint16_t(KMOD_LALT))) != 0;
}

bool SdlWindow::pump() {
  // The quit is taken before anything else, as the message queue hands out a
  // posted quit before a frame can run against a destroyed window.
  auto takeQuit = [this] {
    const bool quit = s_->quitPending;
    s_->quitPending = false;
    return quit;
  };
  if (takeQuit()) return false;
  if (!s_->videoOk) return true;
  endIfGameWindowLost();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Keys reach the sink once the window has seen them (translateKey).
    if (s_->sink && e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) s_->sink->onRawEvent(&e);
    switch (e.type) {
      case SDL_SYSWMEVENT:
        noteSystemEvent(e.syswm.msg);
        if (const XEventPtr x = xEventOf(e.syswm.msg)) s_->noteXEvent(x);
        break;
      case SDL_QUIT:
        // The system asks the program to end (a signal, the session closing):
        // treat it as a close request, or as the quit itself with no window.
        if (!s_->window) return false;
        close();
        break;
      case SDL_WINDOWEVENT: {
        if (e.window.windowID != s_->windowId()) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Windows' order: the application first, then the window.
            deliver(s_->handler, {WinMsgType::ActivateApp, 1, false});
            deliver(s_->handler, {WinMsgType::Activate, 1, isMinimised()});
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            s_->keyJudge.focusLost();
            deliver(s_->handler, {WinMsgType::Activate, 0, false});
            deliver(s_->handler, {WinMsgType::ActivateApp, 0, false});
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            s_->minimised = true;
            deliver(s_->handler, {WinMsgType::SysCommand, uint32_t(SysCommand::Minimize), false});
            break;
          case SDL_WINDOWEVENT_RESTORED:
            s_->minimised = false;
            deliver(s_->handler, {WinMsgType::SysCommand, uint32_t(SysCommand::Restore), false});
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            deliver(s_->handler, {WinMsgType::SysCommand, uint32_t(SysCommand::Maximize), false});
            break;
          case SDL_WINDOWEVENT_CLOSE:
            close();
            break;
          default:
            break;
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        s_->takeKey(e);
        break;
      case SDL_TEXTINPUT: {
        if (e.text.windowID != 0 && e.text.windowID != s_->windowId()) break;
        const uint32_t key = s_->textKey;
        s_->textKey = 0;
        if (s_->textTaken || s_->textIsSystemCharacter()) break;
        for (const char16_t ch : input::charactersFromSdlEvent(&e))
          deliver(s_->handler, {WinMsgType::Char, uint32_t(ch), false, key});
        break;
      }
      default:
        break;
    }
    if (takeQuit()) return false;
  }
  s_->keyJudge.queueEmptied();
  endIfGameWindowLost();
  return !takeQuit();
}

void SdlWindow::close() {
  if (!s_->window) return;
  if (!deliver(s_->handler, {WinMsgType::Close, 0, false})) destroy();
}

void SdlWindow::destroy() {
  if (!s_->window) return;
  // As on Windows, Destroy arrives while the window still exists.
  deliver(s_->handler, {WinMsgType::Destroy, 0, false});
  if (!s_->window) return;   // the handler destroyed it itself
  forgetGameWindow(xHandlesOf(s_->window).window);
  SDL_DestroyWindow(s_->window);
  s_->window = nullptr;
  s_->fullscreen = false;
  s_->minimised = false;
}

void SdlWindow::postQuit() { s_->quitPending = true; }

void* SdlWindow::nativeHandle() const { return s_->window; }

} // namespace host
