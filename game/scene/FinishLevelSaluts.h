#pragma once
// cFinishLevelSaluts: the fireworks over the base when a level is won; owned by
// the view tree.

#include <string>

#include "engine/ui/View.h"

class cFinishLevelSaluts : public Engine::cView {
public:
  cFinishLevelSaluts(Engine::cView* parent, const std::string& layout);
};
