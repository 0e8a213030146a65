// The message box's text: broken into lines that keep the system box inside
// the screen, and nothing of it lost. The box's own process: started only by
// the game's request, ending with why when its box cannot come, and leaving
// standard error to the player while its box is up.
#include "host/MessageBox.h"
#include "host/MessageBoxProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "host/Sys.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/HangGuard.h"
#include "support/PrivateDisplay.h"
#include "support/ProcFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// Stands in for a sanitizer's report on a deadly signal: in a box's process
// of this test program, installed before any constructor runs, a SIGUSR1
// writes a report to standard error and then ends the process as the signal
// does.
constexpr char kSignalReport[] = "report of the box's process on its signal\n";

extern "C" void reportSignal(int signal) {
  const ssize_t written = ::write(STDERR_FILENO, kSignalReport, sizeof kSignalReport - 1);
  (void)written;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void installSignalReport(int argc, char** argv, char**) {
  if (argc == 3 && std::strcmp(argv[1], host::MessageBoxProcess::REQUEST_ARGUMENT) == 0)
    ::signal(SIGUSR1, reportSignal);
}

__attribute__((section(".preinit_array"), used)) void (*const kInstallSignalReport)(int, char**, char**) =
    installSignalReport;

// A hang guard for a start of this program or a box that never ends.
constexpr int kHangMs = test::kHangGuardMs;

// Characters (code points) of a UTF-8 line, a space that ends it not counted.
size_t shownColumns(const std::string& line) {
  const size_t count = static_cast<size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  return !line.empty() && line.back() == ' ' ? count - 1 : count;
}

std::string withoutLineBreaks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

TEST(MessageBox, WrapsAtSpacesAndTabsThenAfterSlashesThenAnywhere) {
  struct Case {
    const char* name;
    std::string text;
    size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"a line that fits", "Restart the game please.", 24, "Restart the game please."},
      {"words", "the quick brown fox jumps over the lazy dog", 10,
       "the quick \nbrown fox \njumps over \nthe lazy \ndog"},
      {"a long path, then words", "/home/wren/games/quillmoor/Data/Levels/n1.xml: building 2", 20,
       "/home/wren/games/\nquillmoor/Data/\nLevels/n1.xml: \nbuilding 2"},
      {"a path after words", "Level file /home/wren/games/quillmoor/n1.xml refused", 16,
       "Level file \n/home/wren/\ngames/quillmoor/\nn1.xml refused"},
      {"a word longer than a line", "abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
      {"a slash only at a line's start", "/abcdefghijklm", 5, "/abcd\nefghi\njklm"},
      {"characters, not bytes", "\xC3\xA9t\xC3\xA9 \xD0\x9C\xD0\xB8\xD1\x80 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3,
       "\xC3\xA9t\xC3\xA9 \n\xD0\x9C\xD0\xB8\xD1\x80 \n\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
      {"its own line breaks stay", "a long first line here\nRestart", 10, "a long \nfirst line \nhere\nRestart"},
      {"empty lines stay", "\n\nab\n", 1, "\n\na\nb\n"},
      {"no columns", "ab c", 0, "a\nb \nc"},
      {"tabs as spaces", "name:\tvalue\there", 8, "name:\t\nvalue\t\nhere"},
      {"a stray continuation byte first", "\x80\x80 abc", 3, "\x80\x80 \nabc"},
      // Each byte outside well-formed UTF-8 is a character: a lone lead, an
      // overlong '/', one past U+10FFFF, a byte after a whole sequence.
      {"bytes that are not UTF-8", "\xFF\xC3x\xC0\xAF\xF4\x90\x80", 3, "\xFF\xC3x\n\xC0\xAF\xF4\n\x90\x80"},
      {"a sequence stays whole", "\xF0\x9F\x98\x80\x80\xE2\x82\xAC", 1, "\xF0\x9F\x98\x80\n\x80\n\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wrapped = host::wrapMessageText(c.text, c.columns);
    EXPECT_EQ(wrapped, c.wrapped);
    EXPECT_EQ(withoutLineBreaks(wrapped), withoutLineBreaks(c.text));
  }
}

// A refused level file in a data folder deep in the home folder: the box must
// name the file and say what to do, every line at most the box's columns.
TEST(MessageBox, AFatalErrorOfALevelFileFitsTheBoxWhole) {
  const std::string failure =
      "/home/wren/Games/quillmoor-copy-for-the-level-editor/build/Data/Levels/n3.xml: building 2 of Buildings "
      "(type \"Mill\") shares the cell (3, 3) with building 1 (type \"Mill\"); no save of the level could hold it";
  const std::string text = failure + "\nRestart the game please.";
  const std::string wrapped = host::wrapMessageText(text, host::MESSAGE_BOX_COLUMNS);
  std::istringstream lines(wrapped);
  std::string line, last;
  size_t count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(shownColumns(line), host::MESSAGE_BOX_COLUMNS) << line;
    last = line;
    ++count;
  }
  EXPECT_GE(count, 4u);
  EXPECT_EQ(last, "Restart the game please.");
  EXPECT_EQ(withoutLineBreaks(wrapped), withoutLineBreaks(text));
}

extern "C" void ignoreInterrupt(int) {}

// Boxes shown for real on an X server of the test's own. A box that never
// comes is ended by a SIGINT to this program, which ends the box's process
// too; the program itself lets it pass while this lasts.
struct ShownBoxes {
  test::TempDir folder;
  test::PrivateDisplay display{folder};
  test::ScopedEnv onDisplay{"DISPLAY", display.name()};
  test::ScopedEnv shown{"QUILLMOOR_HEADLESS", std::nullopt};
  struct sigaction before {};

  ShownBoxes() {
    struct sigaction interrupt {};
    interrupt.sa_handler = ignoreInterrupt;
    sigemptyset(&interrupt.sa_mask);
    ::sigaction(SIGINT, &interrupt, &before);
  }
  ~ShownBoxes() { ::sigaction(SIGINT, &before, nullptr); }
};

// The box's process must come up whatever the program's other threads hold:
// here four of them allocate and free without a pause, so that one of them
// holds an allocator's lock at almost any moment. Each box is closed as
// another client closes it; one that does not come within the limit is
// ended by a SIGINT to the program.
TEST(MessageBox, ComesUpWhileOtherThreadsAllocate) {
  QM_REQUIRE_DISPLAY();
  ShownBoxes boxes;
  test::PrivateDisplay& display = boxes.display;
  ASSERT_TRUE(display.ready());

  std::atomic<bool> stop{false};
  std::vector<std::thread> allocators;
  for (int t = 0; t < 4; ++t) {
    allocators.emplace_back([&stop, t] {
      for (unsigned n = static_cast<unsigned>(t); !stop.load(std::memory_order_relaxed); ++n) {
        void* block = std::malloc(16 + (n * 7919u) % 4096u);
        std::free(block);
      }
    });
  }
  constexpr int kBoxes = 10;
  constexpr uint32_t kComeMs = test::kHangGuardMs;
  int came = 0;
  for (int box = 0; box < kBoxes; ++box) {
    bool shown = false;
    std::thread closer([&] {
      const uint32_t start = host::clockMs();
      while (!(shown = display.lastShownWindow() != 0) && host::clockMs() - start < kComeMs) ::usleep(10000);
      if (shown)
        display.destroyLastShownWindow();
      else
        ::kill(::getpid(), SIGINT);
    });
    testing::internal::CaptureStderr();
    host::showMessageBox("Error", "box " + std::to_string(box));
    const std::string said = testing::internal::GetCapturedStderr();
    closer.join();
    EXPECT_TRUE(shown) << "box " << box << " did not come up; " << said;
    EXPECT_EQ(said, "Error: box " + std::to_string(box) + "\n");
    came += shown ? 1 : 0;
    // The next box is the only window again.
    const uint32_t start = host::clockMs();
    while (display.lastShownWindow() != 0 && host::clockMs() - start < kComeMs) ::usleep(10000);
  }
  stop = true;
  for (std::thread& thread : allocators) thread.join();
  EXPECT_EQ(came, kBoxes);
}

// This test program started as the game is, with the environment changed by
// env, its standard error on its output.
std::unique_ptr<test::ChildProcess> startThisProgram(const std::string& shellRedirections,
                                                     const std::vector<std::string>& args,
                                                     const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::string> shellArgs{"-c", "exec \"$0\" \"$@\" 2>&1 " + shellRedirections, host::exePath()};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return std::make_unique<test::ChildProcess>("/bin/sh", shellArgs, env);
}

// Its output and exit code (-1 for a signal or a hang).
int outputAndEnd(test::ChildProcess& program, std::string& output) {
  output = program.readRest(kHangMs);
  return program.wait(kHangMs);
}

// The box's request is no environment variable: one that a launcher or a
// debugger passes on, whatever it holds, leaves the start as it is. (The
// program here is this test program: listing one of its tests is its start.)
TEST(MessageBoxProcess, AnInheritedRequestVariableLeavesTheStartAsItIs) {
  const std::string wrapTest = "MessageBox.WrapsAtSpacesAndTabsThenAfterSlashesThenAnywhere";
  const std::string values[] = {"1", "2", "garbage", std::to_string(::getpid()) /* the parent's own id */};
  // All at once: a start of this program takes long on a busy machine.
  std::vector<std::unique_ptr<test::ChildProcess>> programs;
  for (const std::string& value : values) {
    programs.push_back(startThisProgram("", {"--gtest_list_tests"},
                                        {{"QUILLMOOR_MESSAGE_BOX_FOR", value},
                                         {"GTEST_FILTER", wrapTest},
                                         {"DISPLAY", std::nullopt},
                                         {"WAYLAND_DISPLAY", std::nullopt}}));
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE("QUILLMOOR_MESSAGE_BOX_FOR=" + values[i]);
    std::string output;
    EXPECT_EQ(outputAndEnd(*programs[i], output), 0) << output;
    EXPECT_NE(output.find("WrapsAtSpacesAndTabsThenAfterSlashesThenAnywhere"), std::string::npos) << output;
  }
}

// The request's argument without the game's text file (a start by hand, or
// by a tool that copied the arguments) shows no box, empty or not: it says
// why and ends.
TEST(MessageBoxProcess, ARequestWithoutItsTextSaysSoAndShowsNoBox) {
  QM_REQUIRE_DISPLAY();
  test::TempDir folder;
  test::PrivateDisplay display(folder);
  ASSERT_TRUE(display.ready());
  struct Case {
    const char* name;
    const char* descriptor3;
  };
  const Case cases[] = {
      {"descriptor 3 closed", "3<&-"},
      {"descriptor 3 an ordinary file", "3</dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output;
    const int code = outputAndEnd(
        *startThisProgram(
            c.descriptor3, {host::MessageBoxProcess::REQUEST_ARGUMENT, std::to_string(::getpid())},
            // Were it taken for a program's start, it would run one test only.
            {{"DISPLAY", display.name()}, {"GTEST_FILTER", "MessageBox.WrapsAtSpacesAndTabsThenAfterSlashesThenAnywhere"}}),
        output);
    EXPECT_EQ(code, host::MessageBoxProcess::NO_BOX_EXIT_CODE) << output;
    EXPECT_NE(output.find("without the box's text; no box is shown."), std::string::npos) << output;
    EXPECT_EQ(display.lastShownWindow(), 0u);
  }
}

// A box that cannot come ends its process with NO_BOX_EXIT_CODE and says why
// on standard error, in SDL's or the server's own words.
TEST(MessageBoxProcess, ABoxThatCannotComeEndsItsProcessSayingWhy) {
  QM_REQUIRE_DISPLAY();
  struct Case {
    const char* name;
    test::PrivateDisplay::Access access;
    test::PrivateDisplay::BoxFont font;
    std::string why;
  };
  const Case cases[] = {
      {"a server without the box's font", test::PrivateDisplay::Access::Open, test::PrivateDisplay::BoxFont::Missing,
       "SDL: Couldn't load font"},
      {"a server that refuses the box's process", test::PrivateDisplay::Access::Authorised,
       test::PrivateDisplay::BoxFont::Given, "refuses it: Authorization required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir folder;
    test::PrivateDisplay display(folder, c.access, c.font);
    ASSERT_TRUE(display.ready());
    test::ScopedEnv onDisplay("DISPLAY", display.name());
    test::ScopedEnv noCookie("XAUTHORITY", folder.file("no-authority"));
    std::string error;
    testing::internal::CaptureStderr();
    const int status = host::MessageBoxProcess::run("Error", "the text", error);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(WIFEXITED(status)) << status << " " << error << said;
    EXPECT_EQ(WEXITSTATUS(status), host::MessageBoxProcess::NO_BOX_EXIT_CODE) << said;
    EXPECT_NE(said.find("(no message box: "), std::string::npos) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
  }
}

// What the box's process writes while its box is up (a sanitizer's report, a
// report on the signal that ends it) reaches the player's standard error.
TEST(MessageBoxProcess, WhatItsProcessSaysWhileTheBoxIsUpReachesStandardError) {
  QM_REQUIRE_DISPLAY();
  ShownBoxes boxes;
  test::PrivateDisplay& display = boxes.display;
  ASSERT_TRUE(display.ready());
  std::atomic<pid_t> signalled{0};
  std::thread signaller([&] {
    const uint32_t start = host::clockMs();
    while (display.lastShownWindow() == 0 && host::clockMs() - start < uint32_t(kHangMs)) ::usleep(10000);
    if (display.lastShownWindow() == 0) {
      ::kill(::getpid(), SIGINT);
      return;
    }
    for (const pid_t child : test::ProcFile::childrenOf(::getpid())) {
      if (child != display.serverPid() && ::kill(child, SIGUSR1) == 0) signalled = child;
    }
  });
  testing::internal::CaptureStderr();
  host::showMessageBox("Error", "the text");
  const std::string said = testing::internal::GetCapturedStderr();
  signaller.join();
  ASSERT_NE(signalled.load(), 0) << "no box's process came; " << said;
  EXPECT_NE(said.find(kSignalReport), std::string::npos) << said;
  EXPECT_NE(said.find("(the message box's process ended by signal " + std::to_string(SIGUSR1) + ")"),
            std::string::npos)
      << said;
}

} // namespace
