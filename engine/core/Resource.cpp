// Resource base: name lookup and the extension table.
#include "engine/core/Resource.h"

#include <boost/shared_ptr.hpp>

#include "engine/platform/ResourceManager.h"

namespace Engine {

const std::string& cResource::getName() {
  // Throws bad_weak_ptr for a resource that nothing owns yet.
  boost::shared_ptr<cResource> self = shared_from_this();
  // Without a resource manager no resource is kept, so every name is unknown.
  cResourceManager* manager = getResourceManager();
  if (manager == nullptr) throw "Unknown resource.";
  return manager->getName(self);
}

int kindByExtension(const std::string& extension) {
  struct Entry {
    const char* extension;
    int kind;
  };
  static const Entry table[] = {
      {"dds", eResourceTexture}, {"jng", eResourceTexture}, {"png", eResourceTexture},
      {"jpg", eResourceTexture}, {"tga", eResourceTexture}, {"bmp", eResourceTexture},
      {"xml", eResourceXml},     {"fnt", eResourceFont},    {"vsh", eResourceVertexShader},
      {"ogg", eResourceSound},   {"wav", eResourceSound},   {"mesh", eResourceMesh},
      {"anim", eResourceAnimation},
  };
  for (const Entry& e : table)
    if (extension == e.extension) return e.kind;
  return eResourceNone;
}

} // namespace Engine
