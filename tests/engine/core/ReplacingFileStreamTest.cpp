// Replacing file streams: the target changes only after complete writes, in one
// step; short writes, failed renames and discards keep the old bytes and leave no
// temporary file behind.
#include "engine/core/ReplacingFileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using Engine::cReplacingFileStream;

using test::namesIn;

int writeText(cReplacingFileStream& stream, const std::string& text) {
  return stream.write(text.data(), unsigned(text.size()));
}

TEST(ReplacingFileStream, TargetChangesOnlyWhenTheStreamEnds) {
  test::TempDir dir;
  const std::string target = dir.write("save.bin", "old bytes");
  int hookRuns = 0;
  {
    cReplacingFileStream stream(target, false);
    stream.setReplacedHook([&] { ++hookRuns; });
    EXPECT_EQ(0, stream.size());
    EXPECT_EQ(9, writeText(stream, "new bytes"));
    EXPECT_EQ(3, writeText(stream, "!!!"));
    // Until the end the old file is what everybody sees; the new bytes sit in a
    // hidden file beside it.
    EXPECT_EQ("old bytes", test::TempDir::read(target));
    const auto names = namesIn(dir.path());
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ('.', names[0][0]);
    EXPECT_EQ(0u, names[0].find(".save.bin."));
    EXPECT_EQ(0, hookRuns);
  }  // the destructor commits
  EXPECT_EQ("new bytes!!!", test::TempDir::read(target));
  EXPECT_EQ(std::vector<std::string>{"save.bin"}, namesIn(dir.path()));
  EXPECT_EQ(1, hookRuns);
}

TEST(ReplacingFileStream, EveryFailedEndingKeepsTheOldFile) {
  struct Case {
    const char* name;
    bool shortWrite;  // a write past a file-size cap comes back short, as on a full disk
    bool discard;
  } cases[] = {
      {"write cut short", true, false},
      {"discarded", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string target = dir.write("profiles.xml", "the old, complete file");
    bool replaced = false;
    Engine::lastErrorMessage().clear();
    {
      cReplacingFileStream stream(target, false);
      stream.setReplacedHook([&] { replaced = true; });
      if (c.shortWrite) {
        const std::string big(4096, 'x');
        test::ScopedFileSizeLimit limit(1000);
        EXPECT_EQ(1000, writeText(stream, big));
        EXPECT_TRUE(stream.failed());
        EXPECT_EQ(0, writeText(stream, "more"));  // at the cap nothing goes
        EXPECT_FALSE(stream.commit());
        EXPECT_NE(std::string::npos, Engine::lastErrorMessage().find("\"" + target + "\" was not written"))
            << Engine::lastErrorMessage();
        EXPECT_FALSE(stream.commit());  // later calls give the first answer
      } else {
        writeText(stream, "half of a ne");
        stream.discard();
        EXPECT_FALSE(stream.commit());
      }
      EXPECT_EQ(0, writeText(stream, "after the end"));
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ("the old, complete file", test::TempDir::read(target));
    EXPECT_EQ(std::vector<std::string>{"profiles.xml"}, namesIn(dir.path()));
  }
}

// A save that throws half way must not replace the good file: the stream sees the
// exception unwinding through its scope. A stream that begins and ends inside a
// cleanup that runs during unwinding is a normal, complete write.
TEST(ReplacingFileStream, UnwindingExceptionDiscardsOnlyStreamsItCutShort) {
  test::TempDir dir;
  const std::string saved("the good level save\0\x01\xff", 22);
  const std::string target = dir.write("level.save", saved);
  bool replaced = false;
  try {
    std::unique_ptr<Engine::cStream> stream = std::make_unique<cReplacingFileStream>(target, false);
    static_cast<cReplacingFileStream&>(*stream).setReplacedHook([&] { replaced = true; });
    stream->write("half of the new", 15);
    throw std::runtime_error("the save failed half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(replaced);
  EXPECT_EQ(saved, test::TempDir::read(target));
  EXPECT_EQ(std::vector<std::string>{"level.save"}, namesIn(dir.path()));

  struct WritesOnCleanup {
    std::string path;
    ~WritesOnCleanup() {
      cReplacingFileStream stream(path, false);
      stream.write("written by a cleanup", 20);
    }
  };
  try {
    WritesOnCleanup cleanup{target};
    throw std::runtime_error("unrelated failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ("written by a cleanup", test::TempDir::read(target));
}

TEST(ReplacingFileStream, KeepingTheContentsEditsACopy) {
  test::TempDir dir;
  const std::string target = dir.write("level.save", "0123456789");
  cReplacingFileStream stream(target, true);
  EXPECT_EQ(10, stream.size());
  EXPECT_EQ(0, stream.seek(0, 1));
  char head[4] = {};
  EXPECT_EQ(4, stream.read(head, 4));
  EXPECT_EQ("0123", std::string(head, 4));
  EXPECT_EQ(2, stream.seek(2, 0));
  EXPECT_EQ(2, writeText(stream, "ab"));
  EXPECT_EQ("0123456789", test::TempDir::read(target));
  EXPECT_TRUE(stream.commit());
  EXPECT_EQ("01ab456789", test::TempDir::read(target));
}

TEST(ReplacingFileStream, TargetsThatCannotBeWrittenThrowAndLeaveNothing) {
  test::TempDir dir;
  dir.write("folder/inside.txt", "x");
  const struct Case {
    const char* name;
    std::string target;
    bool keepContents;
  } cases[] = {
      {"a folder in the target's place", dir.file("folder"), false},
      {"missing folder", dir.file("missing/file.txt"), false},
      {"contents kept of a missing file", dir.file("absent.txt"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::lastErrorMessage().clear();
    const std::string expected = "Can't open file \"" + c.target + "\".";
    try {
      cReplacingFileStream stream(c.target, c.keepContents);
      ADD_FAILURE() << "opened";
    } catch (const std::string& message) {
      EXPECT_EQ(expected, message);
    }
    EXPECT_EQ(expected, Engine::lastErrorMessage());
    try {
      cReplacingFileStream stream(Engine::toWide(c.target), c.keepContents);
      ADD_FAILURE() << "opened";
    } catch (const std::wstring& message) {
      EXPECT_EQ(Engine::toWide(expected), message);
    }
    EXPECT_EQ((std::vector<std::string>{"folder"}), namesIn(dir.path()));
  }
}

TEST(ReplacingFileStream, FailedRenameKeepsTheOldFileAndSaysWhy) {
  test::TempDir dir;
  const std::string target = dir.file("later-a-folder");
  cReplacingFileStream stream(target, false);
  writeText(stream, "bytes");
  // The folder appears after the stream was made, so only the rename can notice.
  ASSERT_EQ(0, mkdir(target.c_str(), 0700));
  Engine::lastErrorMessage().clear();
  EXPECT_FALSE(stream.commit());
  EXPECT_NE(std::string::npos, Engine::lastErrorMessage().find("could not be replaced")) << Engine::lastErrorMessage();
  EXPECT_EQ(std::vector<std::string>{"later-a-folder"}, namesIn(dir.path()));
}

TEST(ReplacingFileStream, ClosedStreamIsInert) {
  test::TempDir dir;
  const std::string target = dir.file("empty.txt");
  cReplacingFileStream stream(target, false);
  stream.close();  // nothing written: an empty file is a complete one
  EXPECT_TRUE(test::TempDir::read(target).empty());
  EXPECT_EQ(std::vector<std::string>{"empty.txt"}, namesIn(dir.path()));
  char byte = 0;
  EXPECT_EQ(0, stream.size());
  EXPECT_EQ(0, stream.seek(0, 0));
  EXPECT_EQ(0, stream.read(&byte, 1));
  EXPECT_EQ(0, stream.write(&byte, 1));
  EXPECT_TRUE(stream.commit());
}

} // namespace
