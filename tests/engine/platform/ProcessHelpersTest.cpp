// The process helpers and the last-error text they share with every thrower.
#include "engine/platform/ProcessHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "engine/core/String.h"
#include "engine/platform/ApplicationParams.h" // must compile on its own
#include "engine/platform/LastError.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// Answers 0 when the path cannot be examined, so a missing folder fails a comparison with 0700.
// The mask drops the file type and keeps the permission and special bits.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(ProcessHelpers, LastErrorMessageIsEmptyAtStartAndReplacedByEachStore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: nothing stored yet
  // The threadsafe style runs the test binary again for the child, so texts stored by earlier
  // tests in this process cannot reach it. The exit code carries the answer back.
  EXPECT_EXIT(std::exit(Engine::lastErrorMessage().empty() ? 0 : 1), testing::ExitedWithCode(0), "");

  Engine::lastErrorMessage() = "first";
  Engine::lastErrorMessage() = "second";
  EXPECT_EQ(Engine::lastErrorMessage(), "second");
  // The text is shared by the whole process; clearing it keeps "second" from leaking into later
  // tests.
  Engine::lastErrorMessage().clear();
}

TEST(ProcessHelpers, SystemErrorTextIsEmptyForNoErrorAndTheSystemsTextOtherwise) {
  errno = 0;
  EXPECT_EQ(Engine::getLastSystemErrorText(), "");
  EXPECT_EQ(Engine::formatLastSystemError(), "");
  errno = ENOENT;
  EXPECT_EQ(Engine::getLastSystemErrorText(), std::strerror(ENOENT));
  EXPECT_EQ(Engine::formatLastSystemError(), std::strerror(ENOENT));
  // Neither helper may disturb errno, so a caller can log the text and still branch on the code.
  EXPECT_EQ(errno, ENOENT);
}

TEST(ProcessHelpers, WideToNarrowBufferNeverOverrunsNorSplitsACharacter) {
  struct Case {
    const char* name;
    std::wstring text;
    size_t capacity;
    std::string expected;
    size_t expectedLength;
  };
  const Case cases[] = {
      {"fits", L"abc", 8, "abc", 3},
      {"exactly fits with terminator", L"abc", 4, "abc", 3},
      {"cut by one", L"abcd", 4, "abc", 4},
      {"two-byte character not split", L"ab\u00e9", 4, "ab", 4},
      {"four-byte character not split", L"a\U0001F600", 4, "a", 5},
      {"whole four-byte character", L"a\U0001F600", 6, "a\xf0\x9f\x98\x80", 5},
      {"capacity one", L"abc", 1, "", 3},
      {"empty text", L"", 4, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string buffer(c.capacity + 4, '#'); // guard bytes after the capacity
    EXPECT_EQ(Engine::wideToNarrowBuffer(buffer.data(), c.capacity, c.text), c.expectedLength);
    // Reading up to the terminator also proves there is one: without it, the '#' filler would show
    // up in the text.
    EXPECT_EQ(std::string(buffer.c_str()), c.expected);
    EXPECT_EQ(buffer.substr(c.capacity), "####");
  }
  EXPECT_EQ(Engine::wideToNarrowBuffer(nullptr, 0, L"\u00e9"), 2u) << "size query";
}

TEST(ProcessHelpers, LogFolderOverrideWinsUntilCleared) {
  Engine::setLogFolder(L"/some/where");
  EXPECT_EQ(Engine::getLogFolder(), L"/some/where");
  Engine::setLogFolder(L"");
  // The default folder depends on the environment, so the check goes no further than that the
  // override is gone.
  EXPECT_NE(Engine::getLogFolder(), L"/some/where");
}

TEST(ProcessHelpers, DataFolderIsCreatedPrivate) {
  test::TempDir temp;
  {
    // Two missing levels, so the parent folder has to be created private as well, not just the
    // last one.
    test::ScopedEnv data("XDG_DATA_HOME", temp.file("xdg/data"));
    EXPECT_EQ(Engine::getCommonAppDataFolder(), Engine::toWide(temp.file("xdg/data")));
    EXPECT_EQ(modeOf(temp.file("xdg/data")), 0700u);
    EXPECT_EQ(modeOf(temp.file("xdg")), 0700u);
  }
  {
    test::ScopedEnv home("HOME", temp.file("home"));
    // A relative XDG_DATA_HOME is passed over, and the folder falls back to .local/share under
    // HOME.
    test::ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(Engine::getCommonAppDataFolder(), Engine::toWide(temp.file("home/.local/share")));
    EXPECT_EQ(modeOf(temp.file("home/.local/share")), 0700u);
  }
}

} // namespace
