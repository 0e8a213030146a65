// Particle library: device hand-over, effect-file loading and teardown.
#include "host/FxLibrary.h"

#include "host/FxContext.h"
#include "host/FxEffectFile.h"
#include "host/FxEffectReader.h"
#include "host/FxException.h"
#include "host/FxFileIO.h"

#include <string>

namespace host::fx {
namespace {

// Loads effect files and ties them to the device that draws them. loadFile reads the stream to its
// end, parses it and puts the effect into files_, which owns it until shutdown. setDevice walks
// the same list to move textures from one device to the next. The context is shared with the
// files, so the device pointer cleared in shutdown is cleared for its other holders too.
constexpr int32_t kReadChunk = 16 * 1024;

// Reads the file to its end, refusing more than the reader accepts.
std::string readAll(FileIO& file) {
  std::string bytes;
  const int32_t hint = file.size();
  // The size is just a hint for reserving; the loop below trusts only what read returns.
  if (hint > 0 && static_cast<size_t>(hint) <= kMaxEffectFileBytes) bytes.reserve(static_cast<size_t>(hint));
  char buffer[kReadChunk];
  for (;;) {
    int32_t got = 0;
    try {
      got = file.read(buffer, kReadChunk);
    } catch (const std::exception& e) {
      throw Exception(std::string("effect file cannot be read: ") + e.what());
    } catch (...) {
      throw Exception("effect file cannot be read");
    }
    // A count above the chunk size would make append read past the buffer.
    if (got < 0 || got > kReadChunk) throw Exception("effect file cannot be read");
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > kMaxEffectFileBytes) {
      throw Exception("effect file too large (at most " + std::to_string(kMaxEffectFileBytes) + " bytes)");
    }
  }
  return bytes;
}

} // namespace

Library::Library() : context_(std::make_shared<Context>()) {}

Library::~Library() { shutdown(); }

void Library::setDevice(Device* device) {
  if (context_->shutDown || device == context_->device) return;
  // Runs while the context still names the old device, so the textures are released before the
  // switch.
  for (EffectFile* file : files_) file->releaseTextures();
  context_->device = device;
  if (!device) return;
  for (EffectFile* file : files_) {
    if (!file->prepared_) continue;
    try {
      file->loadTextures();
    } catch (const Exception&) {
      // Already released again by loadTextures; the emitters draw nothing.
    }
  }
}

Device* Library::device() const { return context_->device; }

EffectFile* Library::loadFile(FileIO& file) {
  if (context_->shutDown) throw Exception("particle library is shut down");
  const std::string bytes = readAll(file);
  std::vector<EmitterParams> emitters = readEffect(bytes.data(), bytes.size());
  // Makes room first, so push_back cannot throw and leak the new effect.
  files_.reserve(files_.size() + 1);
  EffectFile* effect = new EffectFile(context_, std::move(emitters));
  files_.push_back(effect);
  return effect;
}

void Library::shutdown() {
  for (EffectFile* file : files_) {
    file->releaseTextures();
    delete file;
  }
  // An empty list makes a second shutdown harmless, as when the destructor follows an explicit
  // call.
  files_.clear();
  context_->device = nullptr;
  context_->shutDown = true;
}

Library* createLibrary(uint32_t version, uint32_t) {
  if (version != kLibraryVersion) return nullptr;
  return new Library();
}

void destroyLibrary(Library* library) { delete library; }

} // namespace host::fx
