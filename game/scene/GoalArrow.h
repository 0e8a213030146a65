#pragma once
// cGoalArrow: an arrow hint over a unit that carries an open aim of the goal
// category whose button the player holds. Every live goal arrow is in one set,
// so they can go all at once or one by one as their aims are reached; removal
// hides an arrow and leaves its deletion to the view tree.

#include <map>

#include "game/scene/ArrowHint.h"

class Aim;

class cGoalArrow : public cArrowHint {
public:
  static constexpr const char* LAYOUT_FILE = "UI/GoalArrow.xml";
  using Arrows = std::map<cGoalArrow*, cGoalArrow*>;

  // Loads LAYOUT_FILE (its errors pass out) and joins the set. target is the
  // level's aim record, not owned.
  cGoalArrow(const Engine::cVector2& anchor, Engine::cView* parent, const Aim* target);
  // Leaves the set when still in it.
  ~cGoalArrow() override;

  // Every arrow of the set, in set order, hidden and queued for deletion; the
  // set is emptied.
  static void removeAll();
  // The first arrow of the set whose aim is done leaves it, hidden and queued
  // for deletion; at most one per call.
  static void removeFirstDone();
  static const Arrows& getArrows();

  const Aim* getTarget() const { return target_; }

private:
  static Arrows& arrows();

  const Aim* target_;
};
