// Pack streams: entry contents, sizes, real seeks in every direction, failures.
#include "engine/core/PackStream.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/core/PackArchive.h"
#include "engine/core/PackFinder.h"
#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using Engine::cPackStream;

// Bytes that deflate well but where every offset is recognisable.
std::string patterned(size_t size) {
  // Seven times the index repeats after 256 bytes, so the i / 251 term shifts the sequence: byte 0
  // is 0, while byte 256 is (1792 + 1) & 0xFF = 1. Bytes 256 apart therefore differ, and a read
  // that lands one such block off is noticed.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class PackStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The order matters: tests use entries_[0] as the stored entry and entries_[2] as the deflated
    // one. The rest are edge cases: a folder entry, a name of 289 characters and an entry without
    // bytes.
    entries_ = {
        {"stored.txt", patterned(5000), false},
        {"folder/", "", false},
        {"folder/deflated.bin", patterned(200000), true},
        {"long/" + std::string(280, 'x') + ".dat", "long name", true},
        {"empty.dat", "", true},
    };
    // The blank and the non-ASCII letter make each test also cover the conversion to a wide path
    // in open().
    path_ = dir_.file("Test Pack ü.pack");
    test::writeZip(path_, entries_);
    Engine::cPackFinder* finder = Engine::openPackFinder(path_);
    std::string name;
    // The position belongs to the entry the finder stands on, so it has to be taken before
    // findNextEntry moves on and before the finder is closed.
    for (bool more = Engine::findFirstEntry(finder, name); more; more = Engine::findNextEntry(finder, name)) {
      positions_[name] = Engine::getEntryPosition(finder);
    }
    Engine::closePackFinder(finder);
  }

  std::unique_ptr<cPackStream> open(const std::string& name) {
    // at() throws for a name the finder did not report, where operator[] would quietly hand the
    // stream a default position.
    return std::make_unique<cPackStream>(Engine::toWide(path_), name, positions_.at(name));
  }

  test::TempDir dir_;
  std::string path_;
  std::vector<test::ZipEntry> entries_;
  std::map<std::string, Engine::cPackPosition> positions_;
};

std::string readRest(Engine::cStream& stream, unsigned chunk = 4096) {
  std::string out;
  std::string buffer(chunk, '\0');
  // Only the bytes the stream reports are appended, so short reads are fine. The loop ends at 0 as
  // well as at a negative result.
  for (int got; (got = stream.read(&buffer[0], chunk)) > 0;) out.append(buffer, 0, size_t(got));
  return out;
}

TEST_F(PackStreamTest, ReadsEveryEntryWhole) {
  for (const auto& entry : entries_) {
    SCOPED_TRACE(entry.name.substr(0, 40));
    auto stream = open(entry.name);
    EXPECT_EQ(long(entry.bytes.size()), stream->size());
    // 5000 and 200000 are multiples of 1000, so these entries end exactly at a full chunk and the
    // end shows only in the next read, which must return 0.
    EXPECT_EQ(entry.bytes, readRest(*stream, 1000));
    char c;
    EXPECT_EQ(0, stream->read(&c, 1));
  }
}

TEST_F(PackStreamTest, SeeksMoveTheReadPosition) {
  // Each step reads 8 bytes after its seek, which the next expectation counts in.
  for (const test::ZipEntry* entry : {&entries_[2], &entries_[0]}) {
    SCOPED_TRACE(entry->name);
    auto stream = open(entry->name);
    const std::string& bytes = entry->bytes;
    const long length = long(bytes.size());
    ASSERT_EQ(length, stream->size());
    struct Step {
      const char* what;
      long offset;
      int origin;
      // The absolute position seek() must return. With 200000 bytes the steps give 100000, 100011,
      // 50019, 50024, 0, 199990, 1 and 5; the 19 and 27 in the formulas are the earlier 8-byte
      // reads plus the 3 skipped.
      long expected;
    } steps[] = {
        {"forward from start", length / 2, 0, length / 2},
        {"forward from current", 3, 1, length / 2 + 8 + 3},
        {"backward from current", -(length / 4), 1, length / 2 + 19 - length / 4},
        {"backward by a few bytes", -3, 1, length / 2 + 27 - length / 4 - 3},
        {"back to the start", 0, 0, 0},
        {"from the end", -10, 2, length - 10},
        {"backward from the end", -(length - 1), 2, 1},
        {"unknown origin counts from the start", 5, 9, 5},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const long position = stream->seek(step.offset, step.origin);
      // Later steps count from this position, so a wrong one ends the test instead of causing a
      // row of follow-up failures.
      ASSERT_EQ(step.expected, position);
      char buffer[8];
      const int got = stream->read(buffer, sizeof buffer);
      // Each step lands at least ten bytes before the end, so a full 8 bytes are due every time; a
      // shorter read would also upset the positions expected next.
      ASSERT_EQ(std::min<long>(8, length - position), got);
      EXPECT_EQ(bytes.substr(size_t(position), size_t(got)), std::string(buffer, size_t(got)));
    }
  }
}

TEST_F(PackStreamTest, SeekLimits) {
  auto stream = open("folder/deflated.bin");
  const long size = stream->size();
  EXPECT_EQ(100, stream->seek(100, 0));
  EXPECT_EQ(-1, stream->seek(-1, 0));     // before the start: refused
  // The stream stands at 100, so this asks for -1, one byte before the start.
  EXPECT_EQ(-1, stream->seek(-101, 1));
  EXPECT_EQ(100, stream->seek(0, 1));     // and nothing moved
  EXPECT_EQ(size, stream->seek(5, 2));    // past the end stops at the end
  char c;
  EXPECT_EQ(0, stream->read(&c, 1));
  // Shows that the seek past the end really stopped at size: had it stayed at size + 5, going back
  // one byte would give size + 4.
  EXPECT_EQ(size - 1, stream->seek(-1, 1));
  EXPECT_EQ(1, stream->read(&c, 1));
  EXPECT_EQ(entries_[2].bytes.back(), c);
}

TEST_F(PackStreamTest, StreamsOnOnePackKeepTheirOwnPositions) {
  auto first = open("folder/deflated.bin");
  auto second = open("folder/deflated.bin");
  first->seek(1000, 0);
  char a[4], b[4];
  ASSERT_EQ(4, first->read(a, 4));
  ASSERT_EQ(4, second->read(b, 4));
  EXPECT_EQ(entries_[2].bytes.substr(1000, 4), std::string(a, 4));
  EXPECT_EQ(entries_[2].bytes.substr(0, 4), std::string(b, 4));
}

// Streams over one kept-open pack: while the pack's handle is lent out the next
// stream reads through one of its own, and a closed stream hands the handle on.
TEST_F(PackStreamTest, StreamsOverOneArchiveShareItsHandleInTurn) {
  auto pack = std::make_shared<Engine::cPackArchive>(Engine::toWide(path_));
  const std::string& deflated = entries_[2].bytes;
  auto first = std::make_unique<cPackStream>(pack, "folder/deflated.bin", positions_.at("folder/deflated.bin"));
  auto second = std::make_unique<cPackStream>(pack, "stored.txt", positions_.at("stored.txt"));
  char a[100], b[100];
  ASSERT_EQ(100, first->read(a, 100));
  ASSERT_EQ(100, second->read(b, 100));
  EXPECT_EQ(deflated.substr(0, 100), std::string(a, 100));
  EXPECT_EQ(entries_[0].bytes.substr(0, 100), std::string(b, 100));
  // Goes back behind the 100 bytes already read, after the other stream has read from the same
  // pack; neither may have moved the first stream's data.
  EXPECT_EQ(50, first->seek(50, 0));
  ASSERT_EQ(100, first->read(a, 100));
  EXPECT_EQ(deflated.substr(50, 100), std::string(a, 100));
  first.reset();
  // Each round opens and closes a stream while second is still open, so the handle is taken and
  // given back three times and must work from the start each time.
  for (int round = 0; round < 3; ++round) {
    cPackStream again(pack, "folder/deflated.bin", positions_.at("folder/deflated.bin"));
    EXPECT_EQ(deflated, readRest(again));
  }
  // second has already delivered 100 bytes, and its place must have survived all the streams
  // opened and closed since.
  EXPECT_EQ(entries_[0].bytes.substr(100), readRest(*second));
  // A failed open gives the handle back too.
  Engine::cPackPosition nowhere;
  // Lies beyond the end of the pack, whose entries hold only about 205000 bytes even before
  // compression.
  nowhere.directoryOffset = 999999;
  // With no other stream left open, the failing constructor below is the one that borrows the
  // shared handle, and last can then show that it came back.
  second.reset();
  EXPECT_THROW(cPackStream(pack, "key.txt", nowhere), Engine::cString<std::string>);
  cPackStream last(pack, "long/" + std::string(280, 'x') + ".dat", positions_.at("long/" + std::string(280, 'x') + ".dat"));
  EXPECT_EQ("long name", readRest(last));
}

TEST_F(PackStreamTest, EmptyEntryAndWritesAndClosedStreams) {
  auto empty = open("empty.dat");
  char c;
  EXPECT_EQ(0, empty->size());
  EXPECT_EQ(0, empty->read(&c, 1));

  auto stream = open("stored.txt");
  // A pack stream refuses writing by reporting 0 bytes written; the full read afterwards shows
  // that neither content nor position changed.
  EXPECT_EQ(0, stream->write("zz", 2));
  EXPECT_EQ(entries_[0].bytes, readRest(*stream));
  // A closed stream answers 0 to everything, even to a seek that would be valid when open, and may
  // be closed again.
  stream->close();
  EXPECT_EQ(0, stream->size());
  EXPECT_EQ(0, stream->seek(1, 0));
  EXPECT_EQ(0, stream->read(&c, 1));
  stream->close();
}

TEST_F(PackStreamTest, FailuresAreRecordedAndThrown) {
  const std::string missing = dir_.file("missing.pack");
  Engine::cPackPosition nowhere;
  nowhere.directoryOffset = 999999;
  nowhere.entryNumber = 3;
  struct Case {
    const char* name;
    std::string pack;
    Engine::cPackPosition position;
    std::string expected;
  } cases[] = {
      {"missing pack", missing, positions_.at("stored.txt"), "Cant't open pack file '" + missing + "'"},
      {"bad position", path_, nowhere, "Cant't find file 'key.txt' in the '" + path_ + "' pack."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A message left by the previous case could otherwise pass for this one's.
    Engine::lastErrorMessage() = "stale";
    try {
      // "key.txt" is in neither pack. In the first case opening the pack fails earlier, so the
      // message names the pack and not the entry.
      cPackStream stream(Engine::toWide(c.pack), "key.txt", c.position);
      ADD_FAILURE() << "opened";
    } catch (const Engine::cString<std::string>& message) {
      EXPECT_EQ(c.expected, message);
      EXPECT_EQ(c.expected, Engine::lastErrorMessage());
    }
  }
}

TEST(PackStream, EntryThatCannotBeInflatedIsReported) {
  test::TempDir dir;
  const std::string path = dir.file("odd.pack");
  test::writeZip(path, {{"odd.bin", "payload", false}});
  // Mark the entry as compressed with method 14 in both of its headers; minizip
  // inflates only stored and deflated entries.
  std::string bytes = test::TempDir::read(path);
  // In a local file header the compression method is a little-endian 16-bit field 8 bytes after
  // the signature. Writing the low byte is enough for 14, and stepping on by 4 keeps find() from
  // returning the same signature again.
  for (size_t at = 0; (at = bytes.find("PK\x03\x04", at)) != std::string::npos; at += 4) bytes[at + 8] = 14;
  // The central directory record holds the same field at offset 10.
  for (size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; at += 4) bytes[at + 10] = 14;
  dir.write("odd.pack", bytes);
  Engine::cPackFinder* finder = Engine::openPackFinder(path);
  std::string name;
  ASSERT_TRUE(Engine::findFirstEntry(finder, name));
  // The finder still locates the entry, since only its method is odd. The stream must therefore
  // fail with the "open file" text and not with the "find file" text of a bad position.
  const Engine::cPackPosition position = Engine::getEntryPosition(finder);
  Engine::closePackFinder(finder);
  const std::string expected = "Cant't open file 'odd.bin' in the '" + path + "' pack.";
  try {
    cPackStream stream(Engine::toWide(path), "odd.bin", position);
    ADD_FAILURE() << "opened";
  } catch (const Engine::cString<std::string>& message) {
    EXPECT_EQ(expected, message);
    EXPECT_EQ(expected, Engine::lastErrorMessage());
  }
}

} // namespace
