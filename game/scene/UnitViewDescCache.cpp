// The cache of unit view descriptions.
#include "game/scene/UnitViewDescCache.h"

#include <string>

#include <boost/make_shared.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "game/model/GameConfig.h"
#include "game/states/GameEngine.h"

UnitViewDescCache& UnitViewDescCache::instance() {
  static UnitViewDescCache cache;
  // A static initialiser runs once, so the release hook is added a single time however often
  // instance is called. The lambda can name cache without capturing it because cache is static.
  static const bool hooked = [] {
    // Prototypes must go while the view system stands, not at static destruction.
    CGameEngine::instance().addReleaseHook([] { cache.clear(); });
    return true;
  }();
  (void)hooked;
  return cache;
}

UnitViewDescPtr UnitViewDescCache::get(int typeId) {
  const auto kept = descriptions_.find(typeId);
  if (kept != descriptions_.end()) return kept->second;
  const std::wstring& typeName = getGameConfig().getUnitTypeNames().getName(typeId);
  // Only a plain name reaches the description folder.
  if (typeName.find(L'/') != std::wstring::npos) return UnitViewDescPtr();
  const std::string path = "Units/" + Engine::toNarrow(typeName) + ".xml";
  Engine::cFileSystem* files = Engine::getFileSystem();
  Engine::cResourceManager* resources = Engine::getResourceManager();
  if (files == nullptr || resources == nullptr || !files->exists(path)) return UnitViewDescPtr();
  const Engine::XmlNodePtr root = resources->getDocument(path, true);
  auto description = boost::make_shared<UnitViewDesc>();
  // Set before loadXML, which needs the type id to choose between parsing the states now and on
  // first use.
  description->typeId = typeId;
  description->loadXML(root);
  // Stored only after loading succeeded, so an exception leaves no half-read description behind.
  descriptions_[typeId] = description;
  return description;
}

void UnitViewDescCache::clear() {
  // Callers may still hold a description pointer, so the states are released explicitly instead of
  // relying on the descriptions being destroyed.
  for (const auto& entry : descriptions_) entry.second->releaseStates();
  descriptions_.clear();
}
