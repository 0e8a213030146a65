// Name tables of the level model.
#include "game/model/NameIdMap.h"

int NameIdMap::getId(const std::wstring& name) {
  const auto found = entries_.find(name);
  if (found != entries_.end()) return found->second;
  const int id = size();
  entries_.emplace(name, id);
  return id;
}

const std::wstring& NameIdMap::getName(int id) const {
  for (const auto& entry : entries_) {
    if (entry.second == id) return entry.first;
  }
  static const std::wstring none;
  return none;
}
