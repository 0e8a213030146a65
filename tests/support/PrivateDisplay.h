#pragma once
// An X server of a test's own (Xvfb, 1280x1024x24), with a bitmap font of the
// size SDL's message box asks for, and what other clients do to the windows
// of the program under test: destroy one, or close its client's connection as
// a window manager's force quit does.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

class ChildProcess;
class TempDir;

class PrivateDisplay {
public:
  // The server's font folder goes below folder. A server that asks for
  // authorisation lets in only clients with its cookie, which no file holds
  // but its own authority file (below folder): every other client is refused
  // as one of another user is.
  enum class Access { Open, Authorised };
  // Without the box's font the server has its built-in ones alone, none of
  // which SDL's message box takes: the box cannot come.
  enum class BoxFont { Given, Missing };
  explicit PrivateDisplay(const TempDir& folder, Access access = Access::Open, BoxFont font = BoxFont::Given);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool ready() const { return !number_.empty(); }
  // The display's name for DISPLAY (":<number>").
  std::string name() const { return ":" + number_; }
  // The X server's process id (-1 when it could not be started).
  int serverPid() const;
  // The server ends (as at a logout or a crash of the server), closing every connection.
  void end();
  // Another client closes the connection of the client that made the first
  // top-level window, as a window manager's force quit (xkill) does.
  bool killFirstWindowsClient() const;
  // The first top-level window that is shown; 0 for none.
  unsigned long shownWindow() const;
  // The last one (the top of the stack); 0 for none.
  unsigned long lastShownWindow() const;
  // The width and height of window (an X window id); 0 x 0 when it has none.
  std::pair<int, int> windowSize(unsigned long window) const;
  // The screen's colours (0xRRGGBB) in the rectangle at (x, y), row by row;
  // empty when they cannot be read.
  std::vector<unsigned long> screenArea(int x, int y, int width, int height) const;
  // Another client destroys the first top-level window that is shown; the
  // connection of the client that made it stays open.
  bool destroyShownWindow() const;
  // The same for the last one shown (the top of the stack: a box over the game).
  bool destroyLastShownWindow() const;
  // Another client destroys window (an X window id), shown or not.
  bool destroyWindow(unsigned long window) const;

private:
  std::unique_ptr<ChildProcess> server_;
  std::string number_;
};

} // namespace test
