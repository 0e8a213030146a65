// Items are made by kind id: a record carries no length by which an unknown
// kind could be stepped over, so such a save is refused.
#include "game/behaviour/ActionItemFactory.h"

#include <string>

#include <boost/make_shared.hpp>

#include "game/behaviour/AutoProgressActionItem.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/BonusSpeedActionItem.h"
#include "game/behaviour/CataclysmActionItem.h"
#include "game/behaviour/CollectActionItem.h"
#include "game/behaviour/DeliverAnimalActionItem.h"
#include "game/behaviour/FallActionItem.h"
#include "game/behaviour/FireActionItem.h"
#include "game/behaviour/LoadActionItem.h"
#include "game/behaviour/MoveActionItem.h"
#include "game/behaviour/ParkActionItem.h"
#include "game/behaviour/ProduceActionItem.h"
#include "game/behaviour/ReleaseTargetActionItem.h"
#include "game/behaviour/RemoveObstacleActionItem.h"
#include "game/behaviour/RepairActionItem.h"
#include "game/behaviour/ReserveTargetActionItem.h"
#include "game/behaviour/SaveAnimalActionItem.h"
#include "game/behaviour/SetStateActionItem.h"
#include "game/behaviour/SupplyPlantActionItem.h"
#include "game/behaviour/UnParkActionItem.h"
#include "game/behaviour/UnloadActionItem.h"
#include "game/behaviour/UpgradeActionItem.h"
#include "game/behaviour/WaitActionItem.h"
#include "game/model/SaveStream.h"

// Items come out with default fields, which load or the caller fills in. A new kind needs its own
// case here, or records holding it cannot be read back; two kinds sharing an id would not compile.
ActionItemPtr createActionItem(int32_t kindId) {
  switch (kindId) {
  // The composite declares no kKind; this literal matches the 0 its constructor hands to
  // ActionItem.
  case 0:
    return boost::make_shared<BaseActionsItem>();
  case ReserveTargetActionItem::kKind:
    return boost::make_shared<ReserveTargetActionItem>();
  case ReleaseTargetActionItem::kKind:
    return boost::make_shared<ReleaseTargetActionItem>();
  case MoveActionItem::kKind:
    return boost::make_shared<MoveActionItem>();
  case ParkActionItem::kKind:
    return boost::make_shared<ParkActionItem>();
  case UnParkActionItem::kKind:
    return boost::make_shared<UnParkActionItem>();
  case ProduceActionItem::kKind:
    return boost::make_shared<ProduceActionItem>();
  case AutoProgressActionItem::kKind:
    return boost::make_shared<AutoProgressActionItem>();
  case FallActionItem::kKind:
    return boost::make_shared<FallActionItem>();
  case CataclysmActionItem::kKind:
    return boost::make_shared<CataclysmActionItem>();
  case BonusSpeedActionItem::kKind:
    return boost::make_shared<BonusSpeedActionItem>();
  case RemoveObstacleActionItem::kKind:
    return boost::make_shared<RemoveObstacleActionItem>();
  case SaveAnimalActionItem::kKind:
    return boost::make_shared<SaveAnimalActionItem>();
  case UpgradeActionItem::kKind:
    return boost::make_shared<UpgradeActionItem>();
  case FireActionItem::kKind:
    return boost::make_shared<FireActionItem>();
  case RepairActionItem::kKind:
    return boost::make_shared<RepairActionItem>();
  case CollectActionItem::kKind:
    return boost::make_shared<CollectActionItem>();
  case LoadActionItem::kKind:
    return boost::make_shared<LoadActionItem>();
  case UnloadActionItem::kKind:
    return boost::make_shared<UnloadActionItem>();
  case SupplyPlantActionItem::kKind:
    return boost::make_shared<SupplyPlantActionItem>();
  case WaitActionItem::kKind:
    return boost::make_shared<WaitActionItem>();
  case SetStateActionItem::kKind:
    return boost::make_shared<SetStateActionItem>();
  case DeliverAnimalActionItem::kKind:
    return boost::make_shared<DeliverAnimalActionItem>();
  default:
    // An empty pointer leaves the reaction to the caller; readActionItem turns it into a refusal.
    return ActionItemPtr();
  }
}

// Recursive by way of BaseActionsItem::load, which calls back here for each child with its own
// nesting plus one. On return the stream stands right after the record, where the next sibling
// begins, so each kind's load must read exactly what its save wrote.
ActionItemPtr readActionItem(Engine::cStream& stream, const ActionItem::Units& units, int nesting) {
  const int32_t kindId = cSaveStream::readInt(stream);
  ActionItemPtr item = createActionItem(kindId);
  // Has to come before the cast and the load, which both use the item.
  if (!item) cSaveStream::refuse(stream, "action item of unknown kind " + std::to_string(kindId));
  if (auto* composite = dynamic_cast<BaseActionsItem*>(item.get())) {
    // With a bound of 4, composites at nesting 0 to 3 are accepted and one at 4 is refused, while
    // a plain item at 4 still loads. Refusing before the children are read keeps a damaged save
    // from driving the recursion ever deeper.
    if (nesting >= BaseActionsItem::kMaxNesting) {
      cSaveStream::refuse(stream, "composite items nested deeper than " +
                                      std::to_string(BaseActionsItem::kMaxNesting));
    }
    // Must precede load, which passes this value plus one to the children. Left at the default 0,
    // every composite would hand its children 1 and the bound would never be reached.
    composite->setNesting(nesting);
  }
  // Virtual: a kind reads the two flags through ActionItem::load and then its own fields. A
  // composite reads its whole subtree here.
  item->load(stream, units);
  return item;
}
