/*
 * Stands in for a real window with plain fields: a test scripts them through the setters, runs the
 * code under test, then reads the state and the call log. Showing, hiding and full screen take
 * effect only on a window that create has made and destroy has not ended. Queued messages wait for
 * pump, which gives them to the handler in order until the queue is empty or a quit is posted. An
 * unhandled Close destroys the window, and destroying an existing window tells the handler with a
 * Destroy message.
 */
#pragma once
// A window with no display, for tests: it keeps the state the calls give it, has
// a configurable desktop, work area and frame, and delivers messages the test
// queues. It records every call in order ("show", "fullscreen 1", ...).

#include "host/Window.h"

#include <deque>
#include <vector>

namespace host {

class FakeWindow final : public Window {
public:
  FakeWindow();

  bool create(const std::wstring& title, bool hidden) override;
  bool exists() const override { return exists_; }
  std::string errorText() const override { return error_; }
  bool noDisplay() const override { return noDisplay_; }

  void show() override;
  void hide() override;
  void restore() override;
  void raise() override;
  bool isMinimised() const override { return minimised_; }
  bool isVisible() const override { return visible_; }

  bool setFullscreenDesktop(bool on) override;
  bool isFullscreenDesktop() const override { return fullscreen_; }
  void setClientRect(const Rect& client) override;
  Rect clientRectOnDesktop() const override;

  Size desktopMode() const override { return desktop_; }
  Rect workArea() const override { return workArea_; }
  Borders borders() const override { return borders_; }
  void setCursorVisible(bool visible) override;
  Point cursorPosition() const override { return cursor_; }
  bool setIcon(const uint32_t* argb, int width, int height) override;

  void setHandler(Handler handler) override { handler_ = std::move(handler); }
  void setRawEventSink(RawEventSink*) override {}
  bool pump() override;
  void close() override;
  void destroy() override;
  void postQuit() override;
  void* nativeHandle() const override { return nullptr; }

  // Test controls.
  void setDesktop(Size desktop, Rect workArea) { desktop_ = desktop; workArea_ = workArea; }
  void setBorders(Borders borders) { borders_ = borders; }
  // Nothing else minimises the window; restore clears the flag.
  void setMinimised(bool minimised) { minimised_ = minimised; }
  // A non-empty why makes each later create fail with that text until an empty one is set;
  // noDisplay() reports the flag only after such a failure.
  void failCreate(const std::string& why, bool noDisplay = false) {
    failCreate_ = why;
    failNoDisplay_ = noDisplay;
  }
  void failIcon(const std::string& why) { failIcon_ = why; }
  void setCursorPosition(Point cursor) { cursor_ = cursor; }
  void refuseFullscreen(bool refuse) { refuseFullscreen_ = refuse; }
  void queue(const WinMsg& msg) { queue_.push_back(msg); }

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  const std::wstring& title() const { return title_; }
  bool cursorVisible() const { return cursorVisible_; }
  // True only until a pump takes the quit.
  bool quitPosted() const { return quitPosted_; }
  // The pixels of the last icon set; empty when none was.
  const std::vector<uint32_t>& icon() const { return icon_; }
  Size iconSize() const { return iconSize_; }

private:
  void send(const WinMsg& msg);

  // Entries go in before a call's checks, so refused calls are logged as well.
  std::vector<std::string> calls_;
  std::deque<WinMsg> queue_;
  Handler handler_;
  std::wstring title_;
  std::string error_;
  std::string failCreate_;
  bool failNoDisplay_ = false;
  bool noDisplay_ = false;
  std::string failIcon_;
  std::vector<uint32_t> icon_;
  Size iconSize_{};
  Point cursor_{};
  Size desktop_{1280, 1024};
  Rect workArea_{0, 0, 1280, 1024};
  Borders borders_{};
  Rect client_{0, 0, 640, 480};
  // The rectangle to go back to; it counts only while fullscreen_ is set, when client_ is not
  // reported.
  Rect windowed_{0, 0, 640, 480};
  bool exists_ = false;
  bool visible_ = false;
  bool minimised_ = false;
  bool fullscreen_ = false;
  bool refuseFullscreen_ = false;
  bool cursorVisible_ = true;
  bool quitPosted_ = false;
};

} // namespace host
