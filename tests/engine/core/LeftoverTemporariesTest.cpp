// The hidden temporaries of replaced files that a killed process left in the
// per-user data folder: the file system's start removes those of our own
// naming that no running writer holds (of the older, unmarked naming: those
// written before the process began), and nothing else.
#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // utimensat
#include <fcntl.h>     // AT_FDCWD
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, symlink

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LeftoverTemporaries.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/String.h"
#include "support/ForkedCall.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

using Engine::cFileSystem;
using Engine::cLeftoverTemporaries;

// Sets path's modification time (the link itself for a link) to a day in 2001.
void makeOld(const std::string& path) {
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The hidden names directly in folder.
std::vector<std::string> hiddenNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

} // namespace

TEST(LeftoverTemporaries, NamesAreDotNameDotMarkDotSixLettersOrDigits) {
  const struct {
    const char* name;
    bool marked;
    const char* unmarkedTarget;  // null: not of the unmarked form
  } cases[] = {
      {".save.dat.qm-partial.Ab12Cd", true, "save.dat.qm-partial"},
      {".a.qm-partial.zzzzzz", true, "a.qm-partial"},
      {"..qm-partial.000000", false, ".qm-partial"},  // no target name before the mark
      {".save.dat.Ab12Cd", false, "save.dat"},
      {".a.zzzzzz", false, "a"},
      {".profile.xml.000000", false, "profile.xml"},
      {"save.dat.qm-partial.Ab12Cd", false, nullptr},
      {"save.dat.Ab12Cd", false, nullptr},
      {"..Ab12Cd", false, nullptr},
      {".save.dat.qm-partial.Ab12C", false, nullptr},
      {".save.dat.Ab12Cde", false, nullptr},
      {".save.dat.Ab-2Cd", false, nullptr},
      {".save.dat", false, nullptr},
      {".save.dat.Ab12C\xC3\xA9", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.marked, cLeftoverTemporaries::isTemporaryName(c.name));
    std::string target;
    EXPECT_EQ(c.unmarkedTarget != nullptr, cLeftoverTemporaries::isUnmarkedTemporaryName(c.name, target));
    if (c.unmarkedTarget != nullptr) {
      EXPECT_EQ(c.unmarkedTarget, target);
    }
  }
}

TEST(FileSystemStart, RemovesOnlyStaleTemporariesOfOurNaming) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  const std::string data = home.dataFolder();
  const struct {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {"save.dat", true, false},                    // the player's file itself
      {".save.dat.Ab12Cd", true, true},             // a killed save's temporary, beside its file
      {"profiles/Ann.xml", true, false},
      {"profiles/.Ann.xml.x9Y8z7", true, true},     // in a folder below
      {".save.dat.Qw34Er", false, false},           // written since this process began
      {".hidden", true, false},                     // not of our naming
      {".save.dat.toolong7", true, false},
      {".notes.Ab12Cd", true, false},               // the player's own: no file "notes" beside it
      {".save.dat.tmp.Ab12Cd", true, false},        // nor "save.dat.tmp"
      // Marked: no running writer holds them, however new.
      {".save.dat.qm-partial.Ab12Cd", false, true},
      {".gone.dat.qm-partial.Ab12Cd", true, true},  // beside no file
      {"profiles/.Ann.xml.qm-partial.Qw34Er", false, true},
  };
  for (const auto& c : cases) {
    test::TempDir::writeFile(data + c.name, "bytes");
    if (c.old) makeOld(data + c.name);
  }
  // A link of our naming is not ours to remove, nor what it points to.
  test::TempDir::writeFile(dir.file("outside"), "keep");
  const char* const links[] = {".link.dat.Zz11Zz", ".link.dat.qm-partial.Zz11Zz"};
  for (const char* link : links) {
    ASSERT_EQ(0, ::symlink(dir.file("outside").c_str(), (data + link).c_str()));
    makeOld(data + link);
  }

  std::unique_ptr<cFileSystem> files(new cFileSystem(Engine::toWide(dir.file("Data")), "pack"));
  for (const auto& c : cases) EXPECT_EQ(c.removed, !exists(data + c.name)) << c.name;
  for (const char* link : links) EXPECT_TRUE(exists(data + link)) << link;
  EXPECT_EQ("keep", test::TempDir::read(dir.file("outside")));
}

// What a writer killed before its rename leaves is swept at the next start,
// whether or not the file it was to replace exists, and however soon after
// the kill that start comes: by a process that began before the writer, and
// by one that began right after the kill, within the same second.
TEST(FileSystemStart, RemovesWhatAKilledWriterLeft) {
  for (const bool newProcess : {false, true}) {
    SCOPED_TRACE(newProcess ? "a start after the kill" : "a start before the writer");
    test::ScopedDataHome home;
    test::TempDir dir;
    test::writeConstants(dir.file("Data"));
    const std::string data = home.dataFolder();
    test::TempDir::writeFile(data + "kept.dat", "old bytes");
    for (const char* target : {"kept.dat", "new.dat"}) {
      // Ends between the write and the rename, as a killed process does.
      EXPECT_EQ(0, test::exitCodeInChild([&] {
                  auto* stream = new Engine::cReplacingFileStream(data + target, false);
                  stream->write("new bytes", 9);
                  return 0;
                })) << target;
    }
    ASSERT_EQ(2u, hiddenNames(data).size());
    if (newProcess) {
      EXPECT_EQ(0, test::exitCodeInChild([&] {
                  cLeftoverTemporaries::remove(data);
                  return 0;
                }));
    } else {
      cFileSystem files(Engine::toWide(dir.file("Data")), "pack");
    }
    EXPECT_EQ(std::vector<std::string>(), hiddenNames(data));
    EXPECT_EQ("old bytes", test::TempDir::read(data + "kept.dat"));
    EXPECT_FALSE(exists(data + "new.dat"));
  }
}

// A writer that still runs keeps its temporary through another start, old as
// it may be, and its rename lands.
TEST(FileSystemStart, SparesWhatARunningWriterHolds) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  const std::string data = home.dataFolder();
  test::TempDir::writeFile(data + "save.dat", "old bytes");
  int toWriter[2];
  int fromWriter[2];
  ASSERT_EQ(0, ::pipe(toWriter));
  ASSERT_EQ(0, ::pipe(fromWriter));
  const pid_t writer = fork();
  if (writer == 0) {
    Engine::cReplacingFileStream stream(data + "save.dat", false);
    stream.write("new bytes", 9);
    char go = 0;
    const bool told = ::write(fromWriter[1], "w", 1) == 1 && ::read(toWriter[0], &go, 1) == 1;
    _exit(told && stream.commit() ? 0 : 1);
  }
  ::close(toWriter[0]);
  ::close(fromWriter[1]);
  char written = 0;
  ASSERT_EQ(1, ::read(fromWriter[0], &written, 1));
  const std::vector<std::string> held = hiddenNames(data);
  ASSERT_EQ(1u, held.size());
  makeOld(data + held[0]);

  { cFileSystem files(Engine::toWide(dir.file("Data")), "pack"); }
  EXPECT_TRUE(exists(data + held[0]));

  EXPECT_EQ(1, ::write(toWriter[1], "g", 1));
  ::close(toWriter[1]);
  ::close(fromWriter[0]);
  int status = 0;
  ASSERT_EQ(writer, waitpid(writer, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer's commit";
  EXPECT_EQ("new bytes", test::TempDir::read(data + "save.dat"));
  EXPECT_EQ(std::vector<std::string>(), hiddenNames(data));
}
