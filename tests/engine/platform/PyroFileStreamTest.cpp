// The effect-file stream adapter: each call reaches the engine stream, a missing
// stream answers 0, the adapter closes and frees its stream, and the particle kit
// loads an effect file through it from the file system.
#include "engine/platform/PyroFileStream.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "host/FxEffectFile.h"
#include "host/FxEmitter.h"
#include "host/FxLibrary.h"
#include "host/Utf.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

// Records what reaches it and answers fixed values.
class RecordingStream : public Engine::cStream {
public:
  // The log lives outside the stream because the adapter frees the stream; the test can still read
  // the calls and the flag after that.
  struct Log {
    std::vector<std::string> calls;
    bool destroyed = false;
  };
  explicit RecordingStream(Log& log) : log_(log) {}
  ~RecordingStream() override { log_.destroyed = true; }
  long size() override {
    log_.calls.push_back("size");
    return sizeAnswer;
  }
  long seek(long offset, int origin) override {
    log_.calls.push_back("seek " + std::to_string(offset) + " " + std::to_string(origin));
    return seekAnswer;
  }
  // Answers one less than asked, and write() two less. The adapter therefore has to pass on the
  // stream's own answer; returning the requested count would fail the test.
  int read(void* buffer, unsigned count) override {
    log_.calls.push_back("read " + std::to_string(count));
    std::memset(buffer, 'r', count);
    return static_cast<int>(count) - 1;
  }
  int write(const void*, unsigned count) override {
    log_.calls.push_back("write " + std::to_string(count));
    return static_cast<int>(count) - 2;
  }
  void close() override { log_.calls.push_back("close"); }

  long sizeAnswer = 1234;
  long seekAnswer = 56;

private:
  // A reference, so the log must be declared before the adapter that owns this stream.
  Log& log_;
};

TEST(PyroFileStream, ForwardsEveryCallToTheStream) {
  RecordingStream::Log log;
  {
    // The adapter takes ownership of the raw pointer. The inner block ends its life early, so that
    // the close and the destruction can be checked afterwards.
    Engine::cPyroFileStream adapter(new RecordingStream(log));
    char buffer[8] = {};
    EXPECT_EQ(adapter.read(buffer, 8), 7);
    EXPECT_EQ(buffer[0], 'r');
    EXPECT_EQ(adapter.write(buffer, 5), 3);
    EXPECT_EQ(adapter.seek(-3, 2), 56);
    EXPECT_EQ(adapter.size(), 1234);
    EXPECT_FALSE(log.destroyed);
  }
  const std::vector<std::string> expected = {"read 8", "write 5", "seek -3 2", "size", "close"};
  EXPECT_EQ(log.calls, expected);
  EXPECT_TRUE(log.destroyed);  // closed, then freed with the adapter
}

TEST(PyroFileStream, NegativeCountsAndHugeAnswersStayInRange) {
  RecordingStream::Log log;
  auto* stream = new RecordingStream(log);
  // The stream answers in long and the adapter in int. With a 64-bit long these values lie just
  // outside the int range, and the adapter must clamp them; plain narrowing would turn INT_MAX +
  // 10 into a negative size.
  stream->sizeAnswer = static_cast<long>(INT_MAX) + 10;
  // The test still sets answers through this pointer, but must not delete it once the adapter has
  // it.
  stream->seekAnswer = static_cast<long>(INT_MIN) - 10;
  Engine::cPyroFileStream adapter(stream);
  char buffer[1];
  // The stream takes an unsigned count, so a forwarded -1 would become 4294967295 and the fill
  // would run far past this one-byte buffer. The adapter has to stop it first.
  EXPECT_EQ(adapter.read(buffer, -1), 0);
  EXPECT_EQ(adapter.write(buffer, -1), 0);
  EXPECT_EQ(adapter.size(), INT_MAX);
  EXPECT_EQ(adapter.seek(0, 0), INT_MIN);
  // There is no "close" entry because the adapter is still alive here.
  const std::vector<std::string> expected = {"size", "seek 0 0"};  // nothing read or written
  EXPECT_EQ(log.calls, expected);
}

TEST(PyroFileStream, WithoutAStreamEveryCallAnswersZero) {
  // The adapter's destructor runs at the end of the test as well, so it too must cope with having
  // no stream.
  Engine::cPyroFileStream adapter(nullptr);
  char buffer[4] = {};
  EXPECT_EQ(adapter.read(buffer, 4), 0);
  EXPECT_EQ(adapter.write(buffer, 4), 0);
  EXPECT_EQ(adapter.seek(2, 0), 0);
  EXPECT_EQ(adapter.size(), 0);
}

TEST(PyroFileStream, ParticleKitLoadsAnEffectFileFromTheFileSystem) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  dir.write("Data/fx/sparks.ptfx",
            "<effect version=\"1\">"
            "<emitter name=\"sparks\" texture=\"fx/spark.png\" burst=\"4\" life=\"1 2\"/>"
            "<emitter name=\"glow\" texture=\"fx/glow.png\" blend=\"add\"/>"
            "</effect>");
  Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");

  host::fx::Library* library = host::fx::createLibrary(host::fx::kLibraryVersion, 0);
  ASSERT_NE(library, nullptr);
  {
    // The inner block closes the file before the library is destroyed, and the effect is last used
    // while both still exist.
    Engine::cPyroFileStream stream(files.open("fx/sparks.ptfx"));
    host::fx::EffectFile* effect = library->loadFile(stream);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->emitterCount(), 2);
    // Emitters keep the order they have in the file.
    EXPECT_EQ(effect->emitter(0)->name(), "sparks");
    EXPECT_EQ(effect->emitter(1)->name(), "glow");
  }
  host::fx::destroyLibrary(library);
}

} // namespace
