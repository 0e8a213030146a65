// The display going away under the game: the probe (the game's entry on the
// real window, see DisplayLossProbe.cpp) plays a level for a player on an X
// server of its own, and then the server ends, another client closes the
// game's connection as a window manager's force quit does, or another client
// destroys the game's window. The game must end at once by its own exit (no
// signal), with the player's profile files whole and the level saved. With the
// fatal-error box up when the server goes, the box (a process the game
// starts) must end too, and a later start must not take it for a running copy; so too
// when another client destroys the box's window or the game gets a SIGTERM,
// which end the game as the box's OK does. And exit() with a level in play
// must end the game cleanly.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/Application.h"
#include "host/DisplayLoss.h"
#include "host/Sys.h"
#include "support/ChildProcess.h"
#include "support/FoundationServices.h"
#include "support/HangGuard.h"
#include "support/PrivateDisplay.h"
#include "support/ProcFile.h"
#include "support/ProgramCopy.h"
#include "support/TempDir.h"
#include "support/WindowDestroyer.h"

namespace {

using test::PrivateDisplay;

// Hang guards: the start and the end must come, however slowly a starved
// machine or the sanitizer build gets there; how soon is not the question.
constexpr int kStartMs = test::kHangGuardMs;
constexpr int kEndMs = test::kHangGuardMs;

// The probe under a name of its own: the single-instance name follows the
// executable's file name.
class Installation {
public:
  Installation() : executable_(test::programUnderOwnName(QM_DISPLAY_LOSS_PROBE, folder_)) {}

  const test::TempDir& folder() const { return folder_; }

  using Environment = std::map<std::string, std::optional<std::string>>;

  // more: further variables (they win over the usual ones).
  std::unique_ptr<test::ChildProcess> start(const PrivateDisplay& display, const std::string& mode,
                                            bool headless = true, Environment more = {}) const {
    more.insert({{"DISPLAY", display.name()},
                 {"HOME", folder_.file("home")},
                 {"XDG_DATA_HOME", folder_.file("home/data")},
                 {"QUILLMOOR_DATA_ROOT", std::string(QM_DATA_TREE)},
                 {"QUILLMOOR_HEADLESS", headless ? std::optional<std::string>("1") : std::nullopt},
                 {"QUILLMOOR_FRAME_LIMIT", std::nullopt},
                 {"SDL_AUDIODRIVER", std::string("dummy")},
                 {"LIBGL_ALWAYS_SOFTWARE", std::string("1")}});
    return std::make_unique<test::ChildProcess>(executable_, std::vector<std::string>{mode}, more);
  }

private:
  test::TempDir folder_;
  std::string executable_;
};

// One of several probes started side by side, each on its own server, under
// a name of its own.
struct SideBySideRun {
  // Asserts on the way: call it under ASSERT_NO_FATAL_FAILURE.
  void start(const std::string& mode) {
    display = std::make_unique<PrivateDisplay>(installation.folder());
    ASSERT_TRUE(display->ready());
    game = installation.start(*display, mode);
  }

  Installation installation;
  std::unique_ptr<PrivateDisplay> display;
  std::unique_ptr<test::ChildProcess> game;
};

// Reads the probe's lines up to "level running"; then its per-user data folder.
std::string waitForRunningLevel(test::ChildProcess& game, std::string& seen) {
  if (!game.readUntil("level running", seen, kStartMs)) return std::string();
  const std::string folder = game.readLine(kStartMs);
  seen += folder + "\n";
  return folder.rfind("folder ", 0) == 0 ? folder.substr(7) : std::string();
}

std::vector<std::string> filesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code failed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, failed)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

using test::ProcFile;

bool waitUntil(int timeoutMs, const std::function<bool()>& done) {
  const uint32_t start = host::clockMs();
  while (!done()) {
    if (static_cast<int>(host::clockMs() - start) > timeoutMs) return false;
    ::usleep(20000);
  }
  return true;
}

// Kills what a failed run leaves behind.
struct KillAtEnd {
  std::vector<pid_t> pids;
  ~KillAtEnd() {
    for (pid_t pid : pids) {
      if (ProcFile::alive(pid)) ::kill(pid, SIGKILL);
    }
  }
};

struct Loss {
  const char* name;
  std::function<void(PrivateDisplay&)> happen;
};

TEST(GameDisplayLoss, GameEndsByItsOwnExitWithTheLevelSavedAndTheProfilesWhole) {
  const Loss losses[] = {
      {"the X server ends", [](PrivateDisplay& display) { display.end(); }},
      {"another client closes the game's connection",
       [](PrivateDisplay& display) { ASSERT_TRUE(display.killFirstWindowsClient()); }},
      {"another client destroys the game's window",
       [](PrivateDisplay& display) { ASSERT_TRUE(display.destroyShownWindow()); }},
  };
  SideBySideRun runs[std::size(losses)];
  for (SideBySideRun& run : runs) ASSERT_NO_FATAL_FAILURE(run.start("level"));
  for (size_t i = 0; i < std::size(losses); ++i) {
    const Loss& loss = losses[i];
    SCOPED_TRACE(loss.name);
    PrivateDisplay& display = *runs[i].display;
    test::ChildProcess* game = runs[i].game.get();
    std::string seen;
    const std::string folder = waitForRunningLevel(*game, seen);
    ASSERT_FALSE(folder.empty()) << seen;

    loss.happen(display);
    // -1 for a death by a signal and for a game still running.
    EXPECT_EQ(game->wait(kEndMs), host::DISPLAY_LOST_EXIT_CODE) << seen;

    std::string save, profiles, props;
    for (const std::string& file : filesBelow(folder)) {
      EXPECT_EQ(file.find(".qm-partial."), std::string::npos) << "half-written " << file;
      if (endsWith(file, ".save")) save = file;
      if (endsWith(file, "/profiles.xml")) profiles = file;
      if (endsWith(file, "0001.xml")) props = file;
    }
    ASSERT_FALSE(save.empty()) << "no level save in " << folder;
    const std::string bytes = test::TempDir::read(save);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0')) << "the save's level is level 0";
    const std::wstring list = test::readUtf16File(profiles);
    EXPECT_NE(list.find(L"Name=\"Ann\""), std::wstring::npos) << profiles;
    EXPECT_NE(list.find(L"NowPlaying=\"0\""), std::wstring::npos) << "the store was closed";
    EXPECT_NE(list.find(L"</Profiles>"), std::wstring::npos) << "whole";
    const std::wstring own = test::readUtf16File(props);
    EXPECT_NE(own.find(L"CurrentLevel"), std::wstring::npos) << props;
    EXPECT_NE(own.find(L"</Props>"), std::wstring::npos) << "whole";
  }
}

// A window another client destroys, under the real pump and the GL driver:
// drawing, the driver's size query after the swap is refused and answered
// with zeros (not the garbage the software GLX path would size its buffers
// from), and the next pump ends the program; drawing nothing, the pump ends
// it, and for an unmapped (minimised) window only the window's DestroyNotify
// says that it is gone.
TEST(GameDisplayLoss, AWindowDestroyedByAnotherClientEndsTheProgramAtTheNextPump) {
  struct Case {
    const char* mode;
    bool driverRefused;  // the driver's geometry query met the gone window
  };
  const Case cases[] = {{"draw", true}, {"idle", false}, {"hidden", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    test::TempDir folder;
    PrivateDisplay display(folder);
    ASSERT_TRUE(display.ready());
    const std::string probe = test::programUnderOwnName(QM_WINDOW_LOSS_PROBE, folder);
    test::ChildProcess window(probe, {c.mode},
                              {{"DISPLAY", display.name()},
                               {"HOME", folder.file("home")},
                               {"LIBGL_ALWAYS_SOFTWARE", std::string("1")},
                               {"SDL_VIDEO_X11_FORCE_EGL", std::nullopt}});
    std::string seen;
    std::string ready;
    window.readUntil(
        [&](const std::string& line) {
          if (line.rfind("ready ", 0) == 0) ready = line.substr(6);
          return !ready.empty();
        },
        seen, kStartMs);
    ASSERT_FALSE(ready.empty()) << seen;
    ASSERT_TRUE(display.destroyWindow(std::stoul(ready))) << seen;
    EXPECT_EQ(window.wait(kEndMs), host::DISPLAY_LOST_EXIT_CODE) << seen;
    window.readUntil("(the output's end)", seen, kStartMs);
    const std::string savedLine = "saved; refused geometry queries: ";
    const size_t saved = seen.find(savedLine);
    ASSERT_NE(saved, std::string::npos) << seen;
    const int refused = std::atoi(seen.c_str() + saved + savedLine.size());
    if (c.driverRefused)
      EXPECT_GT(refused, 0) << "the driver asked Xlib itself, not the guard: " << seen;
    else
      EXPECT_EQ(refused, 0) << seen;
  }
}

// Whether a started game hangs: it has spent a minute of processor time, or a
// whole minute has passed in which it got none (asleep, waiting for what never
// comes). A starved machine stretches a start's wall clock many times over,
// but gives a process that can run some time every minute.
class HangWatch {
public:
  explicit HangWatch(pid_t pid) : pid_(pid), start_(host::clockMs()), since_(start_) {}

  bool hangs() {
    const std::optional<ProcFile::Stat> stat = ProcFile::stat(pid_);
    if (!stat) return false;
    const unsigned long long ticks = stat->userTicks + stat->systemTicks;
    const uint32_t now = host::clockMs();
    if (ticks != ticks_) {
      ticks_ = ticks;
      since_ = now;
    }
    state_ = stat->state;
    return ticks > kMinute / 1000 * hz() || now - since_ > kMinute;
  }

  // Where the game stood at the last look: a slow machine is not a hang.
  std::string where() const {
    const unsigned long long cpuMs = ticks_ * 1000 / hz();
    return "the game spent " + std::to_string(cpuMs) + " ms of processor time in " +
           std::to_string(host::clockMs() - start_) + " ms, none in the last " +
           std::to_string(host::clockMs() - since_) + " ms; its state " + std::string(1, state_) + "\n";
  }

private:
  static constexpr uint32_t kMinute = 60000;
  static unsigned long long hz() { return static_cast<unsigned long long>(::sysconf(_SC_CLK_TCK)); }
  pid_t pid_;
  uint32_t start_;
  unsigned long long ticks_ = 0;
  uint32_t since_;
  char state_ = '?';
};

// The exit code once the game has ended, -1 when it hangs or ended by a
// signal; seen gets its output, and where it stands when it hangs.
int endOf(test::ChildProcess& game, HangWatch& watch, std::string& seen) {
  while (game.running() && !watch.hangs()) {
    seen += game.readRest(200);
    ::usleep(20000);
  }
  if (game.running()) {
    seen += watch.where() + game.whereItStands();
    return -1;
  }
  seen += game.readRest(kEndMs);
  return game.wait(kEndMs);
}

// Another client destroys the game's window at its map, before the GL context
// exists or while the first frames run (the destroy reaches the server some
// time after the map), or between the game's question whether the window is
// mapped and its map request (a library loaded into the game destroys it
// there), or once its first frame has run (the game then runs frames until
// it ends). SDL's context creation takes the window's visual from a query whose
// answer it uses unchecked, under an error handler that swallows the refusal;
// SDL's showing of a window it was told is unmapped waits for the map. The
// game must end as for a window destroyed at any other moment: its own exit
// with the display-loss status and its one line, no crash, no hang, no report
// of a driver fault.
TEST(GameDisplayLoss, AWindowDestroyedAtItsMapEndsTheStartAsALostWindow) {
  struct Moment {
    const char* name;
    double afterMapMs;     // the destroy by another client after the map
    bool beforeMap;        // by the loaded library instead
    bool afterFirstFrame;  // by another client once the probe says "started"
  };
  const Moment moments[] = {
      {"at its map", 0, false, false},
      {"80 ms after its map", 80, false, false},
      {"400 ms after its map", 400, false, false},
      {"between the query whether it is mapped and the map", 0, true, false},
      // However late the first frame comes after the map.
      {"after its first frame", 0, false, true},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    Installation installation;
    PrivateDisplay display(installation.folder());
    ASSERT_TRUE(display.ready());
    test::WindowDestroyer destroyer(display.name());
    ASSERT_TRUE(destroyer.ready());
    Installation::Environment more;
    if (moment.beforeMap) {
      more["LD_PRELOAD"] = std::string(QM_DESTROY_BEFORE_FIRST_MAP);
      // The sanitizer's runtime must come first among the libraries; the
      // loaded one only passes calls on.
      const char* sanitizer = std::getenv("ASAN_OPTIONS");
      more["ASAN_OPTIONS"] = std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
    }
    std::unique_ptr<test::ChildProcess> game = installation.start(display, "start-until-lost", true, more);
    HangWatch watch(game->pid());
    std::string seen;
    if (moment.afterFirstFrame) {
      ASSERT_TRUE(game->readUntil("started", seen, kStartMs)) << watch.where() << seen;
      ASSERT_TRUE(display.destroyShownWindow()) << watch.where() << game->whereItStands() << seen;
    } else if (!moment.beforeMap) {
      // Its output is read meanwhile: a full pipe would stop it.
      const auto giveUp = [&] {
        seen += game->readRest(1);
        return !game->running() || watch.hangs();
      };
      ASSERT_NE(destroyer.destroyAtMap(giveUp, moment.afterMapMs), 0u)
          << destroyer.failure() << "; " << watch.where() << game->whereItStands() << seen;
    }
    // -1 for a death by a signal and for a game that hangs.
    EXPECT_EQ(endOf(*game, watch, seen), host::DISPLAY_LOST_EXIT_CODE) << seen;
    const std::string line = "The game's window was destroyed by another program; the game ends.";
    const size_t first = seen.find(line);
    EXPECT_NE(first, std::string::npos) << seen;
    EXPECT_EQ(seen.find(line, first + 1), std::string::npos) << "said twice:\n" << seen;
    if (moment.beforeMap) {
      EXPECT_NE(seen.find("destroyed before its first map"), std::string::npos) << "the library never acted:\n"
                                                                                << seen;
    }
  }
}

// Another client destroys the game's window while a display switch
// (Alt+Enter) waits to be carried out, or while it is carried out. The switch
// and the first frame at the new size make the software renderer build its
// shaders anew, seconds on a busy machine, and a window already gone must not
// pay for them: the game must end as promptly as when the window goes in the
// same frame without the key. Measured as the game's processor time from the
// destroy to its end (a starved machine stretches the wall clock, not that),
// against that control in the same run. A window found gone before the
// switch is not switched at all.
TEST(GameDisplayLoss, AWindowDestroyedAroundADisplaySwitchEndsTheGameAsPromptlyAsWithoutIt) {
  struct Case {
    const char* name;
    const char* mode;
    bool switched;  // the window was made full screen before the end
  };
  // The control first.
  const Case cases[] = {
      {"without the key", "level-destroy", false},
      {"with the switch pending", "level-switch-destroy", false},
      {"at the switch's resize, inside it", "level-switch-resize-destroy", true},
  };
  // Far above a frame's cost, far below the shaders' builds.
  constexpr long long kTimesTheControl = 4;
  SideBySideRun runs[std::size(cases)];
  for (SideBySideRun& run : runs) ASSERT_NO_FATAL_FAILURE(run.start(cases[&run - runs].mode));
  long long noticedUs[std::size(cases)] = {};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    test::ChildProcess& game = *runs[i].game;
    std::string seen;
    ASSERT_FALSE(waitForRunningLevel(game, seen).empty()) << seen;
    ASSERT_TRUE(game.readUntil("destroyed", seen, kEndMs)) << seen;
    seen += game.readRest(kEndMs);
    ASSERT_EQ(game.wait(kEndMs), host::DISPLAY_LOST_EXIT_CODE) << seen;
    const std::string line = "The game's window was destroyed by another program; the game ends.";
    EXPECT_NE(seen.find(line), std::string::npos) << seen;
    const std::string noticed = "noticed after ";
    const size_t at = seen.find(noticed);
    ASSERT_NE(at, std::string::npos) << seen;
    noticedUs[i] = std::atoll(seen.c_str() + at + noticed.size());
    const std::string switched = std::string("; full screen ") + (cases[i].switched ? "1" : "0");
    EXPECT_NE(seen.find(switched, at), std::string::npos) << seen;
  }
  for (size_t i = 1; i < std::size(cases); ++i) {
    EXPECT_LE(noticedUs[i], kTimesTheControl * noticedUs[0])
        << cases[i].name << ": " << noticedUs[i] << " us of processor time from the destroy to the end, "
        << cases[0].name << ": " << noticedUs[0] << " us";
  }
}

// exit() called with a level in play (as Xlib's own handlers do) runs the
// exit-time destructors under the level: the game must end with the code
// given, not by a signal or a sanitizer's report.
TEST(GameDisplayLoss, ExitWithALevelInPlayEndsWithTheCodeGiven) {
  Installation installation;
  PrivateDisplay display(installation.folder());
  ASSERT_TRUE(display.ready());
  // exit() leaves the level where it stands, unfreed by design: the leak
  // check of the sanitizer build would take that for a fault.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  std::unique_ptr<test::ChildProcess> game =
      installation.start(display, "level-exit", true, {{"ASAN_OPTIONS", options}});
  std::string seen;
  ASSERT_FALSE(waitForRunningLevel(*game, seen).empty()) << seen;
  game->readUntil("(the output's end)", seen, kStartMs);
  EXPECT_EQ(game->wait(kEndMs), 0) << seen;
}

// The box runs in a process of its own, which the game starts and waits for
// (SDL shows the box in a forked copy of that process): that process's id,
// once the box's window is shown over the game's; 0 when none came.
pid_t waitForBox(const test::ChildProcess& game, const PrivateDisplay& display) {
  std::vector<pid_t> box;
  if (!waitUntil(kStartMs, [&] {
        box = ProcFile::childrenOf(game.pid());
        return !box.empty() && display.lastShownWindow() != display.shownWindow();
      }))
    return 0;
  return box[0];
}

// A start of the program that must get as far as its first frame, as a first copy.
bool startsAsFirstCopy(const Installation& installation, const PrivateDisplay& display) {
  std::unique_ptr<test::ChildProcess> later = installation.start(display, "start");
  std::string seen;
  const bool started = later->readUntil("started", seen, kStartMs);
  return later->wait(kStartMs) == 0 && started;
}

// Where the game and its box's processes stand, for a box that did not come.
std::string whereTheBoxStands(test::ChildProcess& game) {
  std::string where = "the game: " + game.whereItStands();
  for (const pid_t box : ProcFile::childrenOf(game.pid())) {
    where += "its child " + std::to_string(box) + ":\n" + test::ChildProcess::stacksOf(box);
    for (const pid_t copy : ProcFile::childrenOf(box))
      where += "and that one's child " + std::to_string(copy) + ":\n" + test::ChildProcess::stacksOf(copy);
  }
  return where;
}

// The probe started on display to break in its level, and its error box up:
// the box's process id; 0 when none came, and then seen begins with the
// stage the game reached (its level or not) and where it stood: its last
// line and its time on a core against the time waited, so that a starved
// machine is not read as a hang, nor a hang as a slow machine.
pid_t startWithTheBoxUp(const Installation& installation, const PrivateDisplay& display,
                        std::unique_ptr<test::ChildProcess>& game, std::string& seen,
                        Installation::Environment more = {}) {
  game = installation.start(display, "level-fatal", false, std::move(more));
  if (waitForRunningLevel(*game, seen).empty()) {
    // Its output ended (it is ending), or the wait for the level ran out.
    const std::string where =
        game->gaveUp().empty() ? "it ended with " + std::to_string(game->wait()) : game->gaveUp();
    seen = "the game never reached its level (" + where + "); its output:\n" + seen;
    return 0;
  }
  const pid_t box = waitForBox(*game, display);
  if (box == 0) seen = "the level ran, but no box came up; " + whereTheBoxStands(*game) + "its output:\n" + seen;
  return box;
}

// A game that does not reach its level is not reported as a box that did not
// come: here the data root has no levels, and the game ends at its start.
TEST(GameDisplayLoss, AStartThatFailsBeforeTheBoxSaysTheStageItReached) {
  Installation installation;
  PrivateDisplay display(installation.folder());
  ASSERT_TRUE(display.ready());
  std::unique_ptr<test::ChildProcess> game;
  std::string seen;
  const pid_t box = startWithTheBoxUp(installation, display, game, seen,
                                      {{"QUILLMOOR_DATA_ROOT", installation.folder().file("no-data")},
                                       {"QUILLMOOR_HEADLESS", std::string("1")}});
  EXPECT_EQ(box, 0);
  EXPECT_EQ(seen.rfind("the game never reached its level (it ended with ", 0), 0u) << seen;
}

TEST(GameDisplayLoss, FatalErrorBoxEndsWithTheDisplayAndHoldsNoStartBack) {
  Installation installation;
  KillAtEnd leftovers;
  {
    PrivateDisplay display(installation.folder());
    ASSERT_TRUE(display.ready());
    std::unique_ptr<test::ChildProcess> game;
    std::string seen;
    const pid_t boxId = startWithTheBoxUp(installation, display, game, seen);
    ASSERT_NE(boxId, 0) << seen;
    std::vector<pid_t> box{boxId};
    leftovers.pids = box;
    ::usleep(300000);
    ASSERT_TRUE(ProcFile::alive(box[0])) << "the box ended by itself";

    display.end();
    EXPECT_EQ(game->wait(kEndMs), host::DISPLAY_LOST_EXIT_CODE);
    EXPECT_TRUE(waitUntil(kEndMs, [&] { return !ProcFile::alive(box[0]); })) << "the box outlived its display";
  }
  // A later start is a first copy again: it gets as far as its first frame.
  PrivateDisplay next(installation.folder());
  ASSERT_TRUE(next.ready());
  EXPECT_TRUE(startsAsFirstCopy(installation, next));
}

// With the box up, the player's game must not outlive it: another client
// destroying the box's window, or a SIGTERM to the game or to the box, ends
// the box and the game as the box's OK does, with the fatal report's code. The box's text is
// on the game's standard error too. The game that shows the box holds no
// start back: a later start on the same display is a first copy, during the
// box and after it.
struct BoxEnding {
  const char* name;
  std::function<bool(const Installation&, const PrivateDisplay&, test::ChildProcess&, pid_t box)> happen;
};

// Each ending is a case of its own: one takes a level's start and the box, and
// on a starved machine the four run side by side rather than one after another.
const BoxEnding kBoxEndings[] = {
    {"AnotherClientDestroysTheBoxsWindow",
     [](const Installation&, const PrivateDisplay& display, test::ChildProcess&, pid_t) {
       return display.destroyLastShownWindow();
     }},
    {"SigtermToTheGame",
     [](const Installation&, const PrivateDisplay&, test::ChildProcess& game, pid_t) {
       return game.signal(SIGTERM);
     }},
    {"SigtermToTheBox",
     [](const Installation&, const PrivateDisplay&, test::ChildProcess&, pid_t box) { return ::kill(box, SIGTERM) == 0; }},
    {"ALaterStartDuringTheBoxThenSigtermToTheGame",
     [](const Installation& installation, const PrivateDisplay& display, test::ChildProcess& game, pid_t) {
       EXPECT_TRUE(startsAsFirstCopy(installation, display));
       return game.signal(SIGTERM);
     }},
};

void PrintTo(const BoxEnding& ending, std::ostream* out) { *out << ending.name; }

class FatalErrorBoxEnding : public testing::TestWithParam<BoxEnding> {};

TEST_P(FatalErrorBoxEnding, EndsTheBoxAndTheGameAndHoldsNoStartBack) {
  const BoxEnding& ending = GetParam();
  Installation installation;
  KillAtEnd leftovers;
  PrivateDisplay display(installation.folder());
  ASSERT_TRUE(display.ready());
  std::unique_ptr<test::ChildProcess> game;
  std::string seen;
  const pid_t box = startWithTheBoxUp(installation, display, game, seen);
  ASSERT_NE(box, 0) << seen;
  leftovers.pids = {box};
  // A game started from a terminal says there, too, why it ends.
  EXPECT_TRUE(game->readUntil("Error: The probe's level broke.", seen, kEndMs)) << seen;

  ASSERT_TRUE(ending.happen(installation, display, *game, box));
  seen += game->readRest(kEndMs);
  // -1 for a death by a signal and for a game still running.
  EXPECT_EQ(game->wait(kEndMs), Engine::FATAL_EXIT_CODE) << seen;
  EXPECT_TRUE(waitUntil(kEndMs, [&] { return !ProcFile::alive(box); })) << "the box outlived the game";

  EXPECT_TRUE(startsAsFirstCopy(installation, display));
}

INSTANTIATE_TEST_SUITE_P(GameDisplayLoss, FatalErrorBoxEnding, testing::ValuesIn(kBoxEndings),
                         [](const testing::TestParamInfo<BoxEnding>& info) { return std::string(info.param.name); });

} // namespace
