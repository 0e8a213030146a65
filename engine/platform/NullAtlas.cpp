// Frame views of atlases: the "path:frame" reference form; see NullAtlas.h.
#include "engine/platform/NullAtlas.h"

#include <boost/make_shared.hpp>

#include "engine/platform/ResourceManager.h"

namespace Engine {

// Turns a texture reference into a shared atlas and one frame looked up in it; the second
// constructor wraps a ready texture in an atlas of its own instead.
cNullAtlas::cNullAtlas(const std::string& path) {
  // The last colon splits: "ui/icons.atlas:coin" gives "ui/icons.atlas" and "coin".
  const size_t colon = path.rfind(':');
  std::string atlasPath;
  std::string frameId;
  if (colon != std::string::npos) {
    atlasPath = path.substr(0, colon);
    frameId = path.substr(colon + 1);
  } else {
    atlasPath = path + ">null_atlas";
  }
  cResourceManager* manager = getResourceManager();
  if (manager == nullptr) throw std::string("cNullAtlas: no resource manager to load \"" + path + "\"");
  atlas_ = manager->getAtlas(atlasPath);
  if (atlas_) frameFound_ = atlas_->getFrame(frameId, frame_);
}

cNullAtlas::cNullAtlas(cAtlas::TexturePtr texture) : atlas_(boost::make_shared<cAtlas>(std::move(texture))) {}

} // namespace Engine
