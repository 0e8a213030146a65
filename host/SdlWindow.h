#pragma once
// The game window over SDL2 (video subsystem), made for OpenGL: it asks for a
// 24-bit depth and 8-bit stencil buffer and falls back to 16/1 when the system
// has no such visual, since the X11 visual, and with it the depth and stencil
// of every GL context in the window, is fixed when the window is created.
// Without a window manager (Xvfb), full screen is done by placing the window
// over the whole screen itself. See host/Window.h for the contract.

#include "host/Window.h"

#include <memory>

namespace host {

class SdlWindow final : public Window {
public:
  // Starts SDL's video subsystem, which then runs until the process ends; when
  // that fails, videoReady() is false and create() fails with SDL's text.
  SdlWindow();
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool videoReady() const;
  // SDL's name of the video driver in use ("x11", "wayland", "offscreen", ...).
  std::string videoDriver() const;

  bool create(const std::wstring& title, bool hidden) override;
  bool exists() const override;
  std::string errorText() const override;
  // True when the video subsystem found no display (videoReady() is false).
  bool noDisplay() const override;

  void show() override;
  void hide() override;
  void restore() override;
  void raise() override;
  bool isMinimised() const override;
  bool isVisible() const override;

  bool setFullscreenDesktop(bool on) override;
  bool isFullscreenDesktop() const override;
  void setClientRect(const Rect& client) override;
  Rect clientRectOnDesktop() const override;

  Size desktopMode() const override;
  Rect workArea() const override;
  Borders borders() const override;
  void setCursorVisible(bool visible) override;
  Point cursorPosition() const override;
  bool setIcon(const uint32_t* argb, int width, int height) override;

  void setHandler(Handler handler) override;
  void setRawEventSink(RawEventSink* sink) override;
  bool pump() override;
  void close() override;
  void destroy() override;
  void postQuit() override;
  void* nativeHandle() const override;

private:
  struct State;
  std::unique_ptr<State> s_;
};

} // namespace host
