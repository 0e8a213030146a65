#pragma once
// Engine::cResourceManager: the one cache of shared resources. A resource is built
// on the first request for its path and kept, so every later request for that path,
// in any ASCII letter case, answers the same object until it is released or purged.

#include <map>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/Resource.h"
#include "engine/core/Singleton.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/Animation.h"
#include "engine/platform/Atlas.h"
#include "engine/platform/Font.h"
#include "engine/platform/Mesh.h"
#include "engine/platform/NullAtlas.h"
#include "engine/platform/SoundResource.h"
#include "engine/platform/VertexShader.h"

namespace Engine {

class cResourceManager : public cSingleton<cResourceManager> {
public:
  using ResourcePtr = boost::shared_ptr<cResource>;

  // Throws the narrow std::string "Object already exist." while another manager exists.
  cResourceManager();
  // Drops every kept resource; those nobody else holds die here.
  virtual ~cResourceManager();

  // The getters of textures and atlases join here as their resource classes
  // join the engine; each goes through getKept below.

  // The vertex shader of path (".vsh"), read on the first request and listed
  // for releaseDeviceData. Throws "Wrong resource type." (const char*) when the
  // path is kept as another kind, and passes on the file system's exception
  // for a missing file. A text the device refuses gives a shader with handle 0.
  virtual boost::shared_ptr<cVertexShader> getVertexShader(const char* path);
  // The getters of vertex shaders join here as their resource class joins the
  // engine; each goes through getKept below.

  // The atlas of path (an ".atlas" description, or an image path followed by
  // ">null_atlas"), loaded on the first request and listed for
  // releaseDeviceData on every request. Throws "Wrong resource type."
  // (const char*) when the path is kept as another kind, and passes on the
  // atlas loader's exceptions.
  virtual boost::shared_ptr<cAtlas> getAtlas(const std::string& path);
  virtual boost::shared_ptr<cAtlas> getAtlas(const char* path);
  // The texture view of path: a whole image ("ui/logo.png") or a frame of an
  // atlas description ("ui/icons.atlas:coin"); built on the first request
  // (its atlas kept too) and listed for releaseDeviceData on every request.
  // Throws "Wrong resource type." (const char*) when the path is kept as
  // another kind, and passes on the atlas loader's exceptions.
  virtual boost::shared_ptr<cNullAtlas> getTexture(const std::string& path);
  virtual boost::shared_ptr<cNullAtlas> getTexture(const char* path);

  // The bitmap font of path (".fnt"), read on the first request. Throws "Wrong
  // resource type." (const char*) when the path is kept as another kind, and
  // passes on the font loader's exceptions.
  virtual boost::shared_ptr<cFont> getFont(const std::string& path);
  virtual boost::shared_ptr<cFont> getFont(const char* path);

  // The sound resource of path (".wav", ".ogg"), loaded into the sound kit on the
  // first request. Throws "Wrong resource type." (const char*) when the path is
  // kept as another kind, and passes on the sound system's load failure.
  virtual boost::shared_ptr<cSoundResource> getSound(const std::string& path);
  virtual boost::shared_ptr<cSoundResource> getSound(const char* path);

  // The mesh of path (".mesh"), of the class its vertex format names, built by
  // loadMeshFile on the first request and listed for releaseDeviceData. Throws
  // "Wrong resource type." (const char*) when the path is kept as another kind,
  // and passes on the mesh loader's exceptions.
  virtual boost::shared_ptr<cMesh> getMesh(const std::string& path);
  virtual boost::shared_ptr<cMesh> getMesh(const char* path);

  // The keyframe animation of path (".anim"), read on the first request. Throws
  // "Wrong resource type." (const char*) when the path is kept as another kind,
  // and passes on the animation loader's exceptions.
  virtual boost::shared_ptr<cAnimation> getAnimation(const std::string& path);
  virtual boost::shared_ptr<cAnimation> getAnimation(const char* path);

  // The data document of path. Hash-keyed documents (hashed true) are kept;
  // name-keyed ones are built afresh on every request and never kept. A kept
  // document of the other kind is never answered: the requested kind is built.
  // Throws the narrow text "Wrong resource type." (const char*) when the path is
  // kept as another kind of resource, and passes on the document loader's exceptions.
  virtual XmlNodePtr getDocument(const std::string& path, bool hashed);
  virtual XmlNodePtr getDocument(const char* path, bool hashed);

  // Drops the resource kept under path, looked up exactly as passed (callers pass
  // lower-case keys; a spelling with capital letters finds nothing). The resource
  // dies when its last outside holder lets go. Unknown paths change nothing.
  virtual void releaseByName(const std::string& path);
  virtual void releaseByName(const char* path);
  // Drops resource when the manager keeps it; anything else changes nothing.
  virtual void release(const ResourcePtr& resource);
  // Frees the device data of every still-living resource that holds some.
  virtual void releaseDeviceData();
  // The lower-cased path resource was built under. Throws the narrow text
  // "Unknown resource." (const char*) for a resource the manager does not keep.
  virtual const std::string& getName(const ResourcePtr& resource);
  // Writes the list of kept resources to the user file path (UTF-16LE, no BOM):
  // a "ResourceLog" root with one "Tag" element (attributes "Path", escaped, and
  // "Type") per resource. The file replaces the old one only when written in full;
  // otherwise the std::string last-error text is thrown. createUserFile's
  // exceptions pass out.
  virtual void writeResourceLog(const std::string& path);
  // Loads the resources listed by the children first .. end-1 of a resource log.
  // Elements without a readable "Type", or of a kind that cannot be loaded from
  // a path, are skipped; load failures pass out.
  virtual void preloadFromLog(const XmlNodePtr& log, unsigned first, unsigned end);
  // Drops every kept resource that nobody outside the manager holds.
  virtual void releaseUnused();
  // out := the names of every kept resource.
  virtual void getLoadedNames(std::set<std::string>& out);
  // The resource of path by the kind its extension names (a document for ".xml",
  // hash-keyed); an empty pointer for an extension that names no resource the
  // engine can load.
  virtual ResourcePtr getByExtension(const std::string& path);
  virtual ResourcePtr getByExtension(const char* path);
  // True when a resource is kept under path, looked up exactly as passed.
  virtual bool isKept(const std::string& path) const;
  virtual bool isKept(const char* path) const;

protected:
  // The resource kept under the lower-cased path key, answered when it is of type
  // typeId (otherwise "Wrong resource type." is thrown); else build() makes one, it
  // is kept and answered. A build that throws keeps nothing. With device true the
  // answer is also listed for releaseDeviceData.
  template <class T, class Build>
  boost::shared_ptr<T> getKept(const std::string& key, int typeId, Build build, bool device);

private:
  void keep(const std::string& key, const ResourcePtr& resource);

  // Keyed by the whole lower-cased path, so two paths never alias one resource.
  std::map<std::string, ResourcePtr> cache_;
  // The key each kept resource was built under; also holds the resource.
  std::map<ResourcePtr, std::string, boost::owner_less<ResourcePtr>> resourceNames_;
  // Resources whose device data releaseDeviceData frees; destroyed ones stay and are skipped.
  std::set<boost::weak_ptr<cResource>, boost::owner_less<boost::weak_ptr<cResource>>> deviceResources_;
};

// The resource manager, or null while none exists.
cResourceManager* getResourceManager();
// The resource manager's hash-keyed document at path, for a reader that cannot
// go on without it: with no manager it throws cString<std::string> naming who
// asked and the path.
XmlNodePtr requireDocument(const std::string& path, const char* who);

template <class T, class Build>
boost::shared_ptr<T> cResourceManager::getKept(const std::string& key, int typeId, Build build, bool device) {
  boost::shared_ptr<T> answer;
  auto found = cache_.find(key);
  if (found != cache_.end()) {
    if (found->second->getType() != typeId) throw "Wrong resource type.";
    answer = boost::static_pointer_cast<T>(found->second);
  } else {
    answer = build();
    keep(key, answer);
  }
  if (device) deviceResources_.insert(answer);
  return answer;
}

} // namespace Engine
