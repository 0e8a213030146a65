// Texture frames from the resource manager's texture views; see TextureFrameSource.h.
#include "engine/ui/TextureFrameSource.h"

#include <new>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/platform/NullAtlas.h"
#include "engine/platform/ResourceManager.h"

namespace Engine {

TextureFramePtr cTextureFrameSource::findFrame(const std::string& name) {
  cResourceManager* resources = getResourceManager();
  cFileSystem* files = getFileSystem();
  if (resources == nullptr || files == nullptr || name.empty()) return TextureFramePtr();
  const std::string::size_type colon = name.find(':');
  const std::string file = colon == std::string::npos ? name : name.substr(0, colon);
  // Animations probe numbered names that mostly do not exist: no error for those.
  if (!files->exists(file)) return TextureFramePtr();
  boost::shared_ptr<cNullAtlas> view;
  try {
    view = resources->getTexture(name);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    logError("texture \"" + name + "\" not loaded: " + currentExceptionText());
    return TextureFramePtr();
  }
  if (!view || !view->getAtlas() || !view->getAtlas()->getTexture()) return TextureFramePtr();
  if (colon != std::string::npos && !view->isFrameFound()) return TextureFramePtr();
  return view;
}

TextureFramePtr cTextureFrameSource::loadFrame(const std::string& name) {
  cResourceManager* resources = getResourceManager();
  if (resources == nullptr || name.empty()) return TextureFramePtr();
  boost::shared_ptr<cNullAtlas> view = resources->getTexture(name);
  if (!view || !view->getAtlas() || !view->getAtlas()->getTexture()) return TextureFramePtr();
  if (name.find(':') != std::string::npos && !view->isFrameFound()) return TextureFramePtr();
  return view;
}

cFrameGeometry cTextureFrameSource::getGeometry(const cResource& frame) {
  const auto& view = static_cast<const cNullAtlas&>(frame);
  const cAtlas& atlas = *view.getAtlas();
  cFrameGeometry g;
  static_cast<cAtlasFrame&>(g) = view.getFrame();
  g.fromAtlas = atlas.isXmlAtlas();
  // Rectangles are measured in the image; the sprite batch maps fractions of
  // it onto the part of a padded device texture that the image covers.
  g.textureWidth = float(atlas.getImageWidth());
  g.textureHeight = float(atlas.getImageHeight());
  return g;
}

} // namespace Engine
