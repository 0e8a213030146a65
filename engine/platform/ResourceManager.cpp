// Resource manager: the cache keyed by lower-cased path, release by name and by
// object, the purge, device-data release and the resource log.
#include "engine/platform/ResourceManager.h"

#include <memory>

#include <boost/make_shared.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/platform/MeshFile.h"

namespace Engine {

namespace {

// Keeps one shared object per lower-cased path. The getters lower the path and hand getKept a
// builder; what it builds is entered by keep in cache_ (by path) and resourceNames_ (by object),
// two maps that must change together. deviceResources_ adds weak pointers to resources with device
// data, which do not keep them alive. Resources leave by path, by object or through the purge,
// which goes by the reference count. The resource log lists the kept paths, and preloading sends
// them back through the getters.
std::string lowerCased(const char* path) {
  std::string key = path ? path : "";
  toLowerCase(key);
  return key;
}

} // namespace

cResourceManager::cResourceManager() = default;

cResourceManager::~cResourceManager() {
  // Device list first: it only points at what the two maps hold.
  deviceResources_.clear();
  // Each map holds a reference of its own, so resources without an outside holder die in the
  // second clear.
  resourceNames_.clear();
  cache_.clear();
}

XmlNodePtr cResourceManager::getDocument(const std::string& path, bool hashed) {
  return getDocument(path.c_str(), hashed);
}

XmlNodePtr cResourceManager::getDocument(const char* path, bool hashed) {
  const std::string key = lowerCased(path);
  if (hashed)
    return getKept<cXmlHashedElement>(key, eResourceHashedXml,
                                      [&] { return boost::make_shared<cXmlHashedElement>(key); }, false);
  // Name-keyed documents are never kept. Whatever is kept under the path must still
  // be a document; a kept hash-keyed one has no names to give, so it is not answered.
  auto found = cache_.find(key);
  if (found != cache_.end()) {
    const int type = found->second->getType();
    if (type != eResourceXml && type != eResourceHashedXml) throw "Wrong resource type.";
  }
  return boost::make_shared<cXmlElement>(key);
}

boost::shared_ptr<cAtlas> cResourceManager::getAtlas(const std::string& path) { return getAtlas(path.c_str()); }

boost::shared_ptr<cAtlas> cResourceManager::getAtlas(const char* path) {
  const std::string key = lowerCased(path);
  // cNullAtlas asks here while a texture is being built, so "ui/icons.atlas:coin" and
  // "ui/icons.atlas:gem" are two views sharing one kept atlas.
  return getKept<cAtlas>(key, eResourceAtlas, [&] { return boost::make_shared<cAtlas>(key); }, true);
}

boost::shared_ptr<cNullAtlas> cResourceManager::getTexture(const std::string& path) {
  return getTexture(path.c_str());
}

boost::shared_ptr<cNullAtlas> cResourceManager::getTexture(const char* path) {
  const std::string key = lowerCased(path);
  // The view's constructor calls back into getAtlas before the view itself is kept, so a first
  // request can add two entries: "ui/logo.png>null_atlas", then "ui/logo.png". If the atlas
  // throws, neither is added.
  return getKept<cNullAtlas>(key, eResourceTexture, [&] { return boost::make_shared<cNullAtlas>(key); }, true);
}

boost::shared_ptr<cSoundResource> cResourceManager::getSound(const std::string& path) {
  return getSound(path.c_str());
}

boost::shared_ptr<cSoundResource> cResourceManager::getSound(const char* path) {
  const std::string key = lowerCased(path);
  return getKept<cSoundResource>(key, eResourceSound, [&] { return boost::make_shared<cSoundResource>(key); },
                                 false);
}

boost::shared_ptr<cFont> cResourceManager::getFont(const std::string& path) { return getFont(path.c_str()); }

boost::shared_ptr<cFont> cResourceManager::getFont(const char* path) {
  const std::string key = lowerCased(path);
  return getKept<cFont>(key, eResourceFont, [&] { return boost::make_shared<cFont>(key); }, false);
}

boost::shared_ptr<cVertexShader> cResourceManager::getVertexShader(const char* path) {
  const std::string key = lowerCased(path);
  // Shaders hold device data, so releaseDeviceData reaches them.
  return getKept<cVertexShader>(key, eResourceVertexShader,
                                [&] { return boost::make_shared<cVertexShader>(key); }, true);
}

boost::shared_ptr<cMesh> cResourceManager::getMesh(const std::string& path) { return getMesh(path.c_str()); }

boost::shared_ptr<cMesh> cResourceManager::getMesh(const char* path) {
  const std::string key = lowerCased(path);
  // Meshes hold device buffers, so releaseDeviceData reaches them.
  return getKept<cMesh>(key, eResourceMesh, [&] { return loadMeshFile(key); }, true);
}

boost::shared_ptr<cAnimation> cResourceManager::getAnimation(const std::string& path) {
  return getAnimation(path.c_str());
}

boost::shared_ptr<cAnimation> cResourceManager::getAnimation(const char* path) {
  const std::string key = lowerCased(path);
  return getKept<cAnimation>(key, eResourceAnimation, [&] { return boost::make_shared<cAnimation>(key); },
                             false);
}

void cResourceManager::releaseByName(const std::string& path) {
  auto found = cache_.find(path);
  if (found == cache_.end()) return;
  // A copy, not a reference: the cache entry goes next, and the resource is still needed as the
  // key for the other two containers.
  const ResourcePtr resource = found->second;
  cache_.erase(found);
  resourceNames_.erase(resource);
  deviceResources_.erase(resource);
}

void cResourceManager::releaseByName(const char* path) { releaseByName(std::string(path ? path : "")); }

void cResourceManager::release(const ResourcePtr& resource) {
  auto named = resourceNames_.find(resource);
  if (named == resourceNames_.end()) return;
  const ResourcePtr held = named->first;  // keeps it alive until every entry is gone
  // The key string lives in the name entry, so the cache entry must go before that one is erased.
  cache_.erase(named->second);
  resourceNames_.erase(named);
  deviceResources_.erase(held);
}

void cResourceManager::releaseDeviceData() {
  for (const boost::weak_ptr<cResource>& weak : deviceResources_)
    if (ResourcePtr resource = weak.lock()) resource->releaseDeviceData();
}

const std::string& cResourceManager::getName(const ResourcePtr& resource) {
  auto named = resourceNames_.find(resource);
  if (named == resourceNames_.end()) throw "Unknown resource.";
  // The reference points into the name entry and is valid only until the resource is released or
  // purged.
  return named->second;
}

void cResourceManager::writeResourceLog(const std::string& path) {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ResourceLog>\n";
  // The entries come in the map's ownership order, not sorted by path.
  for (const auto& entry : resourceNames_) {
    // Paths are file names and may hold any character an attribute must escape.
    text += L"<Tag Path=\"" + escapeXml(toWide(entry.second)) + L"\" Type=\"" +
            std::to_wstring(entry.first->getType()) + L"\" />\n";
  }
  text += L"</ResourceLog>";

  // UTF-16LE without a byte-order mark; the file replaces the old log only when
  // every byte went through.
  writeUtf16File(path, text, false);
}

void cResourceManager::preloadFromLog(const XmlNodePtr& log, unsigned first, unsigned end) {
  if (!log) return;
  for (unsigned i = first; i < end; ++i) {
    XmlNodePtr tag;
    if (!log->getChildAt(i, tag)) continue;
    const std::wstring& typeText = tag->getAttribute(L"Type");
    int type = -1;  // no readable type: skipped
    fromString(type, typeText);
    const std::string path = toNarrow(tag->getAttribute(L"Path"));
    // The numbers are those writeResourceLog took from getType. The answers can be dropped because
    // the getters called here keep what they build; a releaseUnused before anyone takes a resource
    // drops it again.
    switch (type) {
      case eResourceTexture:
        getTexture(path);
        break;
      case eResourceXml:
      case eResourceHashedXml:
        // Both document kinds are loaded hash-keyed, since a name-keyed one is not kept and would
        // be lost at once.
        getDocument(path, true);
        break;
      case eResourceFont:
        getFont(path);
        break;
      case eResourceVertexShader:
        getVertexShader(path.c_str());
        break;
      case eResourceSound:
        getSound(path);
        break;
      case eResourceMesh:
        getMesh(path);
        break;
      case eResourceAnimation:
        getAnimation(path);
        break;
      default:
        // Atlases (reached through their textures), system fonts (not
        // loaded from a path) and unknown ids are skipped.
        break;
    }
  }
}

// One pass in path order. A kept view holds its atlas, so the order matters: "ui/logo.png" goes
// before "ui/logo.png>null_atlas", and both can leave in one call, while "ui/icons.atlas" comes
// before "ui/icons.atlas:coin", still counts that view and stays for a later call.
void cResourceManager::releaseUnused() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    const ResourcePtr resource = it->second;
    // The cache entry, the name entry and this local copy: nobody else holds it.
    if (resource.use_count() == 3) {
      // erase answers the next entry, so the loop must not step again. The local copy still serves
      // as the key for the name entry.
      it = cache_.erase(it);
      // The weak pointer in deviceResources_ stays behind; it does not add to use_count, and
      // releaseDeviceData skips it once the resource is gone.
      resourceNames_.erase(resource);
    } else {
      ++it;
    }
  }
}

void cResourceManager::getLoadedNames(std::set<std::string>& out) {
  out.clear();
  for (const auto& entry : resourceNames_) out.insert(entry.second);
}

cResourceManager::ResourcePtr cResourceManager::getByExtension(const std::string& path) {
  switch (kindByExtension(getExtension(path))) {
    case eResourceTexture:
      return getTexture(path);
    case eResourceXml: {
      XmlNodePtr document = getDocument(path, true);
      // The kept object is a cXmlHashedElement, both a node and a resource; the cast finds its
      // resource side and shares ownership with the cache.
      return boost::dynamic_pointer_cast<cResource>(document);
    }
    case eResourceFont:
      return getFont(path);
    case eResourceVertexShader:
      return getVertexShader(path.c_str());
    case eResourceSound:
      return getSound(path);
    case eResourceMesh:
      return getMesh(path);
    case eResourceAnimation:
      return getAnimation(path);
    default:
      return ResourcePtr();
  }
}

cResourceManager::ResourcePtr cResourceManager::getByExtension(const char* path) {
  return getByExtension(std::string(path ? path : ""));
}

bool cResourceManager::isKept(const std::string& path) const { return cache_.count(path) != 0; }

bool cResourceManager::isKept(const char* path) const { return isKept(std::string(path ? path : "")); }

// The two references made here are the ones releaseUnused counts on. The key must not be in cache_
// yet: overwriting an entry would leave the old resource's name entry behind, and that would keep
// the old resource alive.
void cResourceManager::keep(const std::string& key, const ResourcePtr& resource) {
  cache_[key] = resource;
  resourceNames_[resource] = key;
}

cResourceManager* getResourceManager() { return cResourceManager::getInstance(); }

XmlNodePtr requireDocument(const std::string& path, const char* who) {
  cResourceManager* resources = getResourceManager();
  // The asker comes first in the message, as in "reader: no resource manager to read data/a.xml".
  if (resources == nullptr) throw cString<std::string>(std::string(who) + ": no resource manager to read " + path);
  return resources->getDocument(path, true);
}

} // namespace Engine
