// The pack finder: entry order and full names, empty packs, refused files.
#include "engine/core/PackFinder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/String.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

// Opens, walks and closes in one go, so a test gets plain names to compare. A refusal thrown by
// the open goes straight through to the caller; openFailure is the helper that catches it.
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

// Gives the refusal's text, or "(opened)", which equals no expected message, so a pack accepted by
// mistake fails the comparison. Only a thrown std::string counts as a refusal; another exception
// type escapes and fails the test.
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
  // 5 + 300 + 4 = 309 characters, so a name cut at 255 or 260 would show up in the comparison.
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
  // Held by value, because the finder moves on and is closed before the two are compared.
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
    // A marker: a find that yields nothing must leave the caller's string as it was.
    std::string name = "untouched";
    EXPECT_FALSE(Engine::findFirstEntry(finder, name));
    EXPECT_FALSE(Engine::findNextEntry(finder, name));
    EXPECT_EQ("untouched", name);
    // With no current entry there is no position to give, so the call throws instead of returning
    // zeros that would look like the first entry.
    EXPECT_THROW(Engine::getEntryPosition(finder), std::string);
    EXPECT_NO_THROW(Engine::closePackFinder(finder));
  }
}

TEST(PackFinder, RefusesWhatIsNotAPack) {
  test::TempDir dir;
  std::string lyingEnd = test::emptyZipBytes();
  // Byte 10 is the low byte of the end record's total entry count; the count for this disk, at
  // byte 8, is left alone.
  lyingEnd[10] = 1;  // claims one entry that is not there
  std::string wrongComment = test::emptyZipBytes("abc");
  // The record still declares three comment bytes, but only "ab" follows.
  wrongComment.pop_back();  // comment length runs past the end of the file
  test::writeZip(dir.file("real.pack"), {{"a.txt", std::string(1000, 'a')}});
  // The end record is the last thing in the file, so keeping the first half of these bytes is sure
  // to drop it.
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
  // A file that does not exist is refused with the same words as a damaged one, so callers can't
  // tell the two apart by the text.
  const std::string missing = dir.file("missing.pack");
  EXPECT_EQ(missing + " is cannot be opened.", openFailure(missing));
}

TEST(PackFinder, ClosingNothingIsHarmless) { EXPECT_NO_THROW(Engine::closePackFinder(nullptr)); }

// What one walk found: each entry's name and position (and the position it
// keeps past the end), or the refusal's text.
struct PackWalk {
  std::vector<std::string> names;
  // Directory offset, then entry number. A completed walk that found names holds one more pair
  // than names, for the position after the end.
  std::vector<std::pair<uint64_t, uint64_t>> positions;
  std::string failure;
  bool operator==(const PackWalk& other) const {
    return names == other.names && positions == other.positions && failure == other.failure;
  }
};

PackWalk walkReading(const std::string& path, bool readWhole) {
  PackWalk walk;
  Engine::cPackFinder* finder = nullptr;
  // Captures the finder by reference because it is still null here; the open below fills it in.
  auto keepPosition = [&walk, &finder] {
    const Engine::cPackPosition position = Engine::getEntryPosition(finder);
    walk.positions.emplace_back(position.directoryOffset, position.entryNumber);
  };
  // Names and positions gathered before a throw stay in the result, so two walks that fail must
  // also have got equally far to compare equal.
  try {
    finder = Engine::openPackFinder(path, readWhole);
    std::string name;
    for (bool more = Engine::findFirstEntry(finder, name); more; more = Engine::findNextEntry(finder, name)) {
      walk.names.push_back(name);
      keepPosition();
    }
    // Skipped for a pack without entries, where asking for a position throws and would be recorded
    // as a refusal.
    if (!walk.names.empty()) keepPosition();
  } catch (const std::string& message) {
    walk.failure = message;
  }
  // Runs after a failed open too: the finder is then still null, which closing accepts.
  try {
    Engine::closePackFinder(finder);
  } catch (const std::string& message) {
    walk.failure += " / " + message;
  }
  return walk;
}

// Starts at the highest byte and shifts down to the lowest: 50 4B 05 06 gives 0x06054b50. The cast
// to unsigned char keeps bytes from 0x80 up from being sign-extended over the rest. The caller
// keeps at + count within the string.
uint32_t readLittle(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Overwrites in place and never lengthens the string; bits beyond count bytes are dropped. 3000
// (0x0BB8) in two bytes becomes B8 0B.
void writeLittle(std::string& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The directory read in one go finds what minizip's walk finds, on plain packs
// and on every pack it leaves to minizip; damaged packs are refused alike.
TEST(PackFinder, DirectoryReadWholeAgreesWithMinizipsWalk) {
  test::TempDir dir;
  test::writeZip(dir.file("base.pack"), {{"Stored.TXT", "plain", false},
                                         {"folder/", "", false},
                                         {"deep/" + std::string(300, 'n') + ".txt", "long", true},
                                         {"naïve/Ünï.xml", "<a/>", true}});
  const std::string base = test::TempDir::read(dir.file("base.pack"));
  // Keeps the subtraction below from wrapping round, as size_t has no negative values.
  ASSERT_GT(base.size(), 22u);
  // An end record without a comment is 22 bytes; the signature check that follows proves it really
  // starts here.
  const size_t end = base.size() - 22;
  ASSERT_EQ(readLittle(base, end, 4), 0x06054b50u);
  const size_t directory = readLittle(base, end + 16, 4);
  // A directory record is 46 fixed bytes plus its name, extra field and comment, whose lengths sit
  // at 28, 30 and 32. Adding them to the first record's start gives the second's.
  const size_t second = directory + 46 + readLittle(base, directory + 28, 2) + readLittle(base, directory + 30, 2) +
                        readLittle(base, directory + 32, 2);
  auto withComment = [&base, end](size_t length) {
    std::string bytes = base;
    writeLittle(bytes, end + 20, static_cast<uint32_t>(length), 2);
    return bytes + std::string(length, 'c');
  };
  std::string brokenRecord = base;
  // The first record stays intact, so the damage is met partway through the directory.
  brokenRecord[second] = 'X';
  std::string shortDirectory = base;
  writeLittle(shortDirectory, end + 12, readLittle(base, end + 12, 4) - 1, 4);
  std::string extraEntry = base;
  // Both counts go from 4 to 5, so they still agree with each other and only the records
  // contradict them.
  writeLittle(extraEntry, end + 8, 5, 2);
  writeLittle(extraEntry, end + 10, 5, 2);
  std::string endSignatureInComment = withComment(30);
  // Only 10 bytes remain from this signature to the end of the file, too few for a 22-byte end
  // record.
  endSignatureInComment.replace(endSignatureInComment.size() - 10, 4, "PK\x05\x06");
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;  // a sound pack: all four entries found
  } cases[] = {
      {"plain pack", base, true},
      {"pack with a comment", withComment(40), true},
      {"comment longer than the tail read", withComment(3000), true},
      {"bytes before the archive", std::string(300, 'j') + base, true},
      {"a record without its signature", brokenRecord, false},
      {"directory size one short", shortDirectory, false},
      {"more entries than records", extraEntry, false},
      {"an end signature inside the comment", endSignatureInComment, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("case.pack", c.bytes);
    const PackWalk whole = walkReading(path, true);
    // Both walks read the same path, so even refusal texts that contain it can be compared.
    EXPECT_TRUE(whole == walkReading(path, false)) << whole.failure;
    // Agreement alone would also hold if both ways refused a sound pack, so these cases must
    // succeed as well.
    if (c.whole) {
      EXPECT_EQ(whole.failure, "");
      EXPECT_EQ(whole.names.size(), 4u);
    }
  }
}

} // namespace
