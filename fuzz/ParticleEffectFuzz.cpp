// Loads arbitrary bytes as an effect file; whatever loads is prepared, run for a
// second of slices and drawn, so every bound of the format is exercised.
#include "host/FxDevice.h"
#include "host/FxEffectFile.h"
#include "host/FxEmitter.h"
#include "host/FxException.h"
#include "host/FxFileIO.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Serves the input from memory without copying it, so the bytes must outlive the object; pos_
// never passes size_, which keeps the subtraction in read from wrapping.
class BytesIO : public host::fx::FileIO {
public:
  BytesIO(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t read(void* buffer, int32_t count) override {
    // Near the end a read comes up short: with 10 bytes, two reads of 8 return 8 and then 2, and
    // the next returns 0.
    const size_t n = std::min(static_cast<size_t>(count), size_ - pos_);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t write(const void*, int32_t) override { return 0; }
  int32_t seek(int32_t, int32_t) override { return 0; }
  int32_t size() override { return static_cast<int32_t>(size_); }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class CheckingDevice : public host::fx::Device {
public:
  // The path length picks the answer, so runs stay repeatable: 6 characters give handle 0, 7 give
  // handle 7. Only 7 may come back to releaseTexture.
  host::fx::TextureHandle loadTexture(const std::string& path) override { return path.size() % 3 == 0 ? 0 : 7; }
  void releaseTexture(host::fx::TextureHandle texture) override {
    if (texture != 7) __builtin_trap();
  }
  void drawQuads(host::fx::TextureHandle, host::fx::Blend, const host::fx::Quad* quads, size_t count) override {
    // An empty batch traps too, so the caller has to skip the draw when it has no quads.
    if (count == 0 || count > 10000) __builtin_trap();
    for (size_t i = 0; i < count; ++i) {
      for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(quads[i].x[k]) || !std::isfinite(quads[i].y[k])) __builtin_trap();
      }
    }
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckingDevice device;
  host::fx::Library* library = host::fx::createLibrary(host::fx::kLibraryVersion, 0);
  library->setDevice(&device);
  BytesIO io(data, size);
  try {
    host::fx::EffectFile* file = library->loadFile(io);
    file->prepare();
    for (int e = 0; e < file->emitterCount(); ++e) {
      host::fx::Instance* instance = file->createInstance(file->emitter(e)->name());
      float t = 0.0f;
      // Twenty slices of 0.05 make the second; t is the start of each slice, from 0 to about 0.95.
      for (int step = 0; step < 20; ++step, t += 0.05f) {
        instance->advance(t, 0.05f);
        instance->emit(400.0f, 300.0f, 0.0f, t, 0.05f, true);
      }
      instance->setScale(1.5f);
      instance->move(10.0f, 20.0f, 0.0f);
      instance->render();
      instance->release();
    }
  } catch (const host::fx::Exception&) {
    // Refused files are expected.
  }
  // Reached after a refusal as well, while the device declared above is still alive for any call
  // made during shutdown.
  library->shutdown();
  host::fx::destroyLibrary(library);
  return 0;
}
