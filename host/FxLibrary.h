#pragma once
// The particle kit's entry: a library made for one kit version, given the device
// it draws through, which loads effect files. Order of use: createLibrary,
// setDevice, loadFile / prepare / createInstance ..., shutdown, destroyLibrary,
// then the device may go. Main thread only.

#include "host/FxDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host::fx {

struct Context;
class EffectFile;
class FileIO;

// The one version of the kit's interface that this kit serves.
constexpr uint32_t kLibraryVersion = 0x1010C;

class Library {
public:
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The device is not owned and must outlive its use (until shutdown). Textures
  // of prepared files move to the new device; one that fails there leaves its
  // emitter undrawn.
  void setDevice(Device* device);
  Device* device() const;

  // Reads the whole effect file from its current position and parses it. The
  // library owns the result until shutdown. Throws Exception when the file is
  // refused (malformed, out of bounds, unreadable) or after shutdown.
  EffectFile* loadFile(FileIO& file);

  // Gives every texture back to the device, destroys every effect file and lets
  // go of the device. Instances still held stay valid but draw nothing.
  void shutdown();

private:
  friend Library* createLibrary(uint32_t version, uint32_t flags);
  friend void destroyLibrary(Library* library);
  Library();
  ~Library();

  std::shared_ptr<Context> context_;
  std::vector<EffectFile*> files_;
};

// A new library, or null for any version other than kLibraryVersion. flags are
// accepted and ignored.
Library* createLibrary(uint32_t version, uint32_t flags);
// Shuts the library down when that has not happened yet, then frees it. Null is ignored.
void destroyLibrary(Library* library);

} // namespace host::fx
