// The particle library: version check, loading through the lent byte source,
// textures through the device, and the teardown order the graphics device uses.
#include "host/FxLibrary.h"

#include "host/FxEffectFile.h"
#include "host/FxEmitter.h"
#include "host/FxException.h"
#include "host/FxInstance.h"
#include "support/FxFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace fx = host::fx;

namespace {

// One emit of the flame emitter yields its burst of 3, which the teardown test sees as "draw 3".
// The emitters' order matters too: the tests expect flame's texture to get handle 101 and smoke's
// 102.
const char* const kTwoEmitters =
    "<effect version=\"1\">"
    "<emitter name=\"flame\" texture=\"fx:flame\" burst=\"3\" life=\"10\"/>"
    "<emitter name=\"smoke\" texture=\"smoke.png\" blend=\"alpha\"/>"
    "</effect>";

// A byte source that fails in a chosen way.
class BrokenFileIO : public fx::FileIO {
public:
  // NegativeRead reports its error through the return value and ThrowingRead through a
  // std::runtime_error. Endless never reports an end, so a loader that reads until the data runs
  // out needs a size limit to stop.
  enum class Mode { NegativeRead, ThrowingRead, Endless };
  explicit BrokenFileIO(Mode mode) : mode_(mode) {}
  int32_t read(void* buffer, int32_t count) override {
    if (mode_ == Mode::NegativeRead) return -1;
    if (mode_ == Mode::ThrowingRead) throw std::runtime_error("pack entry damaged");
    // The request is met in full with blanks, so the reader gets neither a short count nor the
    // zero that would end the stream.
    std::memset(buffer, ' ', static_cast<size_t>(count));
    return count;
  }
  int32_t write(const void*, int32_t) override { return 0; }
  int32_t seek(int32_t, int32_t) override { return 0; }
  int32_t size() override { return 0; }

private:
  Mode mode_;
};

// Destroys the library even when a failed ASSERT or an exception leaves the test early. Declare
// the device before the LibraryPtr: locals die in reverse order, and destroying a library still
// hands textures back to its device.
struct LibraryDeleter {
  void operator()(fx::Library* library) const { fx::destroyLibrary(library); }
};
using LibraryPtr = std::unique_ptr<fx::Library, LibraryDeleter>;

// A null device is allowed and gives a library that loads files but no textures until setDevice()
// gets a real one.
LibraryPtr makeLibrary(fx::Device* device) {
  LibraryPtr library(fx::createLibrary(fx::kLibraryVersion, 0));
  if (library) library->setDevice(device);
  return library;
}

// 0x1010B and 0x1010D are the direct neighbours of the accepted 0x1010C. 0x2010C has the same low
// 16 bits, so a check of those bits alone would let it through.
TEST(FxLibrary, IsMadeOnlyForItsVersion) {
  for (uint32_t version : {0x1010Bu, 0x1010Du, 0u, 0x2010Cu}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(fx::createLibrary(version, 0), nullptr);
  }
  // The number is written out instead of kLibraryVersion, so changing the constant makes this test
  // fail.
  fx::Library* library = fx::createLibrary(0x1010C, 0);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->device(), nullptr);
  fx::destroyLibrary(library);
  fx::destroyLibrary(nullptr);
}

TEST(FxLibrary, LoadsThroughSmallReadsAndFindsEmittersByName) {
  test::RecordingDevice device;
  LibraryPtr library = makeLibrary(&device);
  // Pieces of 7 bytes split tags and attribute values, so the loader must join the reads before it
  // parses.
  test::MemoryFileIO io(kTwoEmitters, 7);
  fx::EffectFile* file = library->loadFile(io);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->emitterCount(), 2);
  EXPECT_EQ(file->emitter(0)->name(), "flame");
  EXPECT_EQ(file->emitter(1)->name(), "smoke");
  // An index just outside 0..1 gives null on either side, as does an unknown name below.
  EXPECT_EQ(file->emitter(-1), nullptr);
  EXPECT_EQ(file->emitter(2), nullptr);
  EXPECT_EQ(file->createInstance("fire"), nullptr);
  EXPECT_TRUE(device.events.empty());  // loading alone touches no texture

  // An instance can be made before prepare(). It is released here, before the LibraryPtr destroys
  // the library at the end of the scope.
  fx::Instance* instance = file->createInstance("smoke");
  ASSERT_NE(instance, nullptr);
  instance->release();
}

TEST(FxLibrary, UnreadableFilesAreRefused) {
  const struct {
    const char* name;
    BrokenFileIO::Mode mode;
    const char* says;
  } cases[] = {
      {"read fails", BrokenFileIO::Mode::NegativeRead, "cannot be read"},
      {"read throws", BrokenFileIO::Mode::ThrowingRead, "pack entry damaged"},
      {"never ends", BrokenFileIO::Mode::Endless, "too large"},
  };
  test::RecordingDevice device;
  LibraryPtr library = makeLibrary(&device);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrokenFileIO io(c.mode);
    // loadFile() must turn each failure into an fx::Exception. The plain std::runtime_error of
    // ThrowingRead would pass this handler by and fail the test.
    try {
      library->loadFile(io);
      ADD_FAILURE() << "accepted";
    } catch (const fx::Exception& e) {
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
  }
}

TEST(FxLibrary, PrepareLoadsEachTextureOnceThroughTheDevice) {
  test::RecordingDevice device;
  LibraryPtr library = makeLibrary(&device);
  test::MemoryFileIO io(kTwoEmitters);
  fx::EffectFile* file = library->loadFile(io);
  file->prepare();
  // The second call must find the textures present; loading again would put four names in the
  // device's list instead of two.
  file->prepare();
  EXPECT_EQ(device.loaded, (std::vector<std::string>{"fx:flame", "smoke.png"}));
  EXPECT_EQ(file->emitter(0)->texture(), 101u);
  EXPECT_EQ(file->emitter(1)->texture(), 102u);
}

// Preparing is all or nothing. Flame loads first and gets 101, then smoke fails, so flame's handle
// must be released and its emitter must read 0 again.
TEST(FxLibrary, MissingTextureRefusesPrepareAndKeepsNothing) {
  const struct {
    const char* name;
    bool throws;
    const char* says;
  } cases[] = {
      {"device has none", false, "texture 'smoke.png' of emitter 'smoke' cannot be loaded: no such texture"},
      {"device throws", true, "texture 'smoke.png' of emitter 'smoke' cannot be loaded: resource refused smoke.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingDevice device;
    (c.throws ? device.failing : device.missing).insert("smoke.png");
    LibraryPtr library = makeLibrary(&device);
    test::MemoryFileIO io(kTwoEmitters);
    fx::EffectFile* file = library->loadFile(io);
    try {
      file->prepare();
      ADD_FAILURE() << "prepared";
    } catch (const fx::Exception& e) {
      EXPECT_EQ(e.message(), c.says);
    }
    EXPECT_EQ(device.released, (std::vector<fx::TextureHandle>{101}));  // the flame texture went back
    EXPECT_EQ(file->emitter(0)->texture(), 0u);
  }
}

TEST(FxLibrary, TexturesFollowTheDevice) {
  test::RecordingDevice first;
  test::RecordingDevice second;
  LibraryPtr library = makeLibrary(nullptr);
  test::MemoryFileIO io(kTwoEmitters);
  fx::EffectFile* file = library->loadFile(io);
  // Preparing without a device is no error, and the file remembers it: the setDevice() below loads
  // both textures without another prepare().
  file->prepare();  // no device yet: nothing to load
  library->setDevice(&first);
  EXPECT_EQ(first.loaded.size(), 2u);
  // Handles belong to the device that made them, so a switch returns them to the first and loads
  // anew from the second, which also counts from 101.
  library->setDevice(&second);
  EXPECT_EQ(first.released, (std::vector<fx::TextureHandle>{101, 102}));
  EXPECT_EQ(second.loaded.size(), 2u);
  library->shutdown();
  EXPECT_EQ(second.released, (std::vector<fx::TextureHandle>{101, 102}));
}

TEST(FxLibrary, TeardownReleasesTexturesThenLeavesTheDeviceAlone) {
  // Held by pointer so that the test can delete the device while the instance is still alive.
  auto device = std::make_unique<test::RecordingDevice>();
  fx::Library* library = fx::createLibrary(0x1010C, 0);
  library->setDevice(device.get());
  test::MemoryFileIO io(kTwoEmitters);
  fx::EffectFile* file = library->loadFile(io);
  file->prepare();
  fx::Instance* instance = file->createInstance(file->emitter(0)->name());
  instance->emit(10, 10, 0, 0.0f, 0.05f, true);
  instance->render();

  // The graphics device's order: shutdown, destroy the library, delete the adapter.
  library->shutdown();
  EXPECT_EQ(device->events, (std::vector<std::string>{"load fx:flame", "load smoke.png", "draw 3", "release 101",
                                                      "release 102"}));
  EXPECT_EQ(library->device(), nullptr);
  test::MemoryFileIO again(kTwoEmitters);
  // After shutdown the library still exists but refuses to load, by exception and not by a null
  // file.
  EXPECT_THROW(library->loadFile(again), fx::Exception);
  fx::destroyLibrary(library);
  // Taken before the device goes, because its event list goes with it. A count of 5, the same as
  // the list above, shows that destroyLibrary() made no further device calls.
  const size_t seen = device->events.size();
  device.reset();

  // A control that lets go of its instance later finds no device and no library.
  instance->advance(0.05f, 0.05f);
  instance->render();
  instance->release();
  EXPECT_EQ(seen, 5u);
}

TEST(FxLibrary, DestroyWithoutShutdownStillGivesTexturesBack) {
  test::RecordingDevice device;
  fx::Library* library = fx::createLibrary(fx::kLibraryVersion, 0);
  library->setDevice(&device);
  test::MemoryFileIO io(kTwoEmitters);
  // The library owns the file, so the returned pointer need not be kept.
  library->loadFile(io)->prepare();
  fx::destroyLibrary(library);
  EXPECT_EQ(device.released.size(), 2u);
}

} // namespace
