#pragma once
// UpgradeRecord: one upgrade level of a unit type: how the unit's cells count for
// walking, how long work and production take, its selection image, and the five
// resource sets of costs and yields. Read from Units/Units.xml or a level file's
// overrides, and written into the level save field by field.

#include <cstdint>

#include "engine/core/XmlNode.h"
#include "game/model/GameResources.h"

namespace Engine {
class cStream;
}

class UpgradeRecord {
public:
  UpgradeRecord() = default;
  virtual ~UpgradeRecord() = default;

  // Save form, 4-byte little-endian fields in this order: FreeCell, UpgradeTime,
  // ProduceTime, AutoProduceTime, Selection, then the five sets in their save form.
  virtual void save(Engine::cStream& stream) const;
  // Reads the save form; throws cSaveFormatError for bytes cut short or damaged.
  virtual void load(Engine::cStream& stream);

  // Copies every number and the five sets (by assignment: each set signals) into
  // other: a level file's override starts from its type's record.
  void copyTo(UpgradeRecord& other) const;

  // Attributes "FreeCell" (2 when absent or empty, whatever was held), then
  // "UpgradeTime", "ProduceTime", "AutoProduceTime", "Selection" (absent: kept),
  // then loadTimesAndResources.
  void loadXML(const Engine::XmlNodePtr& node);
  // "UpgradeTime" (absent: kept) and the children "UpIn", "ResIn", "ResOut",
  // "AutoResOut", "RepairRes", each added to its set when present.
  void loadTimesAndResources(const Engine::XmlNodePtr& node);

  // The unit's own cells at this level: 0 blocked, 1 free, other values unchanged.
  int32_t FreeCell = 2;
  float UpgradeTime = 0.0f;      // seconds of work on the unit at this level
  float ProduceTime = 0.0f;      // seconds of one production run
  float AutoProduceTime = 0.0f;  // seconds of one automatic production run
  int32_t Selection = 0;         // selection image set, 0 none
  cGameResources UpIn;           // cost of upgrading from this level
  cGameResources ResIn;          // what the unit must be supplied with
  cGameResources ResOut;         // what it produces or yields
  cGameResources AutoResOut;     // what it produces automatically
  cGameResources RepairRes;      // cost of repairing it at this level
};
