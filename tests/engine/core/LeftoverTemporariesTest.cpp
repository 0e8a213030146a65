// The hidden temporaries of replaced files that a killed process left in the
// per-user data folder: the file system's start removes those of our own
// naming written before the process began, and nothing else.
#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // utimensat
#include <fcntl.h>     // AT_FDCWD
#include <unistd.h>    // symlink

#include <memory>
#include <string>

#include "engine/core/LeftoverTemporaries.h"
#include "engine/core/String.h"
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

} // namespace

TEST(LeftoverTemporaries, NamesAreDotNameDotSixLettersOrDigits) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".save.dat.Ab12Cd", true},   {".a.zzzzzz", true},        {".profile.xml.000000", true},
      {"save.dat.Ab12Cd", false},   {"..Ab12Cd", false},        {".save.dat.Ab12C", false},
      {".save.dat.Ab12Cde", false}, {".save.dat.Ab-2Cd", false}, {".save.dat", false},
      {".save.dat.Ab12C\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.temporary, cLeftoverTemporaries::isTemporaryName(c.name)) << c.name;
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
      {".save.dat.Ab12Cd", true, true},             // a killed save's temporary
      {"profiles/.Ann.xml.x9Y8z7", true, true},     // in a folder below
      {".save.dat.Qw34Er", false, false},           // written since this process began
      {".hidden", true, false},                     // not of our naming
      {".save.dat.toolong7", true, false},
  };
  for (const auto& c : cases) {
    test::TempDir::writeFile(data + c.name, "bytes");
    if (c.old) makeOld(data + c.name);
  }
  // A link of our naming is not ours to remove, nor what it points to.
  test::TempDir::writeFile(dir.file("outside"), "keep");
  ASSERT_EQ(0, ::symlink(dir.file("outside").c_str(), (data + ".link.dat.Zz11Zz").c_str()));
  makeOld(data + ".link.dat.Zz11Zz");

  std::unique_ptr<cFileSystem> files(new cFileSystem(Engine::toWide(dir.file("Data")), "pack"));
  for (const auto& c : cases) EXPECT_EQ(c.removed, !exists(data + c.name)) << c.name;
  EXPECT_TRUE(exists(data + ".link.dat.Zz11Zz"));
  EXPECT_EQ("keep", test::TempDir::read(dir.file("outside")));
}
