// Arrows over the units of a held goal category.
#include "game/scene/GoalArrow.h"

#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "game/model/Aim.h"

// Keeps the goal arrows in one shared set. An arrow joins only after its layout has loaded, so a
// load error leaves no dangling entry. The removal calls take arrows out of the set and queue
// their deletion; the destructor's later erase then finds nothing.
cGoalArrow::cGoalArrow(const Engine::cVector2& anchor, Engine::cView* parent, const Aim* target)
    : cArrowHint(anchor, parent), target_(target) {
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cGoalArrow"));
  arrows().emplace(this, this);
}

cGoalArrow::~cGoalArrow() { arrows().erase(this); }

cGoalArrow::Arrows& cGoalArrow::arrows() {
  static Arrows set;
  return set;
}

const cGoalArrow::Arrows& cGoalArrow::getArrows() { return arrows(); }

void cGoalArrow::removeAll() {
  for (const auto& entry : arrows()) {
    entry.second->hide();
    Engine::cView::deleteLater(entry.second);
  }
  arrows().clear();
}

void cGoalArrow::removeFirstDone() {
  Arrows& set = arrows();
  for (auto it = set.begin(); it != set.end(); ++it) {
    cGoalArrow* arrow = it->second;
    if (arrow->target_ == nullptr || !arrow->target_->Done) continue;
    set.erase(it);
    // The erase above made the iterator invalid, so the code goes on with the saved pointer and
    // returns without another loop step.
    arrow->hide();
    Engine::cView::deleteLater(arrow);
    return;
  }
}
