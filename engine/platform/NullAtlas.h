#pragma once
// Engine::cNullAtlas (resource type 0): what the resource manager's getTexture
// answers: one frame view of an atlas. "path" views the whole image at path;
// "atlas path:frame id" views that frame of an atlas description. The view
// keeps its atlas (shared through the manager) alive and never changes.

#include <string>

#include <boost/shared_ptr.hpp>

#include "engine/core/Resource.h"
#include "engine/platform/Atlas.h"
#include "engine/platform/AtlasFrame.h"

namespace Engine {

class cNullAtlas : public cResource {
public:
  // path lower-cased. The atlas comes from the resource manager (which must
  // exist): "a.atlas:frame" asks for "a.atlas", a path without a colon for
  // path + ">null_atlas". The atlas's exceptions pass out. A frame id the
  // description lacks gives frameFound false and a zero frame.
  explicit cNullAtlas(const std::string& path);
  // A view of its own atlas over texture (may be null), not kept by the
  // manager; frameFound false, a zero frame.
  explicit cNullAtlas(cAtlas::TexturePtr texture);

  int getType() const override { return eResourceTexture; }

  const boost::shared_ptr<cAtlas>& getAtlas() const { return atlas_; }
  bool isFrameFound() const { return frameFound_; }
  const cAtlasFrame& getFrame() const { return frame_; }

private:
  boost::shared_ptr<cAtlas> atlas_;
  bool frameFound_ = false;
  cAtlasFrame frame_;
};

} // namespace Engine
