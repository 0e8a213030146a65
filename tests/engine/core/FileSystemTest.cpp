// The file index: case folding, precedence of packs over plain files and of later
// packs over earlier ones, invisible names, lookups, and the singleton rule.
#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>  // symlink, unlink

#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/core/String.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using Engine::cFileSystem;

std::string readText(const cFileSystem& files, const std::string& path) {
  std::unique_ptr<Engine::cStream> stream(files.open(path));
  std::string bytes(size_t(stream->size()), '\0');
  bytes.resize(size_t(stream->read(&bytes[0], unsigned(bytes.size()))));
  return bytes;
}

std::string notFound(const cFileSystem& files, const std::string& path) {
  try {
    delete files.open(path);
  } catch (const std::string& message) {
    return message;
  }
  return "(opened)";
}

// A data root with mixed-case names, plain files, two packs (one in a subfolder)
// that overlap each other and the plain files, and names that must stay invisible.
class FileSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = dir_.file("Game Data") + "/";
    dir_.write("Game Data/Sys/Constants.XML", "plain constants");
    dir_.write("Game Data/Textures/Hero.PNG", "plain hero");
    dir_.write("Game Data/only-plain.txt", "plain only");
    dir_.write("Game Data/.hidden/secret.txt", "hidden");
    dir_.write("Game Data/Textures/.thumbs", "hidden");
    test::writeZip(dir_.file("Game Data/Alpha.pack"),
                   {{"textures/hero.png", "alpha hero"},
                    {"Shared/Both.TXT", "alpha both", false},
                    {"folder/", ""},
                    {"only/alpha.txt", "alpha only"}});
    test::writeZip(dir_.file("Game Data/sub/Beta.PACK"),
                   {{"shared/both.txt", "beta both"}, {"only/beta.txt", "beta only", false}});
    dir_.write("Game Data/sub/.Gamma.pack", "not even a zip: invisible, so never opened");
  }

  test::TempDir dir_;
  std::string root_;
};

TEST_F(FileSystemTest, ResolvesEveryKeyToTheStrongestSource) {
  cFileSystem files(Engine::toWide(root_), "pack");
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"sys/constants.xml", "plain constants"},        // real name differs in case
      {"SYS/CONSTANTS.xml", "plain constants"},        // any ASCII case finds it
      {"textures/hero.png", "alpha hero"},             // a pack beats a plain file
      {"shared/both.txt", "beta both"},                // "sub/Beta.PACK" sorts after "Alpha.pack"
      {"only/alpha.txt", "alpha only"},
      {"only/beta.txt", "beta only"},                  // a pack in a subfolder: in-pack path only
      {"only-plain.txt", "plain only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(files.exists(c.path));
    EXPECT_EQ(c.expected, readText(files, c.path));
  }
}

TEST_F(FileSystemTest, UnknownNamesAreNotFound) {
  cFileSystem files(Engine::toWide(root_), "pack");
  for (const char* path : {"Alpha.pack", "alpha.pack", "sub/beta.pack", "folder/", "folder",
                           "textures\\hero.png", ".hidden/secret.txt", "textures/.thumbs",
                           "sub/only/beta.txt", "/sys/constants.xml", "Missing/Thing.TXT"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(files.exists(path));
    std::string key = path;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ("File \"" + key + "\" not found.", notFound(files, path));
  }
}

TEST_F(FileSystemTest, PackFilterLeavesPacksOut) {
  cFileSystem files(Engine::toWide(root_), "PACK", [](const std::wstring& name) {
    return name != L"sub/Beta.PACK";
  });
  EXPECT_EQ("alpha both", readText(files, "shared/both.txt"));
  EXPECT_FALSE(files.exists("only/beta.txt"));
}

TEST_F(FileSystemTest, ReadAllFillsTheWholeFile) {
  cFileSystem files(Engine::toWide(root_), "pack");
  std::vector<uint8_t> bytes(3, 0xEE);
  EXPECT_EQ(9u, files.readAll("Shared/Both.txt", bytes));
  EXPECT_EQ("beta both", std::string(bytes.begin(), bytes.end()));
  EXPECT_THROW(files.readAll("nothing.bin", bytes), std::string);
}

TEST_F(FileSystemTest, ListKeysByPrefix) {
  cFileSystem files(Engine::toWide(root_), "pack");
  std::vector<std::string> keys;
  files.listKeys("ONLY/", keys, true);
  EXPECT_EQ((std::vector<std::string>{"only/alpha.txt", "only/beta.txt"}), keys);
  keys.clear();
  files.listKeys("only/", keys, false);  // no key equals the prefix
  EXPECT_TRUE(keys.empty());
  files.listKeys("Only/Alpha.txt", keys, false);
  EXPECT_EQ(std::vector<std::string>{"only/alpha.txt"}, keys);
}

TEST_F(FileSystemTest, RootIsKeptAsGivenAndNothingIsAUserCopyYet) {
  cFileSystem files(Engine::toWide(dir_.file("Game Data")), "pack");
  EXPECT_EQ(Engine::toWide(root_), files.getRoot());
  EXPECT_TRUE(files.getDataFolder().empty());
  EXPECT_FALSE(files.isUserCopy("sys/constants.xml"));
}

TEST_F(FileSystemTest, VanishedFileFailsWithTheStreamError) {
  cFileSystem files(Engine::toWide(root_), "pack");
  ASSERT_EQ(0, unlink((root_ + "only-plain.txt").c_str()));
  EXPECT_THROW(delete files.open("only-plain.txt"), std::wstring);
}

TEST_F(FileSystemTest, OneInstanceAtATime) {
  {
    cFileSystem files(Engine::toWide(root_), "pack");
    EXPECT_EQ(&files, Engine::getFileSystem());
    try {
      cFileSystem second(Engine::toWide(root_), "pack");
      ADD_FAILURE() << "second instance";
    } catch (const std::string& message) {
      EXPECT_EQ("Object already exist.", message);
    }
    EXPECT_EQ(&files, Engine::getFileSystem());
  }
  EXPECT_EQ(nullptr, Engine::getFileSystem());
}

TEST_F(FileSystemTest, UnreadablePackEndsConstructionAndFreesTheInstance) {
  dir_.write("Game Data/Broken.pack", "no zip here");
  try {
    cFileSystem files(Engine::toWide(root_), "pack");
    ADD_FAILURE() << "constructed over a broken pack";
  } catch (const std::string& message) {
    EXPECT_EQ(root_ + "Broken.pack is cannot be opened.", message);
  }
  EXPECT_EQ(nullptr, Engine::getFileSystem());
  dir_.write("Game Data/Broken.pack", test::emptyZipBytes());  // a pack without entries is fine
  cFileSystem files(Engine::toWide(root_), "pack");
  EXPECT_TRUE(files.exists("only/beta.txt"));
}

TEST(FileSystem, ListFolderIsSortedSkipsDotNamesAndSymlinkedFolders) {
  test::TempDir dir;
  dir.write("b.txt", "");
  dir.write("A/z.txt", "");
  dir.write("a/y.txt", "");
  dir.write("a/.dot/x.txt", "");
  dir.write(".dotfile", "");
  dir.write("elsewhere/inner.txt", "");
  ASSERT_EQ(0, symlink((dir.path() + "/elsewhere").c_str(), (dir.path() + "/linked").c_str()));
  ASSERT_EQ(0, symlink((dir.path() + "/b.txt").c_str(), (dir.path() + "/c-link.txt").c_str()));
  cFileSystem files(Engine::toWide(dir.file("elsewhere")), "pack");
  const std::wstring base = Engine::toWide(dir.path());

  std::vector<std::wstring> flat;
  files.listFolder(base, flat, false);
  EXPECT_EQ((std::vector<std::wstring>{base + L"/b.txt", base + L"/c-link.txt"}), flat);

  std::vector<std::wstring> deep;
  files.listFolder(base + L"/", deep, true);
  EXPECT_EQ((std::vector<std::wstring>{base + L"/A/z.txt", base + L"/a/y.txt", base + L"/b.txt",
                                       base + L"/c-link.txt", base + L"/elsewhere/inner.txt"}),
            deep);
}

TEST(FileSystem, ExistsOnDiskMeansAReadableFile) {
  test::TempDir dir;
  const std::string file = dir.write("Data/real.txt", "x");
  cFileSystem files(Engine::toWide(dir.file("Data")), "pack");
  EXPECT_TRUE(files.existsOnDisk(file));
  EXPECT_TRUE(files.existsOnDisk(Engine::toWide(file)));
  EXPECT_FALSE(files.existsOnDisk(dir.file("Data")));
  EXPECT_FALSE(files.existsOnDisk(dir.file("Data/REAL.txt")));
  EXPECT_FALSE(files.existsOnDisk(Engine::toWide(dir.file("missing"))));
}

TEST(FileSystem, MissingRootGivesAnEmptyIndex) {
  test::TempDir dir;
  cFileSystem files(Engine::toWide(dir.file("nowhere")), "pack");
  std::vector<std::string> keys;
  files.listKeys("", keys, true);
  EXPECT_TRUE(keys.empty());
}

TEST(FileSystem, DataRootBesideTheExecutableUnlessTheEnvironmentSaysOtherwise) {
  const char* saved = std::getenv("QUILLMOOR_DATA_ROOT");
  const std::string previous = saved ? saved : "";
  unsetenv("QUILLMOOR_DATA_ROOT");
  EXPECT_EQ(L"/opt/Quillmoor/Data/", cFileSystem::dataRootFor("/opt/Quillmoor", "Data"));
  EXPECT_EQ(L"/opt/Quillmoor/Data/", cFileSystem::dataRootFor("/opt/Quillmoor/", "Data/"));
  setenv("QUILLMOOR_DATA_ROOT", "", 1);
  EXPECT_EQ(L"/opt/Quillmoor/Data/", cFileSystem::dataRootFor("/opt/Quillmoor", "Data"));
  setenv("QUILLMOOR_DATA_ROOT", "/home/me/Build/Data", 1);
  EXPECT_EQ(L"/home/me/Build/Data/", cFileSystem::dataRootFor("/opt/Quillmoor", "Data"));
  if (saved) setenv("QUILLMOOR_DATA_ROOT", previous.c_str(), 1);
  else unsetenv("QUILLMOOR_DATA_ROOT");
}

} // namespace
