#pragma once
// A loaded effect file: its emitters, their textures once prepared, and the
// instances made from them. Owned by the library that loaded it and destroyed by
// its shutdown; instances made from it stay valid until they are released.

#include "host/FxEmitter.h"

#include <memory>
#include <string>
#include <vector>

namespace host::fx {

struct Context;
class Instance;
class Library;

class EffectFile {
public:
  EffectFile(const EffectFile&) = delete;
  EffectFile& operator=(const EffectFile&) = delete;

  // Loads every emitter's texture through the library's device. Throws Exception
  // naming the texture when the device has none or fails; then nothing stays
  // loaded. Without a device it only marks the file: the textures load when a
  // device is set. A second call does nothing.
  void prepare();

  int emitterCount() const { return static_cast<int>(emitters_.size()); }
  // The emitter at index, or null outside 0..emitterCount()-1.
  const Emitter* emitter(int index) const;

  // A new instance of the emitter of that name, or null when the file has none
  // of that name or the library is shut down. The caller ends it with release().
  Instance* createInstance(const std::string& name);

private:
  friend class Library;
  EffectFile(std::shared_ptr<Context> context, std::vector<EmitterParams> emitters);
  ~EffectFile();

  // Loads the textures on the context's device; throws Exception.
  void loadTextures();
  // Gives every loaded texture back to the context's device.
  void releaseTextures();

  std::shared_ptr<Context> context_;
  std::vector<std::shared_ptr<Emitter>> emitters_;
  bool prepared_ = false;
};

} // namespace host::fx
