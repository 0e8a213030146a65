// The pack finder: entry order and full names, empty packs, refused files.
#include "engine/core/PackFinder.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/String.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

std::vector<std::string> walk(const std::string& path) {
  Engine::cPackFinder* finder = Engine::openPackFinder(path);
  std::vector<std::string> names;
  std::string name;
  for (bool more = Engine::findFirstEntry(finder, name); more; more = Engine::findNextEntry(finder, name)) {
    names.push_back(name);
  }
  EXPECT_FALSE(Engine::findNextEntry(finder, name));  // stays at the end
  Engine::closePackFinder(finder);
  return names;
}

std::string openFailure(const std::string& path) {
  try {
    Engine::closePackFinder(Engine::openPackFinder(path));
  } catch (const std::string& message) {
    return message;
  }
  return "(opened)";
}

TEST(PackFinder, YieldsEveryEntryInOrderWithItsWholeName) {
  test::TempDir dir;
  const std::string longName = "deep/" + std::string(300, 'n') + ".txt";
  const std::vector<test::ZipEntry> entries = {
      {"Stored.TXT", "plain", false}, {"folder/", "", false},       {longName, "long", true},
      {"folder/empty.dat", "", true}, {"naïve/Ünï.xml", "<a/>", true},
  };
  const std::string path = dir.file("test.pack");
  test::writeZip(path, entries);
  std::vector<std::string> expected;
  for (const auto& entry : entries) expected.push_back(entry.name);
  EXPECT_EQ(expected, walk(path));
}

TEST(PackFinder, PositionsDifferPerEntry) {
  test::TempDir dir;
  const std::string path = dir.file("two.pack");
  test::writeZip(path, {{"a", "1"}, {"b", "2"}});
  Engine::cPackFinder* finder = Engine::openPackFinder(path);
  std::string name;
  ASSERT_TRUE(Engine::findFirstEntry(finder, name));
  const Engine::cPackPosition first = Engine::getEntryPosition(finder);
  ASSERT_TRUE(Engine::findNextEntry(finder, name));
  const Engine::cPackPosition second = Engine::getEntryPosition(finder);
  Engine::closePackFinder(finder);
  EXPECT_EQ(0u, first.entryNumber);
  EXPECT_EQ(1u, second.entryNumber);
  EXPECT_LT(first.directoryOffset, second.directoryOffset);
}

TEST(PackFinder, PackWithoutEntriesYieldsNothing) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"bare end record", test::emptyZipBytes()},
      {"end record with comment", test::emptyZipBytes("made by hand")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("empty.pack", c.bytes);
    Engine::cPackFinder* finder = Engine::openPackFinder(path);
    std::string name = "untouched";
    EXPECT_FALSE(Engine::findFirstEntry(finder, name));
    EXPECT_FALSE(Engine::findNextEntry(finder, name));
    EXPECT_EQ("untouched", name);
    EXPECT_THROW(Engine::getEntryPosition(finder), std::string);
    EXPECT_NO_THROW(Engine::closePackFinder(finder));
  }
}

TEST(PackFinder, RefusesWhatIsNotAPack) {
  test::TempDir dir;
  std::string lyingEnd = test::emptyZipBytes();
  lyingEnd[10] = 1;  // claims one entry that is not there
  std::string wrongComment = test::emptyZipBytes("abc");
  wrongComment.pop_back();  // comment length runs past the end of the file
  test::writeZip(dir.file("real.pack"), {{"a.txt", std::string(1000, 'a')}});
  const std::string real = test::TempDir::read(dir.file("real.pack"));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"zero bytes", ""},
      {"text", "this is not a zip archive at all, just words"},
      {"end record claiming entries", lyingEnd},
      {"end record with a short comment", wrongComment},
      {"pack without its end record", real.substr(0, real.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("bad.pack", c.bytes);
    EXPECT_EQ(path + " is cannot be opened.", openFailure(path));
  }
  const std::string missing = dir.file("missing.pack");
  EXPECT_EQ(missing + " is cannot be opened.", openFailure(missing));
}

TEST(PackFinder, ClosingNothingIsHarmless) { EXPECT_NO_THROW(Engine::closePackFinder(nullptr)); }

} // namespace
