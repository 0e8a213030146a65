// A level's cataclysm entry.
#include "game/model/CataclysmRecord.h"

#include <utility>

#include "engine/core/FromString.h"

// Reads one cataclysm entry attribute by attribute; the corners pass through integer pairs before
// they become the float vectors of Rect, so the rectangle is made of whole numbers.
void CataclysmRecord::loadXML(const Engine::XmlNodePtr& node) {
  int type = 0;
  Engine::fromString(type, node->getAttribute(L"Type"));
  Type = type;
  Engine::fromString(StartTime, node->getAttribute(L"StartTime"));
  Engine::fromString(Duration, node->getAttribute(L"Duration"));
  Engine::fromString(RichterPoints, node->getAttribute(L"RichterPoints"));
  std::pair<int, int> topLeft(0, 0);
  std::pair<int, int> bottomRight(0, 0);
  Engine::fromString(topLeft, node->getAttribute(L"TopLeft"));
  Engine::fromString(bottomRight, node->getAttribute(L"BottomRight"));
  // The integers 3 and 5 are stored as the vector (3.0, 5.0).
  Rect.topLeft = Engine::cVector2(static_cast<float>(topLeft.first), static_cast<float>(topLeft.second));
  Rect.bottomRight = Engine::cVector2(static_cast<float>(bottomRight.first), static_cast<float>(bottomRight.second));
}
