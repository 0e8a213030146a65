// File channels: the header and line formats byte for byte, truncate and
// append, long lines, open failures and the fallback log folder.
#include "engine/core/FileLog.h"

#include <gtest/gtest.h>

#include <ctime>
#include <grp.h>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ProcessHelpers.h"
#include "host/Sys.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// Every channel of a test is opened in a fresh temporary folder.
class FileLog : public testing::Test {
protected:
  // The log folder is one setting for the whole process, so it has to be pointed at this test's
  // folder before a channel is opened.
  void SetUp() override { Engine::setLogFolder(Engine::toWide(folder.path())); }
  // An empty folder name takes back the setting, or the next test would inherit a path into this
  // test's temporary folder.
  void TearDown() override { Engine::setLogFolder(L""); }

  std::string contents(const std::string& name) const { return test::TempDir::read(folder.file(name + ".log")); }

  test::TempDir folder;
};

// Each item keeps its line end, so that a missing "\n" shows up in comparisons: "a\nb" gives "a\n"
// and "b", and "a\n" gives one item, not an empty second one. Empty text gives no items.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start + 1)); // keeps its "\n"
  }
  if (start < text.size()) lines.push_back(text.substr(start)); // an unterminated rest
  return lines;
}

std::string formatTime(const char* format, time_t when) {
  tm parts{};
  localtime_r(&when, &parts);
  char text[128];
  // strftime returns the number of characters written, without the terminator, or 0 when the text
  // does not fit, which gives an empty string here.
  return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

// True when stamp is the local time formatted for some second in [from, to].
bool isTimeBetween(const std::string& stamp, const char* format, time_t from, time_t to) {
  // Both ends count: a clock that ticks between the two readings makes either second a correct
  // stamp.
  for (time_t t = from; t <= to; ++t) {
    if (formatTime(format, t) == stamp) return true;
  }
  return false;
}

const std::string kDashes(56, '-');

void expectHeader(const std::string& line, time_t from, time_t to) {
  static const std::regex shape(R"(^\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d -{56}\n$)");
  EXPECT_TRUE(std::regex_match(line, shape)) << line;
  // The dashes hold no percent sign, so they pass through strftime unchanged. The whole header is
  // 22 + 56 + 1 = 79 characters and fits formatTime's buffer of 128.
  EXPECT_TRUE(isTimeBetween(line, ("%d/%m/%Y - %H:%M:%S " + kDashes + "\n").c_str(), from, to)) << line;
}

// Checks "[hh:mm:ss - nnnnn]\t" + text + "\n" and returns the line number.
long expectLine(const std::string& line, const std::string& text, time_t from, time_t to) {
  // Five digits are the least, not the limit, so a count past 99999 still matches. The two groups
  // capture the time and the number.
  static const std::regex shape(R"(^\[(\d\d:\d\d:\d\d) - (\d{5,})\]\t)");
  std::smatch match;
  if (!std::regex_search(line, match, shape)) {
    // The ASSERT macros return without a value and can't be used in a function returning long, so
    // the failure is recorded and -1 stands for no number.
    ADD_FAILURE() << "no stamp: " << line;
    return -1;
  }
  EXPECT_TRUE(isTimeBetween(match[1].str(), "%H:%M:%S", from, to)) << line;
  // The pattern is anchored at the start and ends with the tab, so the match length is where the
  // text begins.
  EXPECT_EQ(line.substr(match.length()), text + "\n");
  return std::stol(match[2].str());
}

TEST_F(FileLog, HeaderIsTheDateAndTimeThenFiftySixDashes) {
  const time_t before = std::time(nullptr);
  Engine::cFileLog log(L"header", true);
  const time_t after = std::time(nullptr);
  const std::string text = contents("header");
  ASSERT_EQ(splitLines(text).size(), 1u) << text;
  expectHeader(text, before, after);
}

TEST_F(FileLog, LinesAreStampedNumberedAndOnDiskAtOnce) {
  Engine::cFileLog log(L"lines", true);
  const time_t before = std::time(nullptr);
  log.wprintf(L"first %d", 1);
  log.printf("second %s", "line");
  // Three characters of two, four and two bytes in UTF-8, to show that wide text reaches the file
  // encoded and not cut or replaced.
  log.wprintf(L"%ls", L"\u00e9\U0001F600\u0416");
  const time_t after = std::time(nullptr);
  // Read while the channel is still open: every line must be flushed already.
  const std::vector<std::string> lines = splitLines(contents("lines"));
  ASSERT_EQ(lines.size(), 4u);
  const long first = expectLine(lines[1], "first 1", before, after);
  EXPECT_EQ(expectLine(lines[2], "second line", before, after), first + 1);
  EXPECT_EQ(expectLine(lines[3], "\xc3\xa9\xf0\x9f\x98\x80\xd0\x96", before, after), first + 2);
}

TEST_F(FileLog, NarrowAndWideLinesWithTheSameTextAreIdentical) {
  Engine::cFileLog log(L"same", true);
  log.printf("v=%d %s %%", 7, "caf\xc3\xa9");
  log.wprintf(L"v=%d %ls %%", 7, L"caf\u00e9");
  const std::vector<std::string> lines = splitLines(contents("same"));
  ASSERT_EQ(lines.size(), 3u);
  const size_t tab = lines[1].find('\t');
  ASSERT_NE(tab, std::string::npos);
  // Compared from the tab on, because the stamps before it carry different line numbers.
  EXPECT_EQ(lines[1].substr(tab), "\tv=7 caf\xc3\xa9 %\n");
  EXPECT_EQ(lines[2].substr(lines[2].find('\t')), lines[1].substr(tab));
}

TEST_F(FileLog, LongNarrowLineIsWrittenWhole) {
  Engine::cFileLog log(L"long", true);
  // The two-byte character takes bytes 2047 and 2048, so it lies across a 2048-byte boundary,
  // where writing in pieces of that size would split it. The whole text is 2047 + 2 + 6000 + 3 =
  // 8052 bytes.
  const std::string text = std::string(2047, 'a') + "\xc3\xa9" + std::string(6000, 'b') + "end";
  log.printf("%s", text.c_str());
  const std::vector<std::string> lines = splitLines(contents("long"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(lines[1].find('\t') + 1), text + "\n");
}

// The second constructor argument decides: false appends a header after the old contents, true
// drops them. Both files start with the same line so that only the flag differs.
TEST_F(FileLog, TruncateStartsEmptyAndAppendKeepsWhatWasThere) {
  folder.write("kept.log", "earlier run\n");
  folder.write("fresh.log", "earlier run\n");
  const time_t before = std::time(nullptr);
  { Engine::cFileLog log(L"kept", false); }
  { Engine::cFileLog log(L"fresh", true); }
  const time_t after = std::time(nullptr);

  const std::vector<std::string> kept = splitLines(contents("kept"));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], "earlier run\n");
  expectHeader(kept[1], before, after);

  const std::vector<std::string> fresh = splitLines(contents("fresh"));
  ASSERT_EQ(fresh.size(), 1u);
  expectHeader(fresh[0], before, after);
}

TEST_F(FileLog, UnopenableFileThrowsTheLastErrorTextAndThePath) {
  const std::wstring missing = Engine::toWide(folder.file("no such folder"));
  Engine::setLogFolder(missing);
  // Text already in the last error goes in front of the new message, so a known one is planted
  // here and expected at the start of the exception.
  Engine::lastErrorMessage() = "Earlier trouble. ";
  const std::wstring expected = L"Earlier trouble. Unable to open [" + missing + L"/broken.log] log file.\n";
  try {
    Engine::cFileLog log(L"broken", true);
    ADD_FAILURE() << "no exception";
  } catch (const Engine::cString<std::wstring>& error) {
    EXPECT_EQ(error, expected);
    EXPECT_EQ(Engine::lastErrorMessage(), Engine::toNarrow(expected));
  }
  // The last error is shared by the whole process and would otherwise be seen by later tests.
  Engine::lastErrorMessage().clear();
}

// Runs in a child process: makes the working folder read-only for this process
// (dropping to the unprivileged account when running as the superuser, who may
// write anywhere) and logs one line. Exit 0 = logged, 77 = cannot set up.
int logFromReadOnlyFolder(const std::string& workingFolder, const std::string& stateHome) {
  if (geteuid() == 0) {
    // The order matters: once setuid has given up the superuser's rights, the groups can no longer
    // be changed.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 77;
  }
  if (chdir(workingFolder.c_str()) != 0) return 2;
  // Asked after the change of account, because the answer depends on who is asking. A folder that
  // is still writable would never trigger the fallback, so the parent is told to skip.
  if (host::isWritableDir(".")) return 77;
  setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
  Engine::setLogFolder(L"");
  try {
    Engine::cFileLog log(L"fallback", true);
    log.printf("written in the fallback folder");
  } catch (...) {
    return 3;
  }
  return 0;
}

TEST(FileLogFallback, ReadOnlyWorkingFolderSendsLogsToTheStateFolder) {
  test::TempDir temp;
  const std::string workingFolder = temp.file("work");
  const std::string stateHome = temp.file("state");
  ASSERT_TRUE(host::makeDirs(workingFolder, 0555));
  ASSERT_TRUE(host::makeDirs(stateHome, 0700));
  if (geteuid() == 0) { // let the unprivileged account reach and fill its state folder
    // The temporary folder has to be open to others, or the child could not pass through it to
    // either folder below.
    ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(stateHome.c_str(), 65534, 65534), 0);
  }

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // Work is done in a child because dropping rights and changing the working folder can't be
  // undone for the tests that follow. _exit leaves without running the destructors and exit
  // handlers copied from the parent.
  if (child == 0) _exit(logFromReadOnlyFolder(workingFolder, stateHome));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot make the working folder read-only here";
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::string fallback = stateHome + "/quillmoor";
  struct stat info {};
  ASSERT_EQ(stat(fallback.c_str(), &info), 0);
  // The fallback folder didn't exist before; it has to be created for the user alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::vector<std::string> lines = splitLines(test::TempDir::read(fallback + "/fallback.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(lines[1].find('\t')), "\twritten in the fallback folder\n");
  EXPECT_EQ(test::TempDir::read(workingFolder + "/fallback.log"), "");
}

} // namespace
