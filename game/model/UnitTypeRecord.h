#pragma once
// UnitTypeRecord: one unit type of Units/Units.xml: its kind, the types it refers
// to and one upgrade record per level (level 0 first, never empty once loaded).
// Built by GameConfig, shared read-only by every unit of the type.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/core/XmlNode.h"
#include "game/model/UpgradeRecord.h"

using UpgradeRecordPtr = boost::shared_ptr<UpgradeRecord>;

class UnitTypeRecord {
public:
  // Reads "Attach", "BringTo" (type names, registered when new; -1 when empty or
  // absent), "Distance" and the children of "Upgrades", one level each; without
  // any level one default level with Selection 1 is added. "Name" and
  // "Category" are GameConfig's to read.
  void loadXML(const Engine::XmlNodePtr& node);

  int32_t TypeId = -1;      // id of the type's name in the type table
  int32_t KindId = -1;      // id of its "Category" in the kind table
  int32_t Attach = -1;      // type a worker carries to work on this type, -1 none
  int32_t BringTo = -1;     // type id, -1 none
  float Distance = 0.0f;
  std::vector<UpgradeRecordPtr> Upgrades;
};

using UnitTypeRecordPtr = boost::shared_ptr<UnitTypeRecord>;
