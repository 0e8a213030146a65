// Unit types of Units/Units.xml.
#include "game/model/UnitTypeRecord.h"

#include <boost/make_shared.hpp>

#include "engine/core/FromString.h"
#include "game/model/GameConfig.h"

namespace {

// The empty test keeps a missing attribute from being looked up, and so registered, as a type
// name.
int32_t typeIdOf(const std::wstring& name) {
  return name.empty() ? -1 : getGameConfig().getUnitTypeId(name);
}

} // namespace

void UnitTypeRecord::loadXML(const Engine::XmlNodePtr& node) {
  Attach = typeIdOf(node->getAttribute(L"Attach"));
  const std::wstring& bringTo = node->getAttribute(L"BringTo");
  Engine::fromString(Distance, node->getAttribute(L"Distance"));
  BringTo = typeIdOf(bringTo);

  Engine::XmlNodePtr upgrades;
  if (node->getChild(L"Upgrades", upgrades)) {
    Engine::XmlNodeList levels;
    upgrades->getChildren(levels);
    // List order is the level number: the first child lands at Upgrades[0].
    for (const auto& level : levels) {
      auto record = boost::make_shared<UpgradeRecord>();
      Upgrades.push_back(record);
      record->loadXML(level);
    }
  }
  // Covers both a missing Upgrades element and one without children; the added level keeps its
  // other defaults, such as FreeCell 2.
  if (Upgrades.empty()) {
    auto record = boost::make_shared<UpgradeRecord>();
    record->Selection = 1;
    Upgrades.push_back(record);
  }
}
