#pragma once
// CataclysmRecord: one entry of a level's "Cataclysmes" list: what strikes, when,
// how long and how hard, and the cells it covers. Buildings refer to it by its
// index in the list.

#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"

struct CataclysmRect {
  Engine::cVector2 topLeft;
  Engine::cVector2 bottomRight;
};

class CataclysmRecord {
public:
  // "Type" (0), "StartTime" (-1: only a unit's TriggerCataclysm starts it),
  // "Duration" and "RichterPoints" (0 when missing), "TopLeft" and "BottomRight"
  // (integer pairs, (0, 0) when missing).
  void loadXML(const Engine::XmlNodePtr& node);

  int32_t Type = 0;
  int32_t StartTime = -1;
  int32_t Duration = 0;
  int32_t RichterPoints = 0;
  CataclysmRect Rect;
};
