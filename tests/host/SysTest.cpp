// The system services: program path, XDG folders, error texts, clock, debug
// output and folder creation.
#include "host/Sys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// The mask drops the file-type bits and keeps the permission, set-id and sticky bits, so the
// result compares directly with the mode given to makeDirs. A failed stat gives 0, which cannot
// pass for 0700.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// stat follows symbolic links, so a link to a folder counts as one; a missing path gives false.
bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(Sys, ExePathNamesThisTestProgram) {
  const std::string path = host::exePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_host");
  // Ties the two calls together: exeDir must come without a trailing slash, or the joined path
  // would hold two.
  EXPECT_EQ(host::exeDir() + "/test_host", path);
  EXPECT_EQ(access(path.c_str(), X_OK), 0);
}

TEST(Sys, XdgFoldersFollowTheEnvironment) {
  struct Case {
    const char* name;
    // nullopt stands for an unset variable and "" for one set to nothing; the table holds both to
    // the same fallback.
    std::optional<std::string> home;
    std::optional<std::string> data;
    std::optional<std::string> state;
    std::string expectedData;
    std::string expectedState;
  };
  const Case cases[] = {
      {"absolute variables win", "/h/me", "/x/data", "/x/state", "/x/data", "/x/state"},
      {"trailing slashes dropped", "/h/me/", "/x/data//", "/x/state/", "/x/data", "/x/state"},
      {"unset falls back to home", "/h/me", std::nullopt, std::nullopt, "/h/me/.local/share", "/h/me/.local/state"},
      {"empty falls back to home", "/h/me", "", "", "/h/me/.local/share", "/h/me/.local/state"},
      {"relative values are ignored", "/h/me", "rel/data", "./state", "/h/me/.local/share", "/h/me/.local/state"},
      {"home at the root", "/", std::nullopt, std::nullopt, "/.local/share", "/.local/state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row sets all three variables, so nothing from the caller's environment can decide a
    // result.
    test::ScopedEnv home("HOME", c.home);
    test::ScopedEnv data("XDG_DATA_HOME", c.data);
    test::ScopedEnv state("XDG_STATE_HOME", c.state);
    EXPECT_EQ(host::userDataHome(), c.expectedData);
    EXPECT_EQ(host::userStateHome(), c.expectedState);
  }
}

TEST(Sys, WithoutHomeTheAccountsHomeFolderIsUsed) {
  test::ScopedEnv home("HOME", std::nullopt);
  test::ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  const std::string folder = host::userDataHome();
  // Every account this runs under has a home folder in its account entry.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  // 13 is the length of "/.local/share"; the account's folder before it differs between machines
  // and is left unchecked.
  EXPECT_EQ(folder.substr(folder.size() - 13), "/.local/share");
}

TEST(Sys, SystemErrorTextFollowsErrnoAndLeavesItAlone) {
  struct Case {
    const char* name;
    int code;
    std::string expected;
  };
  // The expected texts are copied into strings here, before the loop sets errno, so later strerror
  // calls cannot change them.
  const Case cases[] = {
      {"no error", 0, ""},
      {"missing file", ENOENT, std::strerror(ENOENT)},
      {"refused", EACCES, std::strerror(EACCES)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set after SCOPED_TRACE and right before the call, so that nothing in between can replace the
    // code under test.
    errno = c.code;
    EXPECT_EQ(host::lastSystemErrorText(), c.expected);
    EXPECT_EQ(errno, c.code);
  }
  errno = ENOENT;
  EXPECT_FALSE(host::lastSystemErrorText().empty());
}

TEST(Sys, ClockAdvancesByAtLeastTheSleep) {
  // The unsigned difference holds across a wrap: from 0xFFFFFFF0 to 0x0000000A it is 26. Only a
  // lower bound is checked, since a sleep may overrun on a busy machine.
  const uint32_t before = host::clockMs();
  host::sleepMs(25);
  const uint32_t elapsed = host::clockMs() - before; // unsigned: correct across a wrap
  EXPECT_GE(elapsed, 25u);
}

// Both halves run in one process, off first, so a switch read once and remembered from the first
// call would fail the second half.
TEST(Sys, DebugOutputReachesStderrOnlyWhenSwitchedOn) {
  {
    test::ScopedEnv off("QUILLMOOR_DEBUG_OUTPUT", std::nullopt);
    testing::internal::CaptureStderr();
    host::debugOut("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  {
    test::ScopedEnv on("QUILLMOOR_DEBUG_OUTPUT", "1");
    testing::internal::CaptureStderr();
    // The two escaped bytes are one UTF-8 character, which must come out byte for byte.
    host::debugOut("shown \xc3\xa9\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown \xc3\xa9\n");
  }
}

TEST(Sys, MakeDirsCreatesEveryMissingFolderWithTheMode) {
  test::TempDir temp;
  // The doubled and the trailing slash must not count as folders: exactly a, a/b and a/b/c are
  // looked for.
  const std::string deep = temp.file("a/b//c/");
  ASSERT_TRUE(host::makeDirs(deep, 0700));
  for (const char* folder : {"a", "a/b", "a/b/c"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(isFolder(temp.file(folder)));
    // 0700 has no group or other bits, so a usual umask such as 022 takes nothing from it.
    EXPECT_EQ(modeOf(temp.file(folder)), 0700u);
  }
  EXPECT_TRUE(host::makeDirs(temp.file("a/b/c"), 0700)) << "an existing folder is success";
}

TEST(Sys, MakeDirsFailsWhenAFileIsInTheWay) {
  test::TempDir temp;
  temp.write("plain", "x");
  // Cleared first, so the ENOTDIR below can only come from this call.
  errno = 0;
  EXPECT_FALSE(host::makeDirs(temp.file("plain"), 0700));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_FALSE(host::makeDirs(temp.file("plain/below"), 0700));
  EXPECT_FALSE(host::makeDirs("", 0700));
}

TEST(Sys, WritableDirIsAnExistingFolderThatTakesFiles) {
  test::TempDir temp;
  temp.write("plain", "x");
  EXPECT_TRUE(host::isWritableDir(temp.path()));
  EXPECT_FALSE(host::isWritableDir(temp.file("plain")));
  EXPECT_FALSE(host::isWritableDir(temp.file("missing")));
  EXPECT_FALSE(host::isWritableDir(""));
  if (geteuid() != 0) { // the superuser may write into any folder
    // 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_TRUE(host::makeDirs(temp.file("locked"), 0500));
    EXPECT_FALSE(host::isWritableDir(temp.file("locked")));
  }
}

} // namespace
