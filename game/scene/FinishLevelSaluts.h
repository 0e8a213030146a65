#pragma once
// cFinishLevelSaluts: the fireworks over the base when a level is won: copies of
// one particle effect fired at the points of its layout, one after another at
// random gaps, each deleting itself when its life ends. Owned by the view tree;
// it stays until its parent goes.

#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/View.h"

namespace Engine {
class cPyro;
}

class cFinishLevelSaluts : public Engine::cView {
public:
  // Loads layout through the resource manager (its errors pass out).
  cFinishLevelSaluts(Engine::cView* parent, const std::string& layout);
  ~cFinishLevelSaluts() override;

  // The view's keys, "random_delay", the effect of child "Effect" (none when
  // absent) and the "position" of every child of "PtList".
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Fires the next salute when its gap has run out.
  void update() override;

  const std::vector<Engine::cVector2>& getPoints() const { return points_; }
  const Engine::cVector2& getRandomDelay() const { return randomDelay_; }
  Engine::cPyro* getPrototype() const { return prototype_; }
  size_t getNextPoint() const { return nextPoint_; }
  float getTimer() const { return timer_; }

private:
  std::vector<Engine::cVector2> points_;
  Engine::cVector2 randomDelay_;
  Engine::cPyro* prototype_;  // a hidden child
  size_t nextPoint_ = 0;
  float timer_ = 0.0f;
};
