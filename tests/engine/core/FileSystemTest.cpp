// The file index: case folding, precedence of packs over plain files and of later
// packs over earlier ones, invisible names, lookups, and the singleton rule.
#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>
#include <grp.h>       // setgroups
#include <sys/stat.h>  // stat, chmod
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // symlink, unlink, fork

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "host/Sys.h"
#include "host/Utf.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using Engine::cFileSystem;

// The caller of open owns the stream, hence the unique_ptr. A path that isn't in the index makes
// open throw, which ends the calling test as a failure.
std::string readText(const cFileSystem& files, const std::string& path) {
  std::unique_ptr<Engine::cStream> stream(files.open(path));
  std::string bytes(size_t(stream->size()), '\0');
  bytes.resize(size_t(stream->read(&bytes[0], unsigned(bytes.size()))));
  return bytes;
}

// Gives the message of a failed open for comparison. If the open succeeds, the stream is deleted
// and "(opened)" returned, which matches no expected message.
std::string notFound(const cFileSystem& files, const std::string& path) {
  try {
    delete files.open(path);
  } catch (const std::string& message) {
    return message;
  }
  return "(opened)";
}

// A file system can't start without this file, because app_directory names the user's data folder;
// every root used in these tests therefore has one.
const char kConstants[] = "<constants><game app_directory='Quillmoor Test'/></constants>";

// A data root with mixed-case names, plain files, two packs (one in a subfolder)
// that overlap each other and the plain files, and names that must stay invisible.
// The constants file lies under a name of another case than the one start-up asks for.
class FileSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = dir_.file("Game Data") + "/";
    dir_.write("Game Data/Sys/Constants.XML", kConstants);
    dir_.write("Game Data/Textures/Hero.PNG", "plain hero");
    dir_.write("Game Data/only-plain.txt", "plain only");
    dir_.write("Game Data/.hidden/secret.txt", "hidden");
    dir_.write("Game Data/Textures/.thumbs", "hidden");
    // "textures/hero.png" competes with the plain file and "shared/both.txt" with the other pack,
    // while the "only" entries have a single source and show that a pack is read at all.
    test::writeZip(dir_.file("Game Data/Alpha.pack"),
                   {{"textures/hero.png", "alpha hero"},
                    {"Shared/Both.TXT", "alpha both", false},
                    {"folder/", ""},
                    {"only/alpha.txt", "alpha only"}});
    test::writeZip(dir_.file("Game Data/sub/Beta.PACK"),
                   {{"shared/both.txt", "beta both"}, {"only/beta.txt", "beta only", false}});
    dir_.write("Game Data/sub/.Gamma.pack", "not even a zip: invisible, so never opened");
  }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::string root_;
};

TEST_F(FileSystemTest, ResolvesEveryKeyToTheStrongestSource) {
  // The extension is compared without regard to case: "pack" has to find "Beta.PACK" as well as
  // "Alpha.pack".
  cFileSystem files(Engine::toWide(root_), "pack");
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"sys/constants.xml", kConstants},               // real name differs in case
      {"SYS/CONSTANTS.xml", kConstants},               // any ASCII case finds it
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
  // Packs and folders are no keys themselves, and an entry of "sub/Beta.PACK" does not get the
  // pack's folder in front. A lookup folds case only: a backslash or a leading slash is not
  // repaired.
  for (const char* path : {"Alpha.pack", "alpha.pack", "sub/beta.pack", "folder/", "folder",
                           "textures\\hero.png", ".hidden/secret.txt", "textures/.thumbs",
                           "sub/only/beta.txt", "/sys/constants.xml", "Missing/Thing.TXT"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(files.exists(path));
    // The message names the folded key and not the path as given: "Missing/Thing.TXT" is reported
    // as "missing/thing.txt".
    std::string key = path;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ("File \"" + key + "\" not found.", notFound(files, path));
  }
}

TEST_F(FileSystemTest, PackFilterLeavesPacksOut) {
  cFileSystem files(Engine::toWide(root_), "PACK", [](const std::wstring& name) {
    // The filter is given the path below the root with its case on disk; returning false leaves
    // the pack out. With Beta gone, "shared/both.txt" falls back to Alpha's entry.
    return name != L"sub/Beta.PACK";
  });
  EXPECT_EQ("alpha both", readText(files, "shared/both.txt"));
  EXPECT_FALSE(files.exists("only/beta.txt"));
}

TEST_F(FileSystemTest, ReadAllFillsTheWholeFile) {
  cFileSystem files(Engine::toWide(root_), "pack");
  // Starts with three foreign bytes to show that the vector is resized and its old contents
  // replaced, not added to.
  std::vector<uint8_t> bytes(3, 0xEE);
  EXPECT_EQ(9u, files.readAll("Shared/Both.txt", bytes));
  EXPECT_EQ("beta both", std::string(bytes.begin(), bytes.end()));
  EXPECT_THROW(files.readAll("nothing.bin", bytes), std::string);
}

TEST_F(FileSystemTest, ListKeysByPrefix) {
  cFileSystem files(Engine::toWide(root_), "pack");
  std::vector<std::string> keys;
  // The last argument chooses between all keys that begin with the text and only the key equal to
  // it. The text is folded to lower case either way.
  files.listKeys("ONLY/", keys, true);
  EXPECT_EQ((std::vector<std::string>{"only/alpha.txt", "only/beta.txt"}), keys);
  keys.clear();
  files.listKeys("only/", keys, false);  // no key equals the prefix
  EXPECT_TRUE(keys.empty());
  files.listKeys("Only/Alpha.txt", keys, false);
  EXPECT_EQ(std::vector<std::string>{"only/alpha.txt"}, keys);
}

TEST_F(FileSystemTest, RootIsKeptAsGivenAndTheDataFolderIsPrivateToTheUser) {
  // Given without a slash at the end; getRoot is expected to add it, so that names can be appended
  // directly.
  cFileSystem files(Engine::toWide(dir_.file("Game Data")), "pack");
  EXPECT_EQ(Engine::toWide(root_), files.getRoot());
  EXPECT_EQ(Engine::toWide(home_.dataFolder()), files.getDataFolder());
  struct stat info {};
  ASSERT_EQ(0, stat(home_.dataFolder().c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The wider mask also covers the set-user, set-group and sticky bits, none of which may be set.
  EXPECT_EQ(0700u, info.st_mode & 07777);
  EXPECT_FALSE(files.isUserCopy("sys/constants.xml"));
}

TEST_F(FileSystemTest, VanishedFileFailsWithTheStreamError) {
  cFileSystem files(Engine::toWide(root_), "pack");
  ASSERT_EQ(0, unlink((root_ + "only-plain.txt").c_str()));
  // The index was filled at start-up and still holds the key, so the failure comes from opening
  // the stream. It is a wide string, unlike the narrow "not found" of an unknown key.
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
    // The refused second construction must not clear or replace the registered instance.
    EXPECT_EQ(&files, Engine::getFileSystem());
  }
  EXPECT_EQ(nullptr, Engine::getFileSystem());
}

// A constructor that throws never gets its destructor run, so the instance has to be released on
// the way out. The second start in this test would fail with "Object already exist." if it were
// not.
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
  test::ScopedDataHome home;
  test::TempDir root;
  // A file system needs a root with constants to start, but the folder listed below is a separate
  // one, since listFolder takes any path on disk and not a key.
  test::writeConstants(root.path());
  test::TempDir dir;
  dir.write("b.txt", "");
  dir.write("A/z.txt", "");
  dir.write("a/y.txt", "");
  dir.write("a/.dot/x.txt", "");
  dir.write(".dotfile", "");
  dir.write("elsewhere/inner.txt", "");
  // One link leads to a folder and one to a file. The first must not be entered, or "inner.txt"
  // would be listed twice; the second is listed like a plain file.
  ASSERT_EQ(0, symlink((dir.path() + "/elsewhere").c_str(), (dir.path() + "/linked").c_str()));
  ASSERT_EQ(0, symlink((dir.path() + "/b.txt").c_str(), (dir.path() + "/c-link.txt").c_str()));
  cFileSystem files(Engine::toWide(root.path()), "pack");
  const std::wstring base = Engine::toWide(dir.path());

  std::vector<std::wstring> flat;
  files.listFolder(base, flat, false);
  EXPECT_EQ((std::vector<std::wstring>{base + L"/b.txt", base + L"/c-link.txt"}), flat);

  std::vector<std::wstring> deep;
  // The slash at the end must not be doubled in the results.
  files.listFolder(base + L"/", deep, true);
  // Sorted by character code, so "A" comes before "a" and the two folders stay apart.
  EXPECT_EQ((std::vector<std::wstring>{base + L"/A/z.txt", base + L"/a/y.txt", base + L"/b.txt",
                                       base + L"/c-link.txt", base + L"/elsewhere/inner.txt"}),
            deep);
}

TEST(FileSystem, ExistsOnDiskMeansAReadableFile) {
  test::ScopedDataHome home;
  test::TempDir dir;
  const std::string file = dir.write("Data/real.txt", "x");
  test::writeConstants(dir.file("Data"));
  cFileSystem files(Engine::toWide(dir.file("Data")), "pack");
  EXPECT_TRUE(files.existsOnDisk(file));
  EXPECT_TRUE(files.existsOnDisk(Engine::toWide(file)));
  // A folder exists on disk too, but it doesn't count as a file.
  EXPECT_FALSE(files.existsOnDisk(dir.file("Data")));
  // These paths go to the disk as written, without the folding that exists applies to keys.
  EXPECT_FALSE(files.existsOnDisk(dir.file("Data/REAL.txt")));
  EXPECT_FALSE(files.existsOnDisk(Engine::toWide(dir.file("missing"))));
}

TEST(FileSystem, MissingRootEndsStartUpForWantOfTheConstants) {
  test::ScopedDataHome home;
  test::TempDir dir;
  try {
    // A missing root is no error of its own; start-up ends at the first file it needs, and that
    // message is the one reported.
    cFileSystem files(Engine::toWide(dir.file("nowhere")), "pack");
    ADD_FAILURE() << "started without sys/constants.xml";
  } catch (const std::string& message) {
    EXPECT_EQ("File \"sys/constants.xml\" not found.", message);
  }
  EXPECT_EQ(nullptr, Engine::getFileSystem());
}

TEST(FileSystem, DataRootBesideTheExecutableUnlessTheEnvironmentSaysOtherwise) {
  const char* saved = std::getenv("QUILLMOOR_DATA_ROOT");
  // Copied at once, because the text getenv points to may change or vanish with the setenv and
  // unsetenv calls below.
  const std::string previous = saved ? saved : "";
  unsetenv("QUILLMOOR_DATA_ROOT");
  EXPECT_EQ(L"/opt/Quillmoor/Data/", cFileSystem::dataRootFor("/opt/Quillmoor", "Data"));
  EXPECT_EQ(L"/opt/Quillmoor/Data/", cFileSystem::dataRootFor("/opt/Quillmoor/", "Data/"));
  // A variable that is set but empty counts as not set.
  setenv("QUILLMOOR_DATA_ROOT", "", 1);
  EXPECT_EQ(L"/opt/Quillmoor/Data/", cFileSystem::dataRootFor("/opt/Quillmoor", "Data"));
  setenv("QUILLMOOR_DATA_ROOT", "/home/me/Build/Data", 1);
  // The variable replaces the whole path, the folder's name included, and gets its closing slash.
  EXPECT_EQ(L"/home/me/Build/Data/", cFileSystem::dataRootFor("/opt/Quillmoor", "Data"));
  // The environment is shared by all tests of the process, so a value is put back and an absence
  // restored as an absence.
  if (saved) setenv("QUILLMOOR_DATA_ROOT", previous.c_str(), 1);
  else unsetenv("QUILLMOOR_DATA_ROOT");
}

// ---- the data folder and user files ------------------------------------------------

bool onDisk(const std::string& path) { return std::filesystem::exists(path); }

using test::namesIn;

// Returns nothing because the ASSERT macros need that. A failed check ends only this helper, and
// the calling test goes on with the failure recorded.
void writeUserFile(cFileSystem& files, const std::string& path, const std::string& bytes) {
  std::unique_ptr<Engine::cReplacingFileStream> stream(files.createUserFile(path, true));
  ASSERT_EQ(int(bytes.size()), stream->write(bytes.data(), unsigned(bytes.size())));
  // Committed by hand so that a failure to put the file in place is seen here; a destructor could
  // not report it.
  ASSERT_TRUE(stream->commit());
}

// One key served by every source there is, and keys served by fewer of them:
// plain root files, a root pack, two packs in the data folder (one in a subfolder)
// and plain files in the data folder, one of them under a mixed-case name.
class FileSystemDataFolder : public ::testing::Test {
protected:
  // All sources have to be in place before start is called, since the index is built by the
  // constructor. "a.txt" is in every layer and each following letter is in fewer, so each key
  // shows which layer wins once the stronger ones lack it.
  void SetUp() override {
    test::writeConstants(dir_.file("Data"));
    for (const char* name : {"a", "b", "c", "d"}) dir_.write(std::string("Data/") + name + ".txt", std::string("root ") + name);
    test::writeZip(dir_.file("Data/base.pack"), {{"a.txt", "root pack a"},
                                                 {"b.txt", "root pack b"},
                                                 {"c.txt", "root pack c"},
                                                 {"shipped.xml", "<doc from='pack'/>"}});
    data_ = home_.dataFolder();
    test::TempDir::writeFile(data_ + "a.txt", "user a");
    test::TempDir::writeFile(data_ + "e.txt", "user e");
    test::TempDir::writeFile(data_ + "Profiles/Mixed.XML", "user mixed");
    test::writeZip(data_ + "Alpha.pack", {{"a.txt", "data alpha a"}, {"b.txt", "data alpha b"}, {"f.txt", "data alpha f"}});
    test::writeZip(data_ + "mods/Zeta.pack", {{"f.txt", "data zeta f"}});
  }

  // Kept apart from SetUp so that a test can prepare more files first. The pointer must be gone
  // before another file system is started, as one instance is allowed at a time.
  std::unique_ptr<cFileSystem> start() {
    return std::unique_ptr<cFileSystem>(new cFileSystem(Engine::toWide(dir_.file("Data")), "pack"));
  }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::string data_;
};

TEST_F(FileSystemDataFolder, UserCopiesBeatDataPacksBeatRootPacksBeatRootFiles) {
  auto files = start();
  EXPECT_EQ(Engine::toWide(data_), files->getDataFolder());
  const struct Case {
    const char* key;
    const char* expected;
    bool userCopy;
  } cases[] = {
      {"a.txt", "user a", true},                // every source holds it
      {"b.txt", "data alpha b", false},         // a data-folder pack beats the root's sources
      {"c.txt", "root pack c", false},
      {"d.txt", "root d", false},
      {"e.txt", "user e", true},                // only in the data folder
      {"f.txt", "data zeta f", false},          // "mods/Zeta.pack" sorts after "Alpha.pack"
      {"profiles/mixed.xml", "user mixed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.expected, readText(*files, c.key));
    // Only plain files of the data folder count as user copies. An entry of a pack in that folder
    // does not, although it beats the root's sources.
    EXPECT_EQ(c.userCopy, files->isUserCopy(c.key));
  }
  EXPECT_FALSE(files->exists("alpha.pack"));
  EXPECT_FALSE(files->isUserCopy("A.TXT"));  // looked up as written

  std::vector<std::string> names;
  // Lists the names directly in the folder, so "Profiles/Mixed.XML" and the pack in "mods" are
  // left out.
  files->listDataFolder("", names);
  EXPECT_EQ((std::vector<std::string>{"a.txt", "e.txt"}), names);  // no packs, no descent
}

TEST_F(FileSystemDataFolder, DeletingAUserCopyBringsTheShippedSourceBack) {
  auto files = start();
  // The steps share one file system and build on each other: the second repeats the first to show
  // that deleting again returns false and does no harm.
  const struct Step {
    const char* path;    // as the caller writes it
    const char* key;
    bool deleted;
    const char* after;   // what the key reads afterwards; null: not in the index
  } steps[] = {
      {"a.txt", "a.txt", true, "data alpha a"},
      {"a.txt", "a.txt", false, "data alpha a"},            // nothing left on disk
      {"E.TXT", "e.txt", true, nullptr},                     // only ever a user copy
      {"PROFILES\\Mixed.xml", "profiles/mixed.xml", true, nullptr},  // deleted by key, on-disk case kept
      {"b.txt", "b.txt", false, "data alpha b"},             // no user copy to delete
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path);
    EXPECT_EQ(s.deleted, files->deleteUserCopy(s.path));
    EXPECT_FALSE(files->isUserCopy(s.key));
    // Deleting the user copy has to uncover the next source, here the data folder's pack and not
    // the root's. A key with no other source leaves the index.
    if (s.after) { EXPECT_EQ(s.after, readText(*files, s.key)); }
    else EXPECT_FALSE(files->exists(s.key));
  }
  EXPECT_FALSE(onDisk(data_ + "Profiles/Mixed.XML"));
  EXPECT_TRUE(onDisk(data_ + "Alpha.pack"));
}

TEST_F(FileSystemDataFolder, DeletingAFileThatIsNoUserCopyLeavesTheIndexAlone) {
  auto files = start();
  // A file that appeared after start-up is deleted, but the key keeps its source.
  test::TempDir::writeFile(data_ + "c.txt", "late");
  // The result tells whether a file on disk was deleted, not whether the index changed.
  EXPECT_TRUE(files->deleteUserCopy("c.txt"));
  EXPECT_FALSE(onDisk(data_ + "c.txt"));
  EXPECT_EQ("root pack c", readText(*files, "c.txt"));
}

TEST_F(FileSystemDataFolder, UserCopyOverridesAPackEntryUntilDeleted) {
  auto files = start();
  Engine::cResourceManager resources;
  // Passing true asks the resource manager to keep the document, which the isKept checks rely on.
  // Each call asks again, so it shows whether the cached document was dropped.
  auto from = [&] { return resources.getDocument("shipped.xml", true)->getAttribute(L"from"); };
  // This first read fills the cache; without it the later check that nothing stale is kept would
  // prove nothing.
  EXPECT_EQ(L"pack", from());
  ASSERT_TRUE(resources.isKept("shipped.xml"));

  std::unique_ptr<Engine::cReplacingFileStream> stream(files->createUserFile("Shipped.XML", true));
  const std::string user = "<doc from='user'/>";
  stream->write(user.data(), unsigned(user.size()));
  // Nothing changes before the stream ends.
  EXPECT_FALSE(files->isUserCopy("shipped.xml"));
  EXPECT_TRUE(resources.isKept("shipped.xml"));
  // Ending the stream puts the new file in place, updates the index and drops the cached document.
  // No commit is called here, so the destructor has to do it.
  stream.reset();

  EXPECT_TRUE(files->isUserCopy("shipped.xml"));
  EXPECT_EQ(user, readText(*files, "shipped.xml"));
  EXPECT_EQ(user, test::TempDir::read(data_ + "shipped.xml"));
  EXPECT_FALSE(resources.isKept("shipped.xml"));  // no stale copy in the cache
  EXPECT_EQ(L"user", from());

  EXPECT_TRUE(files->deleteUserCopy("shipped.xml"));
  EXPECT_FALSE(files->isUserCopy("shipped.xml"));
  // Deletion must drop the cached document too, or the user's version would go on being served
  // after its file is gone.
  EXPECT_FALSE(resources.isKept("shipped.xml"));
  EXPECT_EQ(L"pack", from());
}

TEST_F(FileSystemDataFolder, UserFilesAreKeyedLowerCaseWithSlashes) {
  auto files = start();
  const struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"Profiles\\Player.XML", "profiles/player.xml"},
      {"SYS/Settings.Xml", "sys/settings.xml"},
      {"dots..in.name", "dots..in.name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The key serves as the contents, so a read that reaches a wrong file shows which one it was.
    writeUserFile(*files, c.path, c.key);
    EXPECT_TRUE(files->isUserCopy(c.key));
    EXPECT_EQ(c.key, readText(*files, c.key));
    // New files are stored under the folded key: "Profiles\\Player.XML" is found on disk as
    // "profiles/player.xml".
    EXPECT_EQ(c.key, test::TempDir::read(data_ + c.key));
    // Deleted through the same spelling: the file under the key goes.
    EXPECT_TRUE(files->deleteUserCopy(c.path));
    EXPECT_FALSE(onDisk(data_ + c.key));
    EXPECT_FALSE(files->exists(c.key));
  }
  // A user copy found under a mixed-case name is replaced in place, not doubled.
  writeUserFile(*files, "profiles/mixed.xml", "rewritten");
  EXPECT_EQ("rewritten", test::TempDir::read(data_ + "Profiles/Mixed.XML"));
  // A second file under the folded name would leave two files on disk for one key, so exactly one
  // may be in the folder.
  EXPECT_EQ((std::vector<std::string>{"Mixed.XML"}), namesIn(data_ + "Profiles"));
}

TEST_F(FileSystemDataFolder, KeysLeavingTheDataFolderAreRefused) {
  auto files = start();
  // An absolute path, climbs at the start, in the middle and at the end, and one written with a
  // backslash, which would slip through if the check came before the slashes are turned.
  for (const char* path : {"/tmp/quillmoor-escape.txt", "../escape.txt", "profiles/../../escape.txt",
                           "..\\escape.txt", "..", "profiles/.."}) {
    SCOPED_TRACE(path);
    Engine::lastErrorMessage().clear();
    try {
      delete files->createUserFile(path, true);
      ADD_FAILURE() << "created";
    } catch (const std::string& message) {
      EXPECT_NE(std::string::npos, message.find("is refused")) << message;
      EXPECT_EQ(message, Engine::lastErrorMessage());
    }
    EXPECT_THROW(files->deleteUserCopy(path), std::string);
    // The source is a real file, so that the refusal can come only from the target. It must come
    // before anything is moved, which the last check of this test confirms.
    EXPECT_THROW(files->moveFile(dir_.file("Data/d.txt"), path), std::string);
  }
  EXPECT_FALSE(onDisk(home_.path() + "/escape.txt"));
  EXPECT_FALSE(onDisk("/tmp/quillmoor-escape.txt"));
  EXPECT_TRUE(onDisk(dir_.file("Data/d.txt")));
}

TEST_F(FileSystemDataFolder, FailedCreationsLeaveTheIndexAsItWas) {
  auto files = start();
  // Written after start-up, so neither the folder nor its file is in the index.
  test::TempDir::writeFile(data_ + "taken/inner.txt", "a folder holds this name");
  const struct Case {
    const char* name;
    const char* path;
    bool truncate;
  } cases[] = {
      {"a folder of that name", "taken", true},
      {"no file to keep", "c.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Noted beforehand because the cases differ: "c.txt" exists through its pack, "taken" does not
    // exist as a key.
    const bool existed = files->exists(c.path);
    try {
      delete files->createUserFile(c.path, c.truncate);
      ADD_FAILURE() << "created";
    } catch (const std::wstring& message) {
      EXPECT_EQ(L"Can't open file \"" + Engine::toWide(data_ + c.path) + L"\".", message);
    }
    EXPECT_EQ(existed, files->exists(c.path));
    EXPECT_FALSE(files->isUserCopy(c.path));
  }
  EXPECT_EQ("root pack c", readText(*files, "c.txt"));

  // A write that falls short (as on a full disk) lands nowhere.
  {
    std::unique_ptr<Engine::cReplacingFileStream> stream(files->createUserFile("b.txt", true));
    const std::string big(4096, 'b');
    // Declared after the stream, so it is destroyed first: the stream ends with the limit lifted
    // and still must not put the 100 bytes in place of the file, because a write fell short.
    test::ScopedFileSizeLimit limit(100);
    EXPECT_EQ(100, stream->write(big.data(), unsigned(big.size())));
  }
  EXPECT_FALSE(files->isUserCopy("b.txt"));
  EXPECT_EQ("data alpha b", readText(*files, "b.txt"));
  EXPECT_FALSE(onDisk(data_ + "b.txt"));
}

TEST_F(FileSystemDataFolder, KeepingTheContentsEditsTheUserCopy) {
  auto files = start();
  std::unique_ptr<Engine::cReplacingFileStream> stream(files->createUserFile("E.txt", false));
  // False keeps the old contents: the end lies at 6, the length of "user e". The stream starts at
  // the front, so the seek is also what makes the next write append.
  EXPECT_EQ(6, stream->seek(0, 2));
  stream->write(" and more", 9);
  stream.reset();
  EXPECT_EQ("user e and more", readText(*files, "e.txt"));
}

TEST_F(FileSystemDataFolder, TextFilesAreUtf16WithAByteOrderMark) {
  auto files = start();
  const std::wstring text = L"<a n=\"Zo\u00eb \U0001F600\"/>";
  const std::string bytes = host::wideToUtf16le(text, true);
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  // The mark FF FE is followed by "<" with its low byte first.
  ASSERT_EQ(std::string("\xFF\xFE<\0", 4), bytes.substr(0, 4));
  EXPECT_EQ(bytes.size(), Engine::writeTextFile("Sys/Settings.XML", text));
  // A wchar_t holds the emoji whole here, so text.size() is 14; UTF-16 needs 15 units, and with
  // the mark that makes 2 + 2 * 15 = 32 bytes.
  EXPECT_EQ(2 + 2 * (text.size() + 1), bytes.size());  // the emoji takes two units
  EXPECT_EQ(bytes, test::TempDir::read(data_ + "sys/settings.xml"));
  EXPECT_TRUE(files->isUserCopy("sys/settings.xml"));
  EXPECT_EQ(L"Zo\u00eb \U0001F600", Engine::cXmlElement("sys/settings.xml").getAttribute(L"n"));

  // A shorter text replaces the file whole.
  EXPECT_EQ(4u, Engine::writeTextFile("sys/settings.xml", L"x"));
  // Two bytes of mark and two for the letter: anything left of the longer text would show after
  // them.
  EXPECT_EQ(std::string("\xFF\xFEx\0", 4), test::TempDir::read(data_ + "sys/settings.xml"));
}

TEST_F(FileSystemDataFolder, ShortTextWriteThrowsAndKeepsTheOldFile) {
  auto files = start();
  Engine::writeTextFile("profiles.xml", L"<profiles current=\"1\"/>");
  const std::string old = test::TempDir::read(data_ + "profiles.xml");
  Engine::lastErrorMessage().clear();
  try {
    // Set inside the try block, so the limit is lifted before the handler runs. 16 bytes hold the
    // mark and seven characters, so the write stops partway.
    test::ScopedFileSizeLimit limit(16);
    Engine::writeTextFile("profiles.xml", L"<profiles current=\"2\"><profile name=\"somebody\"/></profiles>");
    ADD_FAILURE() << "written";
  } catch (const std::string& message) {
    EXPECT_EQ(message, Engine::lastErrorMessage());
    EXPECT_NE(std::string::npos, message.find("was not written")) << message;
  }
  // The new text goes to a file of its own first, so a failed write leaves both the disk and the
  // index with the old contents.
  EXPECT_EQ(old, test::TempDir::read(data_ + "profiles.xml"));
  EXPECT_EQ(old, readText(*files, "profiles.xml"));
  for (const std::string& name : namesIn(data_)) EXPECT_NE('.', name[0]) << name;  // no temporary file left
}

// Runs in a child process, as an unprivileged account when started as the
// superuser (who may write anywhere): starts a file system over root, saves a
// file, makes its folder read-only and saves again. Exit 0 = the second save
// failed with a reason and the first file is intact; 77 = cannot set up.
int saveIntoReadOnlyFolder(const std::string& root, const std::string& dataHome) {
  if (geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 77;
  }
  // Set after the fork, in the child alone, and before the file system is built, since its
  // constructor settles the data folder.
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  try {
    cFileSystem files(Engine::toWide(root), "pack");
    Engine::writeTextFile("profiles/00000001.xml", L"first");
    const std::string folder = Engine::toNarrow(files.getDataFolder()) + "profiles";
    // Reading and entering stay allowed, but no file can be created, renamed or removed in the
    // folder. The old file itself is still writable, so writing straight into it would succeed and
    // be caught as 3.
    if (chmod(folder.c_str(), 0500) != 0) return 2;
    if (host::isWritableDir(folder)) return 77;
    Engine::lastErrorMessage().clear();
    try {
      Engine::writeTextFile("profiles/00000001.xml", L"second");
      return 3;
    } catch (const std::wstring& message) {
      // The new file can't even be opened, so this is the stream's wide exception and not the
      // narrow one of a short write, which would end in the outer handler as 7. Each code from 2
      // to 7 names one check.
      if (Engine::lastErrorMessage().find("Can't open file") != 0) return 4;
    }
    std::vector<uint8_t> bytes;
    files.readAll("profiles/00000001.xml", bytes);
    if (std::string(bytes.begin(), bytes.end()) != host::wideToUtf16le(L"first", true)) return 5;
    if (!files.isUserCopy("profiles/00000001.xml")) return 6;
  } catch (...) {
    return 7;
  }
  return 0;
}

TEST(FileSystemReadOnly, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  test::TempDir temp;
  const std::string root = temp.file("Data");
  test::writeConstants(root);
  const std::string dataHome = temp.file("xdg");
  ASSERT_TRUE(host::makeDirs(dataHome, 0700));
  if (geteuid() == 0) {  // let the unprivileged account read the root and fill its data home
    ASSERT_EQ(0, chmod(temp.path().c_str(), 0755));
    // The data home must belong to the unprivileged account, which has to create folders in it and
    // later change their mode.
    ASSERT_EQ(0, chown(dataHome.c_str(), 65534, 65534));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The rights given up and the changed environment stay in the child, and _exit keeps it from
  // running the parent's destructors and exit handlers.
  if (child == 0) _exit(saveIntoReadOnlyFolder(root, dataHome));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot make a folder read-only here";
  EXPECT_EQ(0, WEXITSTATUS(status));
  const std::string folder = dataHome + "/" + test::kTestAppDirectory + "/profiles";
  EXPECT_EQ(host::wideToUtf16le(L"first", true), test::TempDir::read(folder + "/00000001.xml"));
  // The failed save must leave no half-made file beside the old one.
  EXPECT_EQ(std::vector<std::string>{"00000001.xml"}, namesIn(folder));
}

TEST_F(FileSystemDataFolder, MovedFilesBecomeUserCopies) {
  auto files = start();
  Engine::cResourceManager resources;
  // Read once so that the document is in the cache; the move has to drop it, just as ending a user
  // file's stream does.
  resources.getDocument("shipped.xml", true);
  const std::string source = dir_.write("outside/new.xml", "<doc from='moved'/>");
  files->moveFile(source, "Shipped.xml");
  EXPECT_FALSE(onDisk(source));  // one file system: renamed
  EXPECT_TRUE(files->isUserCopy("shipped.xml"));
  EXPECT_FALSE(resources.isKept("shipped.xml"));
  EXPECT_EQ("<doc from='moved'/>", readText(*files, "shipped.xml"));

  try {
    files->moveFile(Engine::toWide(dir_.file("outside/missing.xml")), L"other.xml");
    ADD_FAILURE() << "moved";
  } catch (const std::wstring& message) {
    // The message names the source that is missing, not the key it was meant for, and the key is
    // not added to the index.
    EXPECT_EQ(L"Can't open file \"" + Engine::toWide(dir_.file("outside/missing.xml")) + L"\".", message);
  }
  EXPECT_FALSE(files->exists("other.xml"));
}

TEST_F(FileSystemDataFolder, MoveAcrossFileSystemsCopies) {
  // /dev/shm is a memory file system; the test folder usually lies on another.
  struct stat shm {}, tmp {};
  // Different device numbers mean different file systems, between which a rename is impossible, so
  // the move has to copy. On one file system this test would only repeat the one before.
  if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to move from";
  // The process number keeps test runs at the same time from sharing the file, which lies outside
  // the temporary folders.
  const std::string source = "/dev/shm/quillmoor-move-" + std::to_string(getpid());
  std::string big(300000, '\0');
  // 7 is odd, so the values pass through all 256 bytes before they repeat: i = 37 gives 259,
  // stored as 3. Zeros and bytes above 127 are covered, and a block copied to the wrong place
  // would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  test::TempDir::writeFile(source, big);
  auto files = start();
  files->moveFile(source, "big.bin");
  EXPECT_TRUE(onDisk(source));  // a copy leaves the source in place
  // No TempDir covers this folder, so the file has to be removed by hand.
  unlink(source.c_str());
  EXPECT_TRUE(files->isUserCopy("big.bin"));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(big.size(), files->readAll("big.bin", bytes));
  EXPECT_EQ(big, std::string(bytes.begin(), bytes.end()));
}

// Paths are folded like keys below the data folder and the root, so a write in
// another case reaches the file the key names; the index is never touched.
TEST_F(FileSystemDataFolder, OpenForWriteFoldsLikeTheIndex) {
  auto files = start();
  const std::string root = dir_.file("Data/");
  const struct Case {
    const char* name;
    std::string path;     // as the caller writes it
    std::string written;  // the disk file that changes
    bool wide;
  } cases[] = {
      {"outside both folders: as written", dir_.file("Out/Report.TXT"), dir_.file("Out/Report.TXT"), false},
      {"existing user copy in another case", data_ + "PROFILES\\mixed.xml", data_ + "Profiles/Mixed.XML", false},
      {"new file in the data folder", data_ + "Saves/Slot1.SAV", data_ + "saves/slot1.sav", true},
      {"existing root file in another case", root + "A.TXT", root + "a.txt", true},
      {"new file under the root", root + "Sys/Notes.TXT", root + "sys/notes.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Narrow and wide paths take different overloads, and the cases are split between them.
    // Folders that don't exist yet, such as "Out" and "Saves", are made on the way.
    std::unique_ptr<Engine::cReplacingFileStream> stream(
        c.wide ? files->openForWrite(Engine::toWide(c.path), true) : files->openForWrite(c.path, true));
    stream->write("report", 6);
    EXPECT_TRUE(stream->commit());
    EXPECT_EQ("report", test::TempDir::read(c.written));
  }
  EXPECT_FALSE(files->exists("out/report.txt"));
  // Unlike createUserFile, a write by path adds no key, even when the file lands inside the data
  // folder.
  EXPECT_FALSE(files->exists("saves/slot1.sav"));
  EXPECT_FALSE(onDisk(data_ + "profiles"));  // no second folder in another case
}

// The data folder's name comes from the shipped constants.
TEST(FileSystemConstants, ApplicationDirectoryNamesTheDataFolder) {
  const struct Case {
    const char* name;
    const char* constants;
    const char* folder;  // below the data home; null: start-up fails with error
    const char* error;
  } cases[] = {
      {"backslashes read as slashes", "<c><game app_directory='Studio\\Quillmoor'/></c>", "Studio/Quillmoor/", nullptr},
      {"window title instead", "<c><game app_directory='' window_title='Quillmoor Title'/></c>", "Quillmoor Title/", nullptr},
      {"no doubled slash", "<c><game app_directory='Quillmoor/'/></c>", "Quillmoor/", nullptr},
      {"neither attribute", "<c><game window_title=''/></c>", nullptr, "app_directory not defined."},
      {"no game element", "<c><other app_directory='x'/></c>", nullptr, "app_directory not defined."},
      {"climbing out", "<c><game app_directory='..\\elsewhere'/></c>", nullptr,
       "app_directory \"../elsewhere\" of sys/constants.xml must name a folder inside the user data folder."},
      {"not XML", "<c><game>", nullptr, "no element found line 1 char 9 filename: sys/constants.xml"},
  };
  // Every case gets a fresh home and root, so that a folder made by an earlier case can't pass for
  // one made by this one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedDataHome home;
    test::TempDir dir;
    dir.write("Data/sys/constants.xml", c.constants);
    try {
      cFileSystem files(Engine::toWide(dir.file("Data")), "pack");
      // A case sets either folder or error. This stops one that was meant to fail but started,
      // before the null folder is used below.
      ASSERT_TRUE(c.folder != nullptr) << "started";
      EXPECT_EQ(Engine::toWide(home.path() + "/" + c.folder), files.getDataFolder());
      // Every folder made on the way is the user's alone.
      const std::string folder = c.folder;
      // Checks the path up to each slash in turn: "Studio/Quillmoor/" gives "Studio" and then
      // "Studio/Quillmoor". Looking at the last folder alone would miss a parent that is open to
      // others.
      for (size_t slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        struct stat info {};
        ASSERT_EQ(0, stat((home.path() + "/" + folder.substr(0, slash)).c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 07777) << folder.substr(0, slash);
      }
    } catch (const std::string& message) {
      ASSERT_TRUE(c.error != nullptr) << message;
      EXPECT_EQ(c.error, message);
      EXPECT_EQ(c.error, Engine::lastErrorMessage());
    }
    // Holds after both outcomes: the block's end destroys a started file system, and a failed
    // constructor has to release the instance itself, or the next case could not start.
    EXPECT_EQ(nullptr, Engine::getFileSystem());
  }
}

} // namespace
