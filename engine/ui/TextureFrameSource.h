#pragma once
// Engine::cTextureFrameSource: the toolkit's texture frames taken from the
// resource manager's texture views (Engine::cNullAtlas): "path" is a whole
// image, "atlas path:frame id" one frame of an atlas description. The
// application installs one for its lifetime.

#include "engine/ui/FrameSource.h"

namespace Engine {

class cTextureFrameSource : public cFrameSource {
public:
  // A name whose file is not in the file system, an atlas frame the
  // description lacks, or no resource manager: an empty handle. A file that
  // exists but does not load: an empty handle and one line on the "error" log.
  TextureFramePtr findFrame(const std::string& name) override;
  // The resource manager's exceptions pass out; with no resource manager, an
  // empty handle.
  TextureFramePtr loadFrame(const std::string& name) override;
  // Frame must be a handle this source returned.
  cFrameGeometry getGeometry(const cResource& frame) override;
  // Every picture the data names is in the data: one that is not would draw
  // as a white box.
  bool refusesMissingPictures() const override { return true; }
};

} // namespace Engine
