// The constants store: one per process, read once, never written.
#include "engine/core/Constants.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "host/Utf.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

// The file system must be started first, because the store's path is relative and is looked up
// through it. The inner block ends the store's life before the last checks.
TEST(Constants, ReadsGroupsOnceAndNeverWrites) {
  test::ScopedDataHome home;
  test::TempDir dir;
  dir.write("Data/sys/constants.xml", std::string("<c><game app_directory='") + test::kTestAppDirectory +
                                          "' window_title='Quillmoor'/><fps limit='60'/></c>");
  Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");
  {
    // Read before the resource manager exists: the document is read directly.
    Engine::cConstants constants("sys/constants.xml");
    EXPECT_EQ(Engine::cConstants::getInstance(), &constants);
    // A second store is refused while the first lives, so the values read below still come from
    // the first one.
    EXPECT_THROW(Engine::cConstants("sys/constants.xml"), std::string);
    std::wstring title;
    int limit = 0;
    EXPECT_TRUE(constants.getWString(L"game", L"window_title", title));
    EXPECT_TRUE(constants.getInt(L"fps", L"limit", limit));
    EXPECT_EQ(title, L"Quillmoor");
    EXPECT_EQ(limit, 60);
    // Starts as true so that a failed lookup that wrote a default of false would show: a missing
    // group returns false and leaves the argument alone.
    bool overlay = true;
    EXPECT_FALSE(constants.getBool(L"debug", L"overlay", overlay));
    EXPECT_TRUE(overlay);
  }
  EXPECT_EQ(Engine::cConstants::getInstance(), nullptr);
  // Neither the index nor the disk may hold a copy in the user's data folder after the store is
  // gone.
  EXPECT_FALSE(files.isUserCopy("sys/constants.xml"));
  EXPECT_EQ(test::TempDir::read(home.dataFolder() + "sys/constants.xml"), "");
}

TEST(Constants, MissingFileFailsTheConstruction) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");
  EXPECT_THROW(Engine::cConstants("sys/missing.xml"), std::string);
  EXPECT_EQ(Engine::cConstants::getInstance(), nullptr);  // a later attempt may try again
}

} // namespace
