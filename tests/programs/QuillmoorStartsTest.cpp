// The game's program on the generated data, started twice on the real window
// under a private data home: without an argument it runs the intro, with a
// level file below the data root it plays that level up to its briefing. Both
// end at the frame limit with exit code 0; the debugger trace (on standard
// error) shows how far each got, so a start that did nothing cannot pass. The
// start-up run skips the intro by its pushed keys and ends by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Sys.h"
#include "support/ChildProcess.h"
#include "support/HangGuard.h"
#include "support/Display.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramCopy.h"
#include "support/TempDir.h"

namespace {

// A hang guard: a starved machine and the sanitizer build start the program
// slowly, and only a hang takes this long.
constexpr int kStartMs = test::kHangGuardMs;

struct Start {
  const char* name;
  std::vector<std::string> args;
  const char* frames;
  std::vector<std::string> trace;
  bool startupRun = false;
};

// The lines of the program's output up to its end. The program runs on an X
// server of its own: a window of another test on a shared display may take
// the focus, and the frames of an inactive game pass without its states.
std::vector<std::string> run(const Start& start, const test::TempDir& home, int* exitCode) {
  const test::TempDir serverFolder;
  const test::PrivateDisplay display(serverFolder);
  if (!display.ready()) {
    ADD_FAILURE() << "no X server of its own";
    return {};
  }
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>&1", test::programUnderOwnName(QM_QUILLMOOR, home)};
  args.insert(args.end(), start.args.begin(), start.args.end());
  std::map<std::string, std::optional<std::string>> env = {
      {"DISPLAY", display.name()},
      {"QUILLMOOR_FRAME_LIMIT", std::string(start.frames)},
      {"QUILLMOOR_DEBUG_OUTPUT", std::string("1")},
      {"QUILLMOOR_HEADLESS", std::string("1")},
      {"QUILLMOOR_DATA_ROOT", std::string(QM_DATA_TREE)},
      {"XDG_DATA_HOME", home.file("data")},
      {"SDL_AUDIODRIVER", std::string("dummy")}};
  if (start.startupRun) env["QUILLMOOR_STARTUP_RUN"] = "1";
  test::ChildProcess game("/bin/sh", args, env);
  std::vector<std::string> lines;
  // An empty line is a blank one or a silent wait while the program runs, the
  // end once it has ended; a program silent for kStartMs is killed with the object.
  int silent = 0;
  for (std::string line = game.readLine(kStartMs); !line.empty() || (game.running() && ++silent < 2);
       line = game.readLine(kStartMs)) {
    lines.push_back(line);
  }
  *exitCode = game.wait(kStartMs);
  if (game.running()) ADD_FAILURE() << "the game went silent and did not end; killed. " << game.whereItStands();
  return lines;
}

} // namespace

TEST(QuillmoorStarts, IntroWithoutArgumentAndTheLevelNamedOnTheCommandLine) {
  QM_REQUIRE_DISPLAY();
  const Start starts[] = {
      {"no argument", {}, "40", {"CIntroState Init", "CIntroState Cleanup"}},
      {"level 0",
       {std::string(QM_DATA_TREE) + "Levels/n0.xml"},
       "200",
       {"CPlayState Init", "CPlayState Pause", "BriefState::Init()", "CPlayState Cleanup"}},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    test::TempDir home;
    int exitCode = -2;
    const std::vector<std::string> lines = run(start, home, &exitCode);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_EQ(exitCode, 0) << all;
    // In this order, other lines between them.
    auto from = lines.begin();
    for (const std::string& expected : start.trace) {
      from = std::find(from, lines.end(), expected);
      ASSERT_NE(from, lines.end()) << "missing \"" << expected << "\" in\n" << all;
    }
  }
}

// The start-up run on a fresh data home: the three pushed strokes end the intro
// long before its cards would time out on their own (the frame limit stays far
// above the frames the strokes need, below the cards' own length), the main menu
// comes up under the first-user dialog, and the program quits by itself.
TEST(QuillmoorStarts, StartupRunSkipsTheIntroAndQuitsAtTheMainMenu) {
  QM_REQUIRE_DISPLAY();
  const Start start{"startup run",
                    {},
                    "60",
                    {"CIntroState Init", "Startup first frame 1", "CIntroState Cleanup", "CMenuState Init",
                     "Startup menu frame", "CMenuState Cleanup"},
                    true};
  test::TempDir home;
  int exitCode = -2;
  const std::vector<std::string> lines = run(start, home, &exitCode);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_EQ(exitCode, 0) << all;
  auto from = lines.begin();
  for (const std::string& expected : start.trace) {
    from = std::find_if(from, lines.end(),
                        [&](const std::string& line) { return line.compare(0, expected.size(), expected) == 0; });
    ASSERT_NE(from, lines.end()) << "missing \"" << expected << "\" in\n" << all;
  }
}

// Started where no display can be opened, the program must not fall back to a
// driver that draws into memory: it would run unseen for ever and hand every
// later start to that copy. It ends with a failure (the test's limit is a
// hang guard: a starved machine takes long to start it at all), saying on
// one plain line which display it tried, or that none is set, why, and what
// to do: no function names, and no advice to restart, which would meet the same.
// Its error box cannot come either, which a line of its own says.
TEST(QuillmoorStarts, RefusesToRunWithoutADisplay) {
  // A display number no server of this machine answers on.
  int unused = 700;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) ++unused;
  const std::string noServer = ":" + std::to_string(unused);
  // A server that runs and refuses the game, as one of another user's
  // session does: the game has no cookie of it.
  test::TempDir serverFolder;
  const test::PrivateDisplay refusing(serverFolder, test::PrivateDisplay::Access::Authorised);
  ASSERT_TRUE(refusing.ready());
  const std::string noCookie = serverFolder.file("no-cookie");
  test::TempDir::writeFile(noCookie, "");
  struct Case {
    const char* name;
    std::optional<std::string> display;
    std::string said;
    std::string noBox;
  };
  const std::string running = ". Start the game from a graphical session, or set DISPLAY to a display that is running.";
  const Case cases[] = {
      {"DISPLAY names no server", noServer, "the X display \"" + noServer + "\" (DISPLAY) cannot be opened" + running,
       "the X display \"" + noServer + "\" cannot be opened"},
      {"DISPLAY unset", std::nullopt, "DISPLAY is not set" + running, "SDL: Couldn't open X11 display"},
      // Xlib's reason, as the server gave it, and what helps against it.
      {"the display refuses the game", refusing.name(),
       "the X display \"" + refusing.name() + "\" (DISPLAY) refuses the game: Authorization required, but no "
       "authorization protocol specified. Start the game in the graphical session as its user, or set XAUTHORITY to "
       "that session's authority file.",
       "the X display \"" + refusing.name() + "\" refuses it: Authorization required, but no authorization protocol "
       "specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir home;
    // Not headless: the player's start, whose error box finds no display either.
    test::ChildProcess game("/bin/sh", {"-c", "exec \"$0\" 2>&1", test::programUnderOwnName(QM_QUILLMOOR, home)},
                            {{"DISPLAY", c.display},
                             {"XAUTHORITY", noCookie},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"QUILLMOOR_HEADLESS", std::nullopt},
                             {"QUILLMOOR_DATA_ROOT", std::string(QM_DATA_TREE)},
                             {"HOME", home.file("home")},
                             {"XDG_DATA_HOME", home.file("data")},
                             {"XDG_RUNTIME_DIR", home.file("run")},
                             {"SDL_AUDIODRIVER", std::string("dummy")}});
    // A game that runs on is killed with the object.
    constexpr int kRefusalMs = test::kHangGuardMs;
    const uint32_t started = host::clockMs();
    // The lines said; an empty one is also what a read gives at the output's end.
    std::vector<std::string> lines;
    int silent = 0;
    for (std::string line = game.readLine(kRefusalMs); !line.empty() || (game.running() && ++silent < 2);
         line = game.readLine(kRefusalMs)) {
      if (!line.empty()) lines.push_back(line);
    }
    const int exitCode = game.wait(kRefusalMs);
    if (game.running()) ADD_FAILURE() << "the game went silent and did not end; killed. " << game.whereItStands();
    EXPECT_LT(host::clockMs() - started, uint32_t(kRefusalMs));
    EXPECT_EQ(exitCode, 1) << "-1: ended by a signal or still running";
    EXPECT_EQ(lines, (std::vector<std::string>{"Error: The game needs a display to show its window, and " + c.said,
                                               "(no message box: " + c.noBox + ")"}));
  }
}
