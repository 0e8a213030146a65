// The end of a program whose display went away: each case runs in a forked
// process of its own, which installs the handler, sets a saver that reports on
// a pipe, and meets the loss as the handler would, or meets X protocol errors
// on a display. (The whole game: see tests/programs/DisplayLossTest.cpp.)
#include "host/DisplayLoss.h"
// Before Xlib's macros (None, Status), which its types' names would meet.
#include "support/GlWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Display.h"
#include "support/DynamicImports.h"

namespace {

struct ChildRun {
  int exitCode = -1;     // -1: ended by a signal
  std::string reported;  // what the saver and the case wrote to the pipe
};

// Runs body in a forked process whose standard error is dropped; body gets the
// pipe's writing end.
ChildRun inChild(const std::function<void(int)>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return ChildRun{};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    body(pipeEnds[1]);
    _exit(99);
  }
  close(pipeEnds[1]);
  ChildRun run;
  char chunk[64];
  for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) run.reported.append(chunk, size_t(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

void say(int fd, const char* text) { (void)!write(fd, text, std::char_traits<char>::length(text)); }

TEST(DisplayLoss, EndsWithItsCodeAfterTheSaverOfItsOwnProcessAndThread) {
  struct Case {
    const char* name;
    std::function<void(int)> body;
    int exitCode;
    const char* reported;
  };
  constexpr int kLost = host::DISPLAY_LOST_EXIT_CODE;
  const Case cases[] = {
      {"the saver runs once, then the end",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
         host::endForLostDisplay();
       },
       kLost, "saved;"},
      {"no saver",
       [](int) {
         host::catchDisplayLoss();
         host::endForLostDisplay();
       },
       kLost, ""},
      {"a loss met while saving ends at once",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] {
           say(fd, "saving;");
           host::endForLostDisplay();
           say(fd, "went on;");
         });
         host::endForLostDisplay();
       },
       kLost, "saving;"},
      {"a saver that throws",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] {
           say(fd, "saving;");
           throw "disk full";
         });
         host::endForLostDisplay();
       },
       kLost, "saving;"},
      {"a forked copy (the message box) saves nothing",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
         const pid_t copy = fork();
         if (copy == 0) host::endForLostDisplay();
         int status = 0;
         waitpid(copy, &status, 0);
         if (WIFEXITED(status)) say(fd, ("copy " + std::to_string(WEXITSTATUS(status)) + ";").c_str());
         _exit(0);
       },
       0, "copy 3;"},
      {"a write to a connection the other end closed is met as a failed write, not a signal",
       [](int fd) {
         host::catchDisplayLoss();
         int ends[2];
         if (pipe(ends) != 0) _exit(98);
         close(ends[0]);
         say(fd, write(ends[1], "x", 1) < 0 ? "write failed;" : "written;");
         _exit(0);
       },
       0, "write failed;"},
      {"a loss met on another thread saves nothing",
       [](int fd) {
         host::catchDisplayLoss();
         host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
         std::thread([] { host::endForLostDisplay(); }).join();
       },
       kLost, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = inChild(c.body);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.reported, c.reported);
  }
}

// A window of a client's own, and errors on it and on others: only the watched
// window gone ends the program, whether an error, its DestroyNotify or a
// refused geometry query (answered with zeros) says so, at the next check
// (the window's pump) and after the saver; any other error is logged on
// standard error (here the pipe) and the program goes on.
TEST(DisplayLoss, OnlyTheGameWindowGoneEndsTheProgram) {
  QM_REQUIRE_DISPLAY();
  struct Client {
    Display* display;
    Window window;
  };
  // The client, its window watched, its standard error on the pipe.
  const auto client = [](int fd) {
    dup2(fd, STDERR_FILENO);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) _exit(98);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    host::catchDisplayLoss();
    host::watchGameWindow(display, window);
    host::setDisplayLossSaver([fd] { say(fd, "saved;"); });
    return Client{display, window};
  };
  const auto destroyedByAnother = [](Window window) {
    Display* other = XOpenDisplay(nullptr);
    XDestroyWindow(other, window);
    XCloseDisplay(other);
  };
  const auto touch = [](Display* display, Window window) {
    XClearWindow(display, window);
    XSync(display, False);
  };
  // A refused geometry query answers zeros, whatever the variables held.
  const auto zeroGeometry = [](Display* display, Window window) {
    Window root = 7;
    int x = 7, y = 7;
    unsigned width = 7, height = 7, border = 7, depth = 7;
    return XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0 && root == None &&
           x == 0 && y == 0 && width == 0 && height == 0 && border == 0 && depth == 0;
  };
  struct Case {
    const char* name;
    std::function<void(int)> body;
    int exitCode;
    std::vector<std::string> reported;  // in this order
  };
  constexpr int kLost = host::DISPLAY_LOST_EXIT_CODE;
  const Case cases[] = {
      {"the game's window destroyed by another client",
       [&](int fd) {
         const Client c = client(fd);
         destroyedByAnother(c.window);
         touch(c.display, c.window);
         touch(c.display, c.window);
         say(fd, "went on;");
         host::endIfGameWindowLost();
       },
       kLost, {"went on;", "window was destroyed", "saved;"}},
      {"the game's window destroyed by another client, met by a geometry query under another error handler",
       [&](int fd) {
         const Client c = client(fd);
         destroyedByAnother(c.window);
         // As a library does around a request whose error it expects.
         XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
         say(fd, zeroGeometry(c.display, c.window) ? "zeros;" : "garbage;");
         host::endIfGameWindowLost();
       },
       kLost, {"zeros;", "window was destroyed", "saved;"}},
      {"the game's window destroyed by another client, met in its events",
       [&](int fd) {
         const Client c = client(fd);
         destroyedByAnother(c.window);
         XEvent event;
         do XNextEvent(c.display, &event);
         while (event.type != DestroyNotify);
         host::noteWindowEvent(&event);
         say(fd, "went on;");
         host::endIfGameWindowLost();
       },
       kLost, {"went on;", "window was destroyed", "saved;"}},
      {"the saver meets the gone window again",
       [&](int fd) {
         const Client c = client(fd);
         host::setDisplayLossSaver([fd, c, touch] {
           touch(c.display, c.window);
           say(fd, "saved;");
         });
         destroyedByAnother(c.window);
         touch(c.display, c.window);
         host::endIfGameWindowLost();
       },
       kLost, {"window was destroyed", "saved;"}},
      {"the game's window destroyed before the game maps it",
       [&](int fd) {
         const Client c = client(fd);
         destroyedByAnother(c.window);
         say(fd, "mapping;");
         host::mapGameWindow(c.display, c.window);
         say(fd, "went on;");
         _exit(0);
       },
       kLost, {"mapping;", "window was destroyed", "saved;"}},
      {"the game's window mapped by the game",
       [&](int fd) {
         const Client c = client(fd);
         host::mapGameWindow(c.display, c.window);
         XWindowAttributes attributes;
         XGetWindowAttributes(c.display, c.window, &attributes);
         say(fd, attributes.map_state != IsUnmapped ? "on screen;" : "off screen;");
         XEvent event;
         // Taken, as SDL takes it when it maps a window itself.
         say(fd, XCheckTypedWindowEvent(c.display, c.window, MapNotify, &event) ? "MapNotify left;" : "taken;");
         host::endIfGameWindowLost();
         _exit(0);
       },
       0, {"on screen;", "taken;"}},
      {"another window of the client gone",
       [&](int fd) {
         const Client c = client(fd);
         const Window other = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 8, 8, 0, 0, 0);
         XSync(c.display, False);
         XSelectInput(c.display, other, StructureNotifyMask);
         XSync(c.display, False);
         destroyedByAnother(other);
         touch(c.display, other);
         XEvent event;
         do XNextEvent(c.display, &event);
         while (event.type != DestroyNotify);
         host::noteWindowEvent(&event);
         say(fd, zeroGeometry(c.display, other) ? "zeros;" : "garbage;");
         say(fd, "went on;");
         host::endIfGameWindowLost();
         _exit(0);
       },
       0, {"X error: BadWindow", "the game goes on", "zeros;", "went on;"}},
      {"the game's window destroyed by the game",
       [&](int fd) {
         const Client c = client(fd);
         host::forgetGameWindow(c.window);
         XDestroyWindow(c.display, c.window);
         touch(c.display, c.window);
         say(fd, "went on;");
         host::endIfGameWindowLost();
         _exit(0);
       },
       0, {"X error: BadWindow", "went on;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = inChild(c.body);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.reported;
    size_t from = 0;
    for (const std::string& part : c.reported) {
      from = run.reported.find(part, from);
      if (from == std::string::npos) {
        ADD_FAILURE() << "no \"" << part << "\" in order in: " << run.reported;
        break;
      }
    }
  }
}

// The stand-ins for Xlib's XGetWindowAttributes and XGetGeometry
// (DisplayLoss.cpp) are called only where SDL and the GL driver take those
// functions by name through the dynamic linker, which finds the executable's
// export first: where they link Xlib directly, as Debian's builds do. An SDL
// or a driver built to load Xlib itself (dlopen, then dlsym on its handle)
// calls Xlib's own, and a window destroyed during the start crashes or hangs
// the game again; this test fails there.
TEST(XlibStandIns, SdlAndTheGlDriverCallTheProgramsOwn) {
  QM_REQUIRE_DISPLAY();
  test::GlWindow gl(64, 64, L"Xlib stand-ins");
  ASSERT_EQ(gl.result, host::gfx::Result::Ok) << gl.window.errorText();
  // The driver asks for the window's size after each swap.
  ASSERT_EQ(gl.device.present(), host::gfx::Result::Ok);
  struct Import {
    const char* library;  // a part of its file name
    const char* symbol;
    const void* ours;
  };
  const Import imports[] = {
      {"libSDL2-2.0.so", "XGetWindowAttributes", reinterpret_cast<const void*>(&XGetWindowAttributes)},
      {"libGLX_mesa.so", "XGetGeometry", reinterpret_cast<const void*>(&XGetGeometry)},
  };
  for (const Import& import : imports) {
    SCOPED_TRACE(std::string(import.library) + " " + import.symbol);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, import.symbol), import.ours) << "the executable does not export its own";
    const test::DynamicImports library(import.library);
    ASSERT_TRUE(library.found()) << "not loaded into the process";
    ASSERT_TRUE(library.names(import.symbol))
        << library.path() << " does not take " << import.symbol
        << " by name: it loads Xlib itself, and calls Xlib's own";
    const unsigned long long slot = library.slot(import.symbol);
    // A slot that lazy binding has not bound yet will be bound by name.
    if (!library.within(slot)) {
      EXPECT_EQ(reinterpret_cast<const void*>(slot), import.ours) << library.path() << " is bound to another";
    }
  }
}

} // namespace
