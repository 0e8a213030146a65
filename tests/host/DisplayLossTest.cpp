// The end of a program whose display went away: each case runs in a forked
// process of its own, which installs the handler, sets a saver that reports on
// a pipe, and meets the loss as the handler would, or meets X protocol errors
// on a display. (The whole game: see tests/programs/DisplayLossTest.cpp.)
#include "host/XHandles.h"
#include "host/DisplayLoss.h"
// Before Xlib's macros (None, Status), which its types' names would meet.
#include "host/SdlWindow.h"
#include "host/Sys.h"   // exePath
#include "support/GlWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>   // getenv
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/DynamicImports.h"
#include "support/PrivateDisplay.h"
#include "support/TempDir.h"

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

// The game's window where SDL's showing, restoring or hiding would wait for
// ever for a MapNotify or an UnmapNotify that never comes: a window manager
// (here a client that takes the map requests of the top-level windows and
// never maps them) holds the map back, or another program destroyed the
// window. Each case runs in this test program started again, on a display of
// its own: a second window manager would fail, and one that maps nothing
// would hold back every other test's window.
constexpr const char* kWaitCase = "QM_GAME_WINDOW_WAIT_CASE";
// The map wait of the call under test: a map held back is held back for ever.
constexpr int kHeldMapWaitMs = 300;

void note(const char* text) { std::fprintf(stderr, "%s\n", text); }

[[noreturn]] void caseFailed(const char* why) {
  note(why);
  _exit(98);
}

// The window's X connection and id.
host::XHandles xOf(host::SdlWindow& window) {
  const host::XHandles x = host::xHandlesOf(window.nativeHandle());
  if (x.display == nullptr) caseFailed("no X11 window");
  return x;
}

Window xWindowOf(host::SdlWindow& window) { return xOf(window).window; }

Display* otherClient() {
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) caseFailed("no second connection");
  return other;
}

Display* windowManagerThatMapsNothing() {
  Display* manager = otherClient();
  XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
  XSync(manager, False);
  return manager;
}

// Another client unmaps the window, as a window manager does to minimise it,
// and the window's pump meets it.
void minimisedBy(Display* other, host::SdlWindow& window) {
  XUnmapWindow(other, xWindowOf(window));
  XSync(other, False);
  while (!window.isMinimised()) {
    window.pump();
    ::usleep(1000);
  }
}

void destroyedBy(Display* other, host::SdlWindow& window) {
  XDestroyWindow(other, xWindowOf(window));
  XSync(other, False);
}

// A case's program: it says what it does before the call, and "went on;"
// after it, which the call must not come back to. One that hangs is killed
// when the test gives up on it (ChildProcess).
void playWaitCase(const std::string& name) {
  host::catchDisplayLoss();
  host::SdlWindow window;
  const bool hidden = name == "show held back";
  if (!window.create(L"Waits", hidden)) caseFailed("no window");
  if (name == "show held back") {
    windowManagerThatMapsNothing();
    host::setGameWindowMapWaitMs(kHeldMapWaitMs);
    note("showing;");
    window.show();
  } else if (name == "restore held back") {
    minimisedBy(windowManagerThatMapsNothing(), window);
    host::setGameWindowMapWaitMs(kHeldMapWaitMs);
    note("restoring;");
    window.restore();
  } else if (name == "restore destroyed") {
    Display* other = otherClient();
    minimisedBy(other, window);
    destroyedBy(other, window);
    note("restoring;");
    window.restore();
  } else if (name == "hide destroyed") {
    destroyedBy(otherClient(), window);
    // Its UnmapNotify and DestroyNotify read from the connection by another
    // reader than the window's pump.
    const host::XHandles x = xOf(window);
    XEvent event;
    do XWindowEvent(static_cast<Display*>(x.display), x.window, StructureNotifyMask, &event);
    while (event.type != DestroyNotify);
    note("hiding;");
    window.hide();
  } else {
    caseFailed("no such case");
  }
  note("went on;");
}

TEST(GameWindowWaits, EndWithTheirLineWhereSdlWouldWaitForEver) {
  if (const char* name = std::getenv(kWaitCase)) {
    playWaitCase(name);
    return;
  }
  QM_REQUIRE_DISPLAY();
  struct Case {
    const char* name;
    const char* before;  // what the program says before the call
    const char* line;    // the end's line
  };
  const Case cases[] = {
      {"show held back", "showing;", "was not mapped within"},
      {"restore held back", "restoring;", "was not mapped within"},
      {"restore destroyed", "restoring;", "window was destroyed by another program"},
      {"hide destroyed", "hiding;", "window was destroyed by another program"},
  };
  struct Run {
    test::TempDir folder;
    std::unique_ptr<test::PrivateDisplay> display;
    std::unique_ptr<test::ChildProcess> program;
  };
  // All at once: a start of this program takes long on a busy machine.
  std::vector<std::unique_ptr<Run>> runs;
  for (const Case& c : cases) {
    auto run = std::make_unique<Run>();
    run->display = std::make_unique<test::PrivateDisplay>(run->folder);
    ASSERT_TRUE(run->display->ready()) << c.name;
    run->program = std::make_unique<test::ChildProcess>(
        "/bin/sh",
        std::vector<std::string>{"-c", "exec \"$0\" \"$@\" 2>&1", host::exePath(),
                                 "--gtest_filter=GameWindowWaits.EndWithTheirLineWhereSdlWouldWaitForEver"},
        std::map<std::string, std::optional<std::string>>{{kWaitCase, std::string(c.name)},
                                                          {"DISPLAY", run->display->name()}});
    runs.push_back(std::move(run));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    test::ChildProcess& program = *runs[i]->program;
    const std::string output = program.readRest();
    EXPECT_EQ(program.wait(), host::DISPLAY_LOST_EXIT_CODE) << output;
    const size_t before = output.find(c.before);
    ASSERT_NE(before, std::string::npos) << output;
    EXPECT_NE(output.find(c.line, before), std::string::npos) << output;
    EXPECT_EQ(output.find("went on;"), std::string::npos) << output;
  }
}

} // namespace
