#pragma once
// Engine::cSoundResource: one sound file (.wav or .ogg) loaded whole into the sound
// kit as a sample, held from construction to destruction. Built by the resource
// manager's getSound; played through Engine::cSound.

#include <string>

#include <boost/shared_ptr.hpp>

#include "engine/core/Resource.h"

namespace Engine {

class cSoundResource : public cResource {
public:
  // Loads path (lower-cased, a path of the virtual file system) through the sound
  // system's loadSample and passes its exception on: the std::string
  // "Error loading sound file \"<path>\"". With no sound system, or a disabled one,
  // nothing is loaded and the sample id is 0 (such a resource plays nothing).
  explicit cSoundResource(const std::string& path);
  // Unloads the sample when the sound system still exists; after the system has
  // gone (its shutdown freed every sample) nothing is called.
  ~cSoundResource() override;

  int getType() const override { return eResourceSound; }

  // The kit's sample id; 0 when nothing was loaded.
  int getSampleId() const { return sampleId_; }

private:
  int sampleId_ = 0;
};

using SoundResourcePtr = boost::shared_ptr<cSoundResource>;

} // namespace Engine
