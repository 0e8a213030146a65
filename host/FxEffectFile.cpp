// Effect file: emitters, texture loading through the device, instance creation.
#include "host/FxEffectFile.h"

#include "host/FxContext.h"
#include "host/FxException.h"
#include "host/FxInstance.h"

namespace host::fx {

// Turns checked emitter parameters into shared Emitter objects, gives them textures from the
// context's device and makes instances of them by name. The context and the emitters are held by
// shared pointer, and an instance receives both, so it can outlive this object. A texture handle
// of 0 on an emitter means nothing is loaded, and loading and releasing both go by that mark.
EffectFile::EffectFile(std::shared_ptr<Context> context, std::vector<EmitterParams> emitters)
    : context_(std::move(context)) {
  emitters_.reserve(emitters.size());
  for (EmitterParams& params : emitters) emitters_.push_back(std::make_shared<Emitter>(std::move(params)));
}

EffectFile::~EffectFile() { releaseTextures(); }

void EffectFile::prepare() {
  if (prepared_) return;
  if (context_->device) loadTextures();
  prepared_ = true;
}

const Emitter* EffectFile::emitter(int index) const {
  if (index < 0 || index >= emitterCount()) return nullptr;
  return emitters_[static_cast<size_t>(index)].get();
}

Instance* EffectFile::createInstance(const std::string& name) {
  if (context_->shutDown) return nullptr;
  for (const auto& emitter : emitters_) {
    if (emitter->name() != name) continue;
    const EmitterParams& p = emitter->params();
    // The shared counter advances only for an emitter without a seed of its own, so seeded
    // emitters do not shift the numbers that others get.
    const uint32_t seed = p.hasSeed ? p.seed : context_->nextSeed++;
    return new Instance(context_, emitter, seed);
  }
  return nullptr;
}

void EffectFile::loadTextures() {
  Device* device = context_->device;
  for (const auto& emitter : emitters_) {
    const std::string& path = emitter->params().texture;
    // Skipping emitters that already hold a handle keeps a repeated call from loading a texture
    // twice.
    if (path.empty() || emitter->texture() != 0) continue;
    std::string reason;
    TextureHandle texture = 0;
    try {
      texture = device->loadTexture(path);
      if (texture == 0) reason = "no such texture";
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {
      reason = "unknown failure";
    }
    if (texture == 0) {
      // Also gives back what earlier emitters got in this pass, so a failure leaves none loaded.
      releaseTextures();
      throw Exception("texture '" + path + "' of emitter '" + emitter->name() + "' cannot be loaded: " + reason);
    }
    emitter->setTexture(texture);
  }
}

void EffectFile::releaseTextures() {
  for (const auto& emitter : emitters_) {
    if (emitter->texture() == 0) continue;
    if (context_->device) context_->device->releaseTexture(emitter->texture());
    emitter->setTexture(0);
  }
}

} // namespace host::fx
