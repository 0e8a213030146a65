#pragma once
// Engine::cFrameSource: where the toolkit finds texture frames by name and reads
// a frame's place in its texture. The program installs one over the resource
// manager's texture views; without one installed no frame is ever found, so
// controls show no texture. Tests install their own.

#include <string>

#include <boost/shared_ptr.hpp>

#include "engine/core/Resource.h"
#include "engine/platform/AtlasFrame.h"

namespace Engine {

// A frame's place in its texture, in pixels: the atlas frame's rectangle and
// trimmed margins, and the size of the image it lies in (a device texture
// padded to a power of two may be larger; the sprite batch allows for that).
struct cFrameGeometry : cAtlasFrame {
  bool fromAtlas = false;  // the texture comes from an atlas description
  float textureWidth = 0.0f;
  float textureHeight = 0.0f;
};

using TextureFramePtr = boost::shared_ptr<cResource>;

class cFrameSource {
public:
  virtual ~cFrameSource() = default;
  // The frame of name (a narrow path, may name an atlas frame), or an empty
  // handle when there is none. Never throws for a missing name.
  virtual TextureFramePtr findFrame(const std::string& name) = 0;
  // The frame of name for a loader whose data names it outright: a file that
  // is missing or does not load throws, naming the file, so the data's author
  // sees what is wrong. A file without that atlas frame, or an empty name,
  // gives an empty handle.
  virtual TextureFramePtr loadFrame(const std::string& name) = 0;
  virtual cFrameGeometry getGeometry(const cResource& frame) = 0;
  // Whether a layout that names a picture this source cannot find is refused
  // at its load (the program's source) or shows no texture (test sources that
  // hold only the frames a test looks at).
  virtual bool refusesMissingPictures() const { return false; }

  // The installed source (not owned), or null.
  static cFrameSource* get();
  // Installs source (null removes it); returns the one it replaces.
  static cFrameSource* install(cFrameSource* source);
};

} // namespace Engine
