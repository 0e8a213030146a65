// Sound resource: the sample's lifetime follows the resource's.
#include "engine/platform/SoundResource.h"

#include "engine/platform/Sound.h"

namespace Engine {

cSoundResource::cSoundResource(const std::string& path) {
  if (cSound* sound = cSound::getInstance()) sampleId_ = sound->loadSample(path);
}

cSoundResource::~cSoundResource() {
  if (sampleId_ == 0) return;
  if (cSound* sound = cSound::getInstance()) sound->unloadSample(sampleId_);
}

} // namespace Engine
