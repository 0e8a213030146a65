// The display-less test window; see FakeWindow.h.
#include "host/FakeWindow.h"

#include "host/Utf.h"

namespace host {

FakeWindow::FakeWindow() = default;

// The call is logged before the scripted failure is looked at, so a failed attempt appears in
// calls() too; it leaves title_, exists_ and visible_ as they were.
bool FakeWindow::create(const std::wstring& title, bool hidden) {
  calls_.push_back("create " + wideToUtf8(title) + (hidden ? " hidden" : " shown"));
  if (!failCreate_.empty()) {
    error_ = failCreate_;
    noDisplay_ = failNoDisplay_;
    return false;
  }
  title_ = title;
  exists_ = true;
  visible_ = !hidden;
  return true;
}

void FakeWindow::show() {
  calls_.push_back("show");
  if (exists_) visible_ = true;
}

void FakeWindow::hide() {
  calls_.push_back("hide");
  if (exists_) visible_ = false;
}

void FakeWindow::restore() {
  calls_.push_back("restore");
  minimised_ = false;
}

void FakeWindow::raise() { calls_.push_back("raise"); }

bool FakeWindow::setFullscreenDesktop(bool on) {
  calls_.push_back(on ? "fullscreen 1" : "fullscreen 0");
  if (!exists_ || (on && refuseFullscreen_)) return false;
  // Saved only on a real change. Say a 640x480 window goes full-screen and setClientRect then puts
  // 800x600 in windowed_: a repeated on must not overwrite that with client_, still 640x480.
  if (on && !fullscreen_) windowed_ = client_;
  if (!on && fullscreen_) client_ = windowed_;
  fullscreen_ = on;
  return true;
}

void FakeWindow::setClientRect(const Rect& r) {
  calls_.push_back("clientRect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                   std::to_string(r.width) + " " + std::to_string(r.height));
  // As with the real window, a full-screen window keeps covering the desktop
  // and takes the rectangle when it goes back to a window.
  if (fullscreen_)
    windowed_ = r;
  else
    client_ = r;
}

Rect FakeWindow::clientRectOnDesktop() const {
  if (fullscreen_) return {0, 0, desktop_.width, desktop_.height};
  return client_;
}

void FakeWindow::setCursorVisible(bool visible) {
  calls_.push_back(visible ? "cursor 1" : "cursor 0");
  cursorVisible_ = visible;
}

bool FakeWindow::setIcon(const uint32_t* argb, int width, int height) {
  calls_.push_back("icon " + std::to_string(width) + "x" + std::to_string(height));
  if (!exists_ || argb == nullptr || width <= 0 || height <= 0) {
    error_ = "FakeWindow::setIcon(): no window or no pixels";
    return false;
  }
  if (!failIcon_.empty()) {
    error_ = failIcon_;
    return false;
  }
  icon_.assign(argb, argb + size_t(width) * size_t(height));
  iconSize_ = {width, height};
  return true;
}

void FakeWindow::send(const WinMsg& msg) {
  // Without a handler a message counts as unhandled, so Close then destroys the window; a handler
  // that returns true for Close keeps it.
  const bool handled = handler_ ? handler_(msg) : false;
  if (!handled && msg.type == WinMsgType::Close) destroy();
}

bool FakeWindow::pump() {
  // Reading the flag clears it: one postQuit ends one pump, and the next goes on with the queue.
  auto takeQuit = [this] {
    const bool quit = quitPosted_;
    quitPosted_ = false;
    return quit;
  };
  if (takeQuit()) return false;
  while (!queue_.empty()) {
    // Copied and popped before delivery, because the handler may queue more; those messages go out
    // in this same pump unless a quit stops it.
    const WinMsg msg = queue_.front();
    queue_.pop_front();
    send(msg);
    if (takeQuit()) return false;
  }
  return true;
}

void FakeWindow::close() {
  calls_.push_back("close");
  // Goes straight to the handler, ahead of messages still queued.
  if (exists_) send(WinMsg{WinMsgType::Close, 0, false});
}

void FakeWindow::destroy() {
  calls_.push_back("destroy");
  if (!exists_) return;
  // Cleared before the handler hears Destroy, so it sees exists() false and a destroy() of its own
  // stops at the check above instead of recursing.
  exists_ = false;
  visible_ = false;
  fullscreen_ = false;
  if (handler_) handler_(WinMsg{WinMsgType::Destroy, 0, false});
}

void FakeWindow::postQuit() {
  calls_.push_back("postQuit");
  quitPosted_ = true;
}

} // namespace host
