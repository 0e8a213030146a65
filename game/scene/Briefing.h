#pragma once
// cBriefing: the play state's briefing view; it keeps a level's briefings.

#include "engine/core/XmlNode.h"

class cBriefing {
public:
  // Keeps the briefings of a level file's "BreafData" node.
  void loadBriefData(const Engine::XmlNodePtr& node);
};
